#pragma once

#include "player/MVideo.h"
#include "player/Rescale.h"

#include <QRect>
#include <QWidget>

// The raster video view: draws the pictures the video graph already scaled for it, turning
// planar ones into RGB32 as it shows them. A picture made for another size is drawn stretched or
// made again until the one for this size arrives (the engine makes a paused picture again when
// the size changes).
class MVideoC : public QWidget, public MVideo {
    Q_OBJECT
public:
    explicit MVideoC(QWidget* parent);
    ~MVideoC() override;

    void Place(const QPoint& position, const QSize& size) override;
    void Resize(int width, int height) override;
    void SetFrame(AVFrame* frame) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSize DeviceSize() const;
    void Render();

    QRect target_;
    // The held frame made for the view's size when it is planar and of another size (the OpenGL
    // graph still running after the view fell back or the setting changed mid-course, or a
    // picture made before a resize). Made once, at the next paint, and again when the view's
    // size changes.
    Av::Frame rendered_;
    // The held planar picture in RGB32 (owned by rgb_), or null.
    Rescale::Rgb rgb_;
    const AVFrame* converted_ = nullptr;
    bool stale_ = false;
};
