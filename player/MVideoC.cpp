#include "player/MVideoC.h"

#include <QPaintEvent>
#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

void MVideoC::SwsFree::operator()(SwsContext* context) const
{
    sws_freeContext(context);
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
    setGeometry(QRect(position, size));
    target_ = QRect(0, 0, size.width(), size.height());
}

void MVideoC::Resize(int width, int)
{
    if (width > 0) {
        Keep(nullptr);
        converted_ = QImage();
        show();
    } else {
        hide();
    }
}

void MVideoC::SetFrame(AVFrame* frame)
{
    Keep(frame);
    converted_ = QImage();
    if (frame && frame->format != AV_PIX_FMT_RGB32)
        Convert();
    update();
}

void MVideoC::Convert()
{
    const AVFrame* frame = Frame();
    if (frame->width <= 0 || frame->height <= 0 || target_.isEmpty())
        return;
    SwsContext* context = sws_getCachedContext(
        sws_.release(), frame->width, frame->height, AVPixelFormat(frame->format), target_.width(),
        target_.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    sws_.reset(context);
    if (!context)
        return;
    QImage image(target_.size(), QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    converted_ = image;
}

void MVideoC::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const AVFrame* frame = Frame();
    if (frame && frame->format == AV_PIX_FMT_RGB32) {
        // Wraps the frame's plane where it lies; the frame outlives the painter.
        const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                           QImage::Format_RGB32);
        painter.drawImage(target_, image);
    } else if (!converted_.isNull()) {
        painter.drawImage(target_, converted_);
    } else {
        painter.fillRect(rect(), Qt::black);
    }
}
