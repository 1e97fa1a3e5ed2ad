#pragma once

#include <QByteArray>
#include <QColor>

class QImage;

// Picture files for the stand-in course server.
namespace Pictures {

// The bytes of a PNG file: a square of one colour.
QByteArray Png(const QColor& color, int side = 8);
// The bytes of a PNG file of that picture.
QByteArray Png(const QImage& image);

} // namespace Pictures
