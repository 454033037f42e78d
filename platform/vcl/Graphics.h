#pragma once
// The platform's picture: one image that can be empty, loaded from a file
// or assigned.
#include <QImage>
#include <QString>

class TPicture
{
public:
    bool IsEmpty() const { return m_image.isNull(); }
    const QImage &Image() const { return m_image; }
    void Assign(const QImage &image) { m_image = image; }
    void Clear() { m_image = QImage(); }
    // False (the picture unchanged) when the file is no readable image.
    bool LoadFromFile(const QString &fileName);

private:
    QImage m_image;
};
