/*
 * Builds the player's bottom bar and keeps its time, title, chapter and seek bar in step with the
 * current item. SetItem takes over an item's length and chapters and resets the bar; SetPosition
 * then moves the slider, the time and the chapter label to a given second. Both set the slider
 * with its signals blocked, so these moves do not reach its listeners.
 */
#include "player/WFoot.h"

#include "app/Shell.h"
#include "course/BButton.h"
#include "course/WContent.h"
#include "player/LElide.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

WFoot::WFoot(QWidget* parent)
    : QFrame(parent), playIcon_(QStringLiteral(":/img/play.svg")),
      pauseIcon_(QStringLiteral(":/img/pause.svg"))
{
    setFixedHeight(125);
    setStyleSheet(QStringLiteral(
        "WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, 0, 0, 0), "
        "stop: 1 rgba(0, 0, 0, 0.8));}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    // Takes up the spare height, so the rows sit at the bottom, over the darker end of the
    // gradient.
    layout->addStretch();

    auto* row1 = new QHBoxLayout;
    row1->setContentsMargins(10, 0, 10, 5);
    time_ = new LTime(this);
    time_->setText(QStringLiteral("00:00:00"));
    time_->setFixedSize(110, 18);
    time_->setContentsMargins(0, 0, 0, 0);
    time_->setStyleSheet(QStringLiteral("font-size: 14px"));
    row1->addWidget(time_, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    title_ = new LElide(this);
    chapter_ = new LElide(this);
    // A hidden widget takes no room in the layout, so the title stands alone until SetPosition
    // finds a chapter.
    chapter_->hide();
    names->addWidget(title_);
    names->addWidget(chapter_);
    row1->addLayout(names);
    layout->addLayout(row1);

    slider_ = new WSlider(0, 0, 0, this);
    slider_->SetAvailableFraction(0);
    // The seek bar is reached with Tab; its arrow keys step through the item.
    slider_->setFocusPolicy(Qt::TabFocus);
    slider_->setAccessibleName(tr("Position"));
    slider_->SetTimeTips(true);
    // The maximum is read at each call, so the text follows the length that SetItem sets later.
    slider_->SetValueText([this](int seconds) {
        return tr("%1 of %2").arg(WContent::FormatTime(seconds), WContent::FormatTime(slider_->maximum()));
    });
    // While the handle is held, SetPosition leaves the slider alone; otherwise a position update
    // would pull it from under the pointer.
    connect(slider_, &QSlider::sliderPressed, this, [this] { pressed_ = true; });
    connect(slider_, &QSlider::sliderReleased, this, [this] { pressed_ = false; });
    layout->addWidget(slider_);

    auto* row3 = new QHBoxLayout;
    row3->setContentsMargins(0, 0, 0, 0);
    row3->setSpacing(0);
    play_ = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 0, 14, this);
    row3->addWidget(play_);
    gain_ = new WGain(this);
    row3->addWidget(gain_);
    row3->addStretch();
    cc_ = new BButton(QStringLiteral("cc"), tr("Captions"), 22, 42, 0, 14, this);
    cc_->hide();
    row3->addWidget(cc_);
    rate_ = new WRate(14, this);
    row3->addWidget(rate_);
    row3->addSpacing(5);
    side_ = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 0, 14, this);
    row3->addWidget(side_);
    layout->addLayout(row3);
}

void WFoot::SetLabel(LElide* label, const QString& text, int pixelSize)
{
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold").arg(pixelSize));
    label->setText(Shell::DirectionMark() + text);
}

void WFoot::SetItem(WMedia* item)
{
    chapters_ = item->chapters;
    {
        // Lowering the maximum can clamp the value and emit valueChanged too, so the block covers
        // the range as well as the value.
        const QSignalBlocker blocker(slider_);
        slider_->setMaximum(item->MediaItem::duration);
        slider_->setValue(0);
        slider_->SetAvailableFraction(0);
        slider_->SetChapters(chapters_);
    }
    SetLabel(title_, item->name, 17);
    chapter_->hide();
    // Makes the next SetPosition fill the label even when the new item's chapter has the same
    // index as the old one's.
    shown_ = -1;
    time_->SetTotal(item->MediaItem::duration, LTime::FormatFor(item->MediaItem::duration));
}

void WFoot::SetPosition(int seconds)
{
    if (!pressed_) {
        // A programmatic move must not read as a seek.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(seconds);
    }
    time_->SetTime(seconds);

    // The last chapter in the list that has started wins, which relies on the list being in order
    // of start: with starts 0, 60 and 150, second 100 gives index 1 and second 150 gives 2. Before
    // the first start, or without chapters, it stays -1.
    int current = -1;
    for (int i = 0; i < chapters_.size(); ++i) {
        if (chapters_[i].start <= seconds)
            current = i;
    }
    // Within one chapter the label is left as it is, which spares setting its style sheet and text
    // at each update.
    if (current == shown_)
        return;
    shown_ = current;
    if (current < 0) {
        chapter_->hide();
        return;
    }
    SetLabel(chapter_, chapters_[current].name, 13);
    chapter_->show();
}

void WFoot::SetPlaying(bool playing)
{
    // Both icons are made once in the constructor, so a change of state only swaps them.
    play_->setIcon(playing ? pauseIcon_ : playIcon_);
}
