#pragma once

#include <QPoint>
#include <QSize>

#include <memory>

struct AVFrame;

// What the main area sees of a video view. The view owns the frame it was last given: it
// frees it on the next frame, on a Resize with a positive width, and when it is destroyed.
class MVideo {
public:
    struct FrameFree {
        void operator()(AVFrame* frame) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    virtual ~MVideo();
    virtual void Place(const QPoint& position, const QSize& size) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void SetFrame(AVFrame* frame) = 0;

    AVFrame* Frame() const { return frame_.get(); }

protected:
    // The single place where a view takes a frame over; frees the one it held.
    void Keep(AVFrame* frame) { frame_.reset(frame); }

private:
    FramePtr frame_;
};
