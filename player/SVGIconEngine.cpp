/*
 * Renders the held SVG text anew for each paint, straight into the requested size, and ignores
 * mode and state.
 */
#include "player/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray& svg) : svg_(svg) {}

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    QSvgRenderer renderer(svg_);
    renderer.render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the drawing blends over them.
    image.fill(Qt::transparent);
    {
        // The painter must end before the image is converted.
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return QPixmap::fromImage(image, Qt::NoFormatConversion);
}

QIconEngine* SVGIconEngine::clone() const
{
    return new SVGIconEngine(svg_);
}
