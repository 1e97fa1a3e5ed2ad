#pragma once

#include <QByteArray>
#include <QIconEngine>

// An icon drawn from SVG text held in memory, so that the text can be changed per state.
class SVGIconEngine : public QIconEngine {
public:
    explicit SVGIconEngine(const QByteArray& svg);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

    const QByteArray& Svg() const { return svg_; }

private:
    QByteArray svg_;
};
