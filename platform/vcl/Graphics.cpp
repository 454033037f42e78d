/*
 * Reads into a local image first, so a failed load cannot disturb m_image.
 */
#include "platform/vcl/Graphics.h"

bool TPicture::LoadFromFile(const QString &fileName)
{
    QImage image;
    if (!image.load(fileName))
        return false;
    m_image = image;
    return true;
}
