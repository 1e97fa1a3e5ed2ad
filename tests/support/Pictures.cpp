/*
 * Encodes pictures as PNG bytes in memory; the colour overload paints a square image and hands it
 * to the image overload.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QImage>

namespace Pictures {

QByteArray Png(const QColor& color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    return Png(image);
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace Pictures
