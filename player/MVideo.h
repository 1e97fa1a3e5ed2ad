#pragma once

#include "player/Frame.h"

#include <QPoint>
#include <QSize>

// What the main area sees of a video view. The view owns the frame it was last given: it
// frees it on the next frame, on a Resize with a positive width, and when it is destroyed.
class MVideo {
public:
    virtual ~MVideo();
    virtual void Place(const QPoint& position, const QSize& size) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void SetFrame(AVFrame* frame) = 0;

    AVFrame* Frame() const { return frame_.get(); }

protected:
    // The single place where a view takes a frame over; frees the one it held.
    void Keep(AVFrame* frame) { frame_.reset(frame); }

private:
    Av::Frame frame_;
};
