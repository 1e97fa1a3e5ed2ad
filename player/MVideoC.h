#pragma once

#include "player/MVideo.h"

#include <QRect>
#include <QWidget>

// The raster video view: draws the RGB32 frames the video graph already scaled for it. A
// picture made for another size is drawn stretched until the one for this size arrives (the
// engine makes a paused picture again when the size changes).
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
    // The held frame made for the view's size when it came in another pixel format (the OpenGL
    // graph still running after the view fell back or the setting changed mid-course). Made
    // once, at the next paint, and again when the view's size changes.
    Av::Frame rendered_;
    bool stale_ = false;
};
