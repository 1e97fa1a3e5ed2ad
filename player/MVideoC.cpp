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
        converted_ = nullptr;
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
    converted_ = nullptr;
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
    converted_ = nullptr;
    const AVFrame* frame = Frame();
    if (!frame)
        return;
    const QSize size = DeviceSize();
    // A picture made for this size stays as it is; the engine's rounding of the fit may leave a
    // pixel more or less than the view's.
    const auto fits = [&size](const AVFrame* picture) {
        return picture && std::abs(picture->width - size.width()) <= 1 &&
               std::abs(picture->height - size.height()) <= 1;
    };
    if (frame->format == AV_PIX_FMT_RGB32) {
        // One made for another size is drawn stretched until the engine's next (or, while paused,
        // its Redraw) arrives.
        rendered_.reset();
        return;
    }
    // The engine's planar pictures for this size only change format; anything else (a frame of
    // the OpenGL graph at the video's size, a planar picture for an earlier size) is made again.
    if (fits(frame) && (converted_ = rgb_.Make(frame))) {
        rendered_.reset();
        return;
    }
    if (rendered_ && rendered_->format == AV_PIX_FMT_RGB32 && fits(rendered_.get()))
        return;
    Av::Frame picture = Rescale::Picture(frame, size, Config::Get().vquality);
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
    const AVFrame* frame = rendered_ ? rendered_.get() : converted_ ? converted_ : Frame();
    if (frame && frame->format == AV_PIX_FMT_RGB32) {
        // Wraps the frame's plane where it lies; the frame outlives the painter.
        const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                           QImage::Format_RGB32);
        painter.drawImage(target_, image);
    } else {
        painter.fillRect(rect(), Qt::black);
    }
}
