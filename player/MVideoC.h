#pragma once

#include "player/MVideo.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>

struct SwsContext;

// The raster video view: draws the RGB32 frames the video graph already scaled for it.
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
    struct SwsFree {
        void operator()(SwsContext* context) const;
    };

    void Convert();

    QRect target_;
    // Frames in another pixel format (the OpenGL graph still running after the view fell back
    // or the setting changed mid-course) are converted once per frame into this picture.
    QImage converted_;
    std::unique_ptr<SwsContext, SwsFree> sws_;
};
