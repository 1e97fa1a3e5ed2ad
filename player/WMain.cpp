#include "player/WMain.h"

#include "app/Config.h"
#include "course/BButton.h"
#include "course/MError.h"
#include "course/MExam.h"
#include "course/MLoad.h"
#include "course/MText.h"
#include "course/WContent.h"
#include "player/Captions.h"
#include "player/MCaption.h"
#include "player/MImage.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"

#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

WMain::WMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("main"));
    setMinimumSize(250, 197);
    // Every pointer movement over the area or any view and bar in it arrives as a hover move,
    // which keeps the bars up.
    setAttribute(Qt::WA_Hover);
    logo_ = new WLogo(this);
    head_ = new WHead(this);
}

// The video view goes first so that it frees its frame while its siblings still exist.
WMain::~WMain()
{
    delete VideoWidget();
}

void WMain::Init()
{
    image_ = new MImage(this);
    // Above the picture, under every overlay and view made after it.
    caption_ = new MCaption(this);
    load_ = new MLoad(this);
    exam_ = new MExam(this);
    text_ = new MText(this);
    side_ = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 34, 0, this);
    side_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4); border-radius: 3px"));
    side_->hide();
    error_ = new MError(this);
    foot_ = new WFoot(this);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setStyleSheet(
        QStringLiteral("background: rgba(0, 0, 0, 0.6); color: white; border-radius: 4px; padding: 8px"));
    notice_->hide();
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    connect(noticeTimer_, &QTimer::timeout, notice_, &QWidget::hide);
    captions_ = new Captions(caption_, foot_->CaptionButton(), this);
    // The area takes the focus so that Tab can bring the keys back to it from the bars and
    // the sidebar.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Player"));
    focusFrame_ = new QFrame(this);
    focusFrame_->setObjectName(QStringLiteral("focus"));
    focusFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    focusFrame_->hide();
    // The logo is the backdrop of the idle area: whatever is shown while it is up (the update
    // notices, an error) lies above it.
    logo_->lower();
    head_->raise();
    ready_ = true;
    HideAll();
    SidebarIcon();
    Layout();
}

QWidget* WMain::VideoWidget() const
{
    return dynamic_cast<QWidget*>(video_);
}

void WMain::BuildVideo(bool gpu)
{
    delete VideoWidget();
    video_ = nullptr;
    if (gpu && MVideoG::Available()) {
        auto* view = new MVideoG(this);
        // Queued: the view reports from inside its own initialisation.
        connect(
            view, &MVideoG::Unusable, this, [this] { BuildVideo(false); }, Qt::QueuedConnection);
        video_ = view;
    } else {
        video_ = new MVideoC(this);
    }
    VideoWidget()->hide();
    logo_->lower();
    if (itemShowing_ && videoItem_)
        video_->Resize(videoWidth_, videoHeight_);
    Layout();
}

void WMain::SetCourse(const QString& image, const QDir& dataFolder)
{
    load_->Hide();
    exam_->SetDir(dataFolder);
    image_->SetDir(dataFolder);
    courseImage_ = image;
    image_->Load(image);

    const Config& config = Config::Get();
    if (built_ && config.vgpu == builtGpu_ && config.vhwd == builtHwd_ && config.vquality == builtQuality_)
        return;
    BuildVideo(config.vgpu);
    built_ = true;
    builtGpu_ = config.vgpu;
    builtHwd_ = config.vhwd;
    builtQuality_ = config.vquality;
}

void WMain::Started(WMedia* item, int width, int height)
{
    itemShowing_ = true;
    videoItem_ = !item->audio;
    videoWidth_ = width;
    videoHeight_ = height;
    foot_->SetItem(item);
    logo_->hide();
    load_->Hide();
    image_->hide();
    if (item->audio)
        image_->Load(item->img.isEmpty() ? courseImage_ : item->img);
    else if (video_)
        video_->Resize(width, height);
    ticks_ = 0;
    foot_->show();
    if (head_->isHidden()) {
        head_->show();
        setCursor(Qt::ArrowCursor);
    }
    Layout();
    captions_->SetActive(true);
}

void WMain::Paint(AVFrame* frame)
{
    if (video_)
        video_->SetFrame(frame);
    else
        Av::Free(frame); // nobody to show it: the frame still has to go
    if (!load_->IsHidden())
        load_->Hide();
}

void WMain::NoSound()
{
    Notify(tr("No Sound Device."), 6000);
}

void WMain::Notify(const QString& text, int ms)
{
    if (!ready_)
        return;
    notice_->setText(text);
    Layout();
    notice_->show();
    notice_->raise();
    noticeTimer_->start(ms);
}

void WMain::Loading(double progress, const QString& message)
{
    logo_->hide();
    error_->hide();
    load_->Progress(progress, message);
}

void WMain::ShowError(int code, int sub, const QString& message)
{
    HideAll();
    error_->Show(code, sub, message);
}

void WMain::ShowText(WText* item)
{
    HideAll();
    side_->show();
    text_->Show(item);
    Activity(true);
}

void WMain::ShowExam(WExam* item)
{
    HideAll();
    side_->show();
    exam_->Show(item);
    Activity(true);
}

void WMain::Idle()
{
    HideAll();
    logo_->show();
}

void WMain::ShowImage()
{
    HideAll();
    image_->Load(courseImage_);
}

void WMain::HideAll()
{
    itemShowing_ = false;
    captions_->SetActive(false);
    load_->Hide();
    error_->hide();
    exam_->hide();
    text_->hide();
    image_->hide();
    foot_->hide();
    side_->hide();
    notice_->hide();
    if (video_)
        video_->Resize(0, 0);
}

void WMain::Activity(bool reset)
{
    if (!ready_)
        return;
    // A pointer resting on a bar is still using it.
    const bool onBar =
        (foot_->isVisible() && foot_->underMouse()) || (head_->isVisible() && head_->underMouse());
    if (reset || onBar)
        ticks_ = 0;
    else if (++ticks_ != 3)
        return;
    const bool active = ticks_ == 0;
    foot_->setVisible(itemShowing_ && active);
    PlaceCaption();
    if (head_->isHidden() == active) {
        head_->setVisible(active);
        const bool blank = !active && window()->isFullScreen();
        setCursor(blank ? Qt::BlankCursor : Qt::ArrowCursor);
    }
}

void WMain::SetSidebar(bool open)
{
    sidebarOpen_ = open;
    SidebarIcon();
}

void WMain::SetSidebarVertical(bool vertical)
{
    sidebarVertical_ = vertical;
    SidebarIcon();
}

void WMain::SidebarIcon()
{
    if (!ready_)
        return;
    const QString name = !sidebarOpen_      ? QStringLiteral("side")
                         : sidebarVertical_ ? QStringLiteral("side_on_v")
                                            : QStringLiteral("side_on");
    side_->SetIcon(name);
    foot_->SideButton()->SetIcon(name);
}

QRect WMain::Place(const QSize& area, const QSize& video)
{
    const int w = area.width(), h = area.height();
    const int vw = video.width(), vh = video.height();
    // A video without a size yet has no aspect ratio to keep.
    if (vw <= 0 || vh <= 0)
        return QRect(0, 0, w, h);
    const int a = int(std::lround(double(h) * vw / vh));
    const int b = int(std::lround(double(w) * vh / vw));
    if (h < b)
        return QRect((w - a) / 2, 0, a, h);
    return QRect(0, (h - b) / 2, w, b);
}

void WMain::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (ready_ && (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)) {
        focusFrame_->setGeometry(rect());
        focusFrame_->raise();
        focusFrame_->show();
    }
}

void WMain::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (ready_)
        focusFrame_->hide();
}

void WMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

void WMain::Layout()
{
    const int w = width(), h = height();
    logo_->setGeometry(0, 0, w, h);
    head_->setFixedWidth(w);
    if (!ready_)
        return;
    if (video_) {
        const QRect place = Place(size(), QSize(videoWidth_, videoHeight_));
        video_->Place(place.topLeft(), place.size());
    }
    for (QWidget* view :
         {static_cast<QWidget*>(load_), static_cast<QWidget*>(image_), static_cast<QWidget*>(error_)})
        view->setGeometry(0, 0, w, h);
    // Pages start under the head bar, which stays up while they are read, and end above a
    // strip of their own for the sidebar button, which so never covers an answer or a line.
    const int top = std::min(head_->height(), h / 2);
    const int strip = side_->height() + 14;
    const int page = std::max(h - top - strip, 0);
    exam_->setGeometry(0, top, w, page);
    text_->setGeometry(0, top, w, page);
    side_->move(w - 48, top + page + 7);
    const int noticeWidth = std::min(w - 20, 420);
    notice_->setFixedWidth(noticeWidth);
    notice_->adjustSize();
    notice_->move((w - noticeWidth) / 2, std::min(head_->height() + 10, h / 3));
    foot_->setFixedWidth(w);
    foot_->move(0, h - foot_->height());
    PlaceCaption();
}

void WMain::PlaceCaption()
{
    // Over the picture of a video, over the whole area for a sound item's image; above the
    // control bar while it shows.
    const QRect picture = videoItem_ ? Place(size(), QSize(videoWidth_, videoHeight_)) : rect();
    caption_->Place(picture, foot_->isVisible() ? height() - foot_->height() : height());
}
