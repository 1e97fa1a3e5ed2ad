/*
 * Shows a still picture over a blurred copy of itself. Load reads the picture and blurs it once,
 * so paintEvent only has to stretch the two pixmaps into the rectangles that Layout works out for
 * the current size. Load shows the widget when it has a picture; otherwise it clears both pixmaps
 * and hides it.
 */
#include "player/MImage.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One pass of a sliding-window mean over count pixels spaced step apart.
void BoxLine(QRgb* line, int count, int step, int radius, std::vector<QRgb>& scratch)
{
    // The means are written over the line itself, so the window reads from this copy; otherwise it
    // would average pixels already blurred.
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * step];
    const int window = 2 * radius + 1;
    // Indexes past either end repeat the edge pixel. count must be at least 1, which Blur's early
    // return ensures.
    auto at = [&](int i) { return scratch[size_t(std::clamp(i, 0, count - 1))]; };
    int a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
    }
    // The sums slide along: at radius 20, once pixel 0 is written, index -20 leaves and index 21
    // enters, so the cost per pixel does not grow with the radius.
    for (int i = 0; i < count; ++i) {
        line[i * step] = qRgba(r / window, g / window, b / window, a / window);
        const QRgb out = at(i - radius);
        const QRgb in = at(i + radius + 1);
        a += qAlpha(in) - qAlpha(out);
        r += qRed(in) - qRed(out);
        g += qGreen(in) - qGreen(out);
        b += qBlue(in) - qBlue(out);
    }
}

} // namespace

MImage::MImage(QWidget* parent) : QFrame(parent)
{
    hide();
}

void MImage::SetDir(const QDir& folder)
{
    folder_ = folder;
}

void MImage::Load(const QString& name)
{
    if (!name.isEmpty())
        picture_.load(folder_.filePath(name));
    if (name.isEmpty() || picture_.isNull()) {
        picture_ = QPixmap();
        background_ = QPixmap();
        hide();
        return;
    }
    background_ = QPixmap::fromImage(Blur(picture_.toImage(), 60));
    show();
    // show does not repaint a widget that is already visible, so a changed picture needs this.
    update();
}

QImage MImage::Blur(const QImage& source, int radius)
{
    // Premultiplied, so that transparent pixels add no colour to the means.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    if (w == 0 || h == 0 || radius <= 0)
        return image;
    // Three box passes of a third of the radius each spread about as far as one Gaussian.
    const int box = std::max(1, radius / 3);
    std::vector<QRgb> scratch;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BoxLine(bits + y * stride, w, 1, box, scratch);
        for (int x = 0; x < w; ++x)
            BoxLine(bits + x, h, stride, box, scratch);
    }
    return image;
}

// For a 640x360 widget and a 100x100 picture, f is 10, the background is 660x660 at (-10, -150)
// and the picture 240x240 at (200, 60).
MImage::Geometry MImage::Layout(const QSize& size, const QSize& picture)
{
    const int w = size.width(), h = size.height();
    if (picture.isEmpty() || size.isEmpty())
        return {};
    // The blurred copy reaches a little past the edges, so that its faded rim stays outside.
    const int f = std::max(w, h) / 60;
    const QSize back = picture.scaled(QSize(w + 2 * f, h + 2 * f), Qt::KeepAspectRatioByExpanding);
    const QSize front = picture.scaled(QSize(w - w / 3, h - h / 3), Qt::KeepAspectRatio);
    return {QRect(QPoint((w - back.width()) / 2, (h - back.height()) / 2), back),
            QRect(QPoint((w - front.width()) / 2, (h - front.height()) / 2), front)};
}

void MImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Geometry geometry = Layout(size(), picture_.size());
    painter.setOpacity(0.8);
    painter.drawPixmap(geometry.background, background_);
    painter.setOpacity(1.0);
    painter.drawPixmap(geometry.picture, picture_);
}
