#pragma once

#include "player/MVideo.h"

#include <QRect>
#include <QWidget>

// The raster video view: draws the RGB32 frames the video graph already scaled for it. A
// picture held on the screen is made again from its decoded source when the view's size
// changes, so a paused picture is as sharp at the new size as a playing one.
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
    // The held frame made for the view's size when it was not: frames in another pixel format
    // (the OpenGL graph still running after the view fell back or the setting changed
    // mid-course), and a picture scaled for an earlier size. Made once, at the next paint.
    Av::Frame rendered_;
    bool stale_ = false;
};
