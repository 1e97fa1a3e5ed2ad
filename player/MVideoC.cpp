#include "player/MVideoC.h"

#include "app/Config.h"
#include "player/Rescale.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

MVideoC::MVideoC(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // Every paint covers the whole view, so nothing under it is painted again for each picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    lower();
}

MVideoC::~MVideoC() = default;

void MVideoC::Place(const QPoint& position, const QSize& size)
{
    const bool resized = size != target_.size();
    setGeometry(QRect(position, size));
    target_ = QRect(0, 0, size.width(), size.height());
    if (resized && Frame()) {
        stale_ = true;
        update();
    }
}

void MVideoC::Resize(int width, int)
{
    if (width > 0) {
        Keep(nullptr);
        rendered_.reset();
        stale_ = false;
        show();
    } else {
        hide();
    }
}

void MVideoC::SetFrame(AVFrame* frame)
{
    Keep(frame);
    rendered_.reset();
    stale_ = frame && frame->format != AV_PIX_FMT_RGB32;
    update();
}

QSize MVideoC::DeviceSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::lround(target_.width() * ratio)), int(std::lround(target_.height() * ratio)));
}

void MVideoC::Render()
{
    stale_ = false;
    const AVFrame* frame = Frame();
    // A raster picture is made again by the engine (Decoder::Redraw); one in another pixel
    // format is made here, from itself.
    const AVFrame* source = frame && frame->format != AV_PIX_FMT_RGB32 ? frame : nullptr;
    const QSize size = DeviceSize();
    // A picture made for this size stays as it is; the engine's rounding of the fit may leave a
    // pixel more or less than the view's.
    const auto fits = [&size](const AVFrame* picture) {
        return picture && picture->format == AV_PIX_FMT_RGB32 &&
               std::abs(picture->width - size.width()) <= 1 && std::abs(picture->height - size.height()) <= 1;
    };
    if (fits(frame)) {
        rendered_.reset();
        return;
    }
    if (!source || fits(rendered_.get()))
        return;
    Av::Frame picture = Rescale::Picture(source, size, Config::Get().vquality);
    if (picture)
        rendered_ = std::move(picture);
}

void MVideoC::paintEvent(QPaintEvent*)
{
    if (stale_)
        Render();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const AVFrame* frame = rendered_ ? rendered_.get() : Frame();
    if (frame && frame->format == AV_PIX_FMT_RGB32) {
        // Wraps the frame's plane where it lies; the frame outlives the painter.
        const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                           QImage::Format_RGB32);
        painter.drawImage(target_, image);
    } else {
        painter.fillRect(rect(), Qt::black);
    }
}
