#pragma once

#include <QByteArray>
#include <QColor>

// Picture files for the stand-in course server.
namespace Pictures {

// The bytes of a PNG file: a square of one colour.
QByteArray Png(const QColor& color, int side = 8);

} // namespace Pictures
