#pragma once

#include "course/MediaItem.h"
#include "player/LElide.h"

#include <QFrame>
#include <QIcon>
#include <QVector>

class BButton;
class LTime;
class QLabel;
class WGain;
class WMedia;
class WRate;
class WSlider;

// The bottom bar of the main area: time, title and chapter, the seek bar and the buttons.
class WFoot : public QFrame {
    Q_OBJECT
public:
    explicit WFoot(QWidget* parent = nullptr);

    void SetItem(WMedia* item);
    void SetPosition(int seconds);
    void SetPlaying(bool playing);

    WSlider* Slider() const { return slider_; }
    BButton* PlayButton() const { return play_; }
    BButton* SideButton() const { return side_; }
    BButton* CaptionButton() const { return cc_; }
    WGain* Gain() const { return gain_; }
    WRate* RateControl() const { return rate_; }
    LTime* Time() const { return time_; }
    LElide* Title() const { return title_; }
    LElide* ChapterLabel() const { return chapter_; }

private:
    void SetLabel(LElide* label, const QString& text, int pixelSize);

    QIcon playIcon_;
    QIcon pauseIcon_;
    bool pressed_ = false;
    QVector<Chapter> chapters_;
    int shown_ = -1; // index of the chapter on the label, -1 for none

    LTime* time_;
    LElide* title_;
    LElide* chapter_;
    WSlider* slider_;
    BButton* play_;
    WGain* gain_;
    WRate* rate_;
    BButton* side_;
    BButton* cc_; // shown only for items with captions
};
