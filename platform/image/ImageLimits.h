#pragma once
// Limits on what a picture file may make the program allocate. Sizes come
// from the file itself, so every one is checked against these before any
// buffer is made: a damaged or hostile file must not take the machine's memory.
#include <QtGlobal>

// Larger than an A3 page scanned at 1200 dpi on its long side.
constexpr qint64 kMaxImageSide = 32767;
// About 100 million pixels (400 MB as 32-bit colour): an A3 page at 600 dpi.
constexpr qint64 kMaxImagePixels = 100'000'000;
// What all the pictures of one multi-page or animated file may hold together.
constexpr qint64 kMaxDocumentPixels = 2 * kMaxImagePixels;
// Pages or frames of one file.
constexpr int kMaxImagePages = 10000;

inline bool ImageSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide
           && width * height <= kMaxImagePixels;
}
