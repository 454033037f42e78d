#pragma once
// The module that shows and renders PDF files through Qt PDF
// (libtessaro_pdfview.so).
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

class QWidget;

struct TPdfViewModule
{
    // A view of a document's pages, one below the other, made as a child of
    // the parent, with its document (also the parent's, deleted after the view).
    QWidget *(*CreateView)(QWidget *parent);
    // Closes the view's document and loads the file; false when it cannot be read.
    bool (*Load)(QWidget *view, const QString &file);
    void (*Close)(QWidget *view);
    // The pages of the loaded document (0 when none is loaded).
    int (*PageCount)(QWidget *view);
    // The page (from 0) the view shows.
    int (*CurrentPage)(QWidget *view);
    QSizeF (*PagePointSize)(QWidget *view, int page);
    QImage (*Render)(QWidget *view, int page, const QSize &pixels);
};

#define TESSARO_PDFVIEW_MODULE "tessaro_pdfview"
#define TESSARO_PDFVIEW_ENTRY "tessaro_pdfview_v1"
