#include "app/Win.h"

#include "app/Backoff.h"
#include "app/Build.h"
#include "app/Config.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/NetText.h"
#include "app/Shell.h"
#include "app/UpdateCheck.h"
#include "app/WDialog.h"
#include "course/BButton.h"
#include "course/MError.h"
#include "course/MExam.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SDownloader.h"
#include "library/SDownloads.h"
#include "library/SWelcome.h"
#include "platform/MediaKeys.h"
#include "platform/Power.h"
#include "platform/SessionEnd.h"
#include "platform/WindowStack.h"
#include "player/CacheFile.h"
#include "player/Captions.h"
#include "player/Decoder.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <QtEndian>

#include <cmath>
#include <utility>

namespace {

// Ends a wait once the window it watches has been exposed (and so painted).
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QEventLoop* loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The quit is queued and the event is passed on, so the window handles its exposure before
        // the wait ends.
        if (event->type() == QEvent::Expose)
            QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop* loop_;
};

// A window just shown reaches the screen with what it holds already, before the rest of it is
// built: the window system's first exposure paints it. Waits for that briefly; input waits for
// the finished window.
void ShowAtOnce(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    // An exposed window has no first exposure left to wait for, so it is painted directly.
    if (handle->isExposed()) {
        window->repaint();
        return;
    }
    QEventLoop loop;
    ExposeWatch watch(&loop);
    handle->installEventFilter(&watch);
    // Bounds the wait at a quarter of a second for a window that is not exposed by then.
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&watch);
}

// A widget that takes typed text and does its own work on Return.
bool IsField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

// Half away from zero, as the watched runs are reported.
qint16 RoundRun(int seconds)
{
    // The unit is five seconds: 12 s is 2.4 and gives 2, 13 s is 2.6 and gives 3. A qint16 holds
    // up to 32767 units, or 163835 seconds.
    return static_cast<qint16>(std::lround(seconds / 5.0));
}

} // namespace

// What the window's keys need to know of input that reaches other widgets first.
class KeyKeeper : public QObject {
public:
    explicit KeyKeeper(QWidget* window) : QObject(window), window_(window) {}
    // The Return or Enter under way began in a field (a code, a search), whose own it is. The
    // field passes the key on to the window, and by then it may be gone (a code opened its
    // course): where the key began is noted as it arrives.
    bool FieldReturn() { return std::exchange(fieldReturn_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            LeaveOnClick(static_cast<QWidget*>(watched));
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (watched->isWindowType())
            fieldReturn_ = false; // a new key from the window system, before any widget has it
        else if (watched == QApplication::focusWidget() && IsField(QApplication::focusWidget()))
            fieldReturn_ = true;
        return false;
    }

private:
    // Qt leaves the focus on a focused widget that is clicked, whatever its policy; a row or
    // button that Tab reached gives it up to the window at a click, with its frame and keys.
    void LeaveOnClick(QWidget* pressed)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != window_ && focus->window() == window_ &&
            !(focus->focusPolicy() & Qt::ClickFocus) && (pressed == focus || focus->isAncestorOf(pressed)))
            window_->setFocus(Qt::MouseFocusReason);
    }

    QWidget* window_;
    bool fieldReturn_ = false;
};

Win::Win()
{
    // Hidden frame first, so nothing flickers while the parts are built.
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    keyKeeper_ = new KeyKeeper(this);
    qApp->installEventFilter(keyKeeper_);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);

    Shell::MakeTitleMetrics();

    layout_ = new QGridLayout(this);
    layout_->setSpacing(1);
    layout_->setContentsMargins(1, 1, 1, 1);
    main_ = new WMain(this);
    layout_->addWidget(main_, 0, 0);
    side_ = new WSide(this);
    PlaceSidebar();
    grip_ = new QSizeGrip(this);
    grip_->setFixedSize(16, 16);

    show();
    setCursor(Qt::WaitCursor);
    ShowAtOnce(this);
    Shell::FillIcons();
    side_->Init();
    main_->Init();

    decoder_ = new Decoder();
    connect(decoder_, &Decoder::Paint, main_, &WMain::Paint, Qt::QueuedConnection);
    connect(decoder_, &Decoder::Loading, main_, &WMain::Loading, Qt::QueuedConnection);
    connect(decoder_, &Decoder::Started, main_, &WMain::Started, Qt::QueuedConnection);
    connect(
        decoder_, &Decoder::Downloading, this, [this](int t) { main_->Foot()->Slider()->SetAvailable(t); },
        Qt::QueuedConnection);
    connect(decoder_, &Decoder::Playing, this, &Win::Playing, Qt::QueuedConnection);
    connect(decoder_, &Decoder::Error, this, &Win::EngineError, Qt::QueuedConnection);
    connect(decoder_, &Decoder::NoSound, main_, &WMain::NoSound, Qt::QueuedConnection);

    main_->CaptionControl()->SetSource(decoder_->Captions());
    decoder_->Size(DevicePixels(main_->size()));
    main_->installEventFilter(this);

    WHead* head = main_->Head();
    connect(head->Pin(), &QPushButton::clicked, this, [this] { SetOnTop(!onTop_); });
    connect(head->Min(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(head->Max(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->Full(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    connect(head->Norm(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->Close(), &QPushButton::clicked, this, &QWidget::close);
    WFoot* foot = main_->Foot();
    connect(foot->PlayButton(), &QPushButton::clicked, this, [this] { PlayPause(-1); });
    connect(foot->Slider(), &QSlider::valueChanged, this, [this](int v) { decoder_->Seek(v, 0); });
    connect(foot->Gain()->Slider(), &QSlider::valueChanged, this, &Win::SetVolume);
    connect(foot->RateControl()->Slider(), &QSlider::valueChanged, this, &Win::Rate);
    connect(foot->SideButton(), &QPushButton::clicked, this, &Win::ToggleSidebar);
    connect(main_->SideButton(), &QPushButton::clicked, this, &Win::ToggleSidebar);
    MError* error = main_->Error();
    connect(error, &MError::Retry, this, [this] { OpenItem(currentMedia_); });
    connect(error, &MError::Redownload, this, [this] {
        WMedia* media = currentMedia_;
        DeleteCache(media);
        OpenItem(media);
    });
    connect(error, &MError::GoToExam, this, [this] { OpenItem(blockingExam_); });
    connect(error, &MError::Support, this, &Win::Support);
    if (side_->Welcome())
        connect(side_->Welcome(), &SWelcome::Activate, this, &Win::Activate);
    // A stored value equal to the slider's start fires no change, yet the engine must hear it.
    const int gain = Config::Get().pgain;
    const int rate = Config::Get().prate;
    const bool gainFires = foot->Gain()->Slider()->value() != gain;
    const bool rateFires = foot->RateControl()->Slider()->value() != rate;
    foot->Gain()->Change(gain, false);
    foot->RateControl()->Change(rate, false);
    if (!gainFires)
        SetVolume(foot->Gain()->Slider()->value());
    if (!rateFires)
        Rate(foot->RateControl()->Slider()->value());

    network_ = new QNetworkAccessManager(this);
    network_->setTransferTimeout(idleMs_);
    network_->setAutoDeleteReplies(true);
    NetText::Watch(network_);
    uploadRetry_ = new Backoff(this);
    offlineRetry_ = new Backoff(this);
    connect(uploadRetry_, &Backoff::Due, this, &Win::SendStored);
    connect(offlineRetry_, &Backoff::Due, this, &Win::QuietRefresh);
    connect(network_, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        // A redirect ends without an error in Qt 5, yet it is no answer: retrying on it would
        // go round with a server that redirects every request.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299 &&
            reply->url().authority() == QUrl(Shell::ServiceUrl()).authority())
            Reached();
    });

    SendStored();
    UpdateCheck(network_, [this](int kind) {
        main_->ShowError(kind, 0, QString());
        if (kind == 550)
            side_->hide();
    });

    sessionEnd_ = new SessionEnd(this);
    connect(sessionEnd_, &SessionEnd::Ending, this, &Win::End);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Win::End);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Win::End); // a quit that came another way

    keys_ = new MediaKeys(this);
    keys_->Claim(this);
    connect(keys_, &MediaKeys::PlayPause, this, [this] {
        if (PlayPause(-1))
            activateWindow();
    });
    connect(keys_, &MediaKeys::Play, this, [this] { PlayPause(1); });
    connect(keys_, &MediaKeys::Pause, this, [this] { PlayPause(0); });
    connect(keys_, &MediaKeys::Raise, this, [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    });
    startTimer(1000, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);

    // After the write's own handler: a notice must not open in the middle of closing an item.
    Database::SetWriteNotice([this](const QSqlError& error) {
        QMetaObject::invokeMethod(
            this, [this, error] { DbWriteNotice(this, error); }, Qt::QueuedConnection);
    });
}

// The order matters. The write notice captures this and goes first, requests end while their
// handlers' members live, and queued calls are delivered last, when the deleted decoder can add no
// more.
Win::~Win()
{
    // Every way out (close, reset, restart) ends here.
    Database::SetWriteNotice({});
    Platform::Release();
    // Requests still open end now, while the members their handlers use are alive.
    delete network_;
    network_ = nullptr;
    if (decoder_) {
        decoder_->Stop(true);
        delete decoder_;
        // Playing can still be delivered below and call PlayPause, which returns early on this
        // null.
        decoder_ = nullptr;
    }
    // Frames still queued for the main area belong to it; delivered now, they are freed with it.
    QCoreApplication::sendPostedEvents(main_, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

Win* Win::Of(const QWidget* widget)
{
    // For a widget inside a dialog, window() is the dialog, so the cast gives null; callers must
    // expect that.
    return widget ? qobject_cast<Win*>(widget->window()) : nullptr;
}

QSize Win::DevicePixels(const QSize& size) const
{
    // Without a screen the ratio is 1. At a ratio of 2, 900 by 600 becomes 1800 by 1200.
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    return size * ratio;
}

void Win::PlaceSidebar()
{
    // A width of 651 puts the sidebar to the right of the main area, 650 puts it below.
    const int narrow = width() > 650 ? 0 : 1;
    // Runs on every resize, so the layout is touched only when the width crosses the limit.
    if (narrow == narrow_)
        return;
    narrow_ = narrow;
    main_->SetSidebarVertical(narrow == 1);
    // Beside the main area the sidebar is held to 350 px; below it the limit is lifted so that it
    // can fill the width.
    side_->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : 350);
    layout_->removeWidget(side_);
    // Under the main area the sidebar takes the smaller share, so the picture stays usable.
    layout_->setRowStretch(0, narrow ? 3 : 0);
    layout_->setRowStretch(1, narrow ? 2 : 0);
    if (narrow)
        layout_->addWidget(side_, 1, 0);
    else
        layout_->addWidget(side_, 0, 1);
}

void Win::ToggleSidebar()
{
    const bool open = !side_->isVisible();
    side_->setVisible(open);
    main_->SetSidebar(open);
}

void Win::SetOnTop(bool onTop)
{
    onTop_ = onTop;
    Platform::SetOnTop(this, onTop);
    main_->Head()->SetPinned(onTop);
}

void Win::ToggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void Win::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // The grip is in no layout and is kept in the bottom right corner by hand: in a 900 by 600
    // window its 16 px square sits at 884, 584.
    if (grip_)
        grip_->move(width() - grip_->width(), height() - grip_->height());
    if (main_ && side_)
        PlaceSidebar();
}

bool Win::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        main_->Activity(true);
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_MediaPlay:
        case Qt::Key_MediaTogglePlayPause:
            PlayPause(-1);
            return true;
        case Qt::Key_BracketLeft:
        case Qt::Key_BracketRight:
            main_->Foot()->RateControl()->Change(key->key() == Qt::Key_BracketLeft ? -1 : 1, true);
            ShowValue(main_->Foot()->RateControl()->Slider());
            return true;
        case Qt::Key_Escape:
            if (isFullScreen())
                showNormal();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (keyKeeper_->FieldReturn())
                return true;
            ToggleFullScreen();
            return true;
        case Qt::Key_Left:
            Jump(-10, 1);
            return true;
        case Qt::Key_Right:
            Jump(10, 16);
            return true;
        case Qt::Key_C:
            main_->CaptionControl()->Toggle();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            main_->Foot()->Gain()->Change(key->key() == Qt::Key_Up ? 1 : -1, true);
            ShowValue(main_->Foot()->Gain()->Slider());
            return true;
        default:
            break;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (JumpButton(static_cast<QMouseEvent*>(e)->button()))
            return true;
        break;
    case QEvent::WindowStateChange:
        main_->Head()->SetWindowState(isMaximized(), isFullScreen());
        main_->Activity(true);
        break;
    case QEvent::WindowActivate:
        // Sent before Qt gives the focus back, which without a visible focus widget goes to the
        // first button of the head bar (and Space would pin the window).
        if (!focusWidget() || !focusWidget()->isVisible()) {
            SWelcome* welcome = side_->Welcome();
            QWidget* first = welcome && welcome->isVisible() ? welcome->CodeField() : nullptr;
            (first ? first : this)->setFocus(Qt::ActiveWindowFocusReason);
        }
        // Only a video that losing the focus paused plays on, never one the learner paused.
        if (focusPaused_)
            PlayPause(1);
        break;
    case QEvent::WindowDeactivate:
        if (Config::Get().ppause && playing_) {
            PlayPause(0);
            focusPaused_ = !playing_;
        }
        break;
    default:
        break;
    }
    return QFrame::event(e);
}

bool Win::focusNextPrevChild(bool next)
{
    // Qt hands the focus of a widget being hidden to the next one in the chain, which after a
    // click would be a button that takes Space and shows a focus frame; the window takes it.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && isAncestorOf(focus) && !focus->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QFrame::focusNextPrevChild(next);
}

void Win::ShowValue(const WSlider* slider)
{
    main_->Notify(slider->accessibleName() + QLatin1Char(' ') + slider->ValueText(), 1500);
}

bool Win::eventFilter(QObject* watched, QEvent* e)
{
    // Installed on the application while an opening waits for the course server.
    if (IsOpening() && watched->isWidgetType() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)) {
        const auto* widget = static_cast<QWidget*>(watched);
        const bool escape = e->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && widget->window() == this;
        const bool list =
            e->type() == QEvent::MouseButtonPress && (widget == side_ || side_->isAncestorOf(widget));
        if (escape || list) {
            CancelOpening();
            return true;
        }
    }
    if (watched != main_)
        return QFrame::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton && !isMaximized() && !isFullScreen()) {
            lastMouse_ = mouse->globalPos();
            dragging_ = true;
        } else {
            dragging_ = false;
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (dragging_) {
            move(pos() + mouse->globalPos() - lastMouse_);
            lastMouse_ = mouse->globalPos();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        dragging_ = false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
        if (button == Qt::MiddleButton)
            ToggleFullScreen();
        else
            JumpButton(button); // the video is where the pointer mostly is
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            PlayPause(-1);
        return true;
    case QEvent::Wheel: {
        // A sideways turn (a tilted wheel, a touchpad's swipe) is not a volume step.
        const int turn = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (turn != 0) {
            main_->Foot()->Gain()->Change(turn > 0 ? 1 : -1, true);
            ShowValue(main_->Foot()->Gain()->Slider());
        }
        return true;
    }
    case QEvent::HoverMove:
        main_->Activity(true);
        return true;
    case QEvent::Resize:
        decoder_->Size(DevicePixels(main_->size()));
        return false;
    default:
        return false;
    }
}

bool Win::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (sessionEnd_ && sessionEnd_->NativeEvent(eventType, message, result))
        return true;
    if (keys_ && keys_->NativeEvent(eventType, message)) {
        if (result)
            *result = 0;
        return true;
    }
    return QFrame::nativeEvent(eventType, message, result);
}

void Win::timerEvent(QTimerEvent*)
{
    setAttribute(Qt::WA_Mapped);
    if (playing_)
        main_->Activity(false);
    // Downloads and exams start and end in their panes; a second is soon enough to follow them.
    Awake();
}

void Win::Awake()
{
    // currentMedia_ outlives the closing of its item, so it counts only while it is also the open
    // one.
    const bool media = playing_ && currentMedia_ && currentMedia_ == current_;
    const bool video = media && !currentMedia_->audio;
    const bool exam = blockingExam_ && blockingExam_->running;
    // The worker is asked anew each time, since a pane or its worker may not exist.
    const SDownloads* downloads = side_ ? side_->Downloads() : nullptr;
    const bool downloading = downloads && downloads->Worker() && downloads->Worker()->busy;
    // The display stays on only for a video; the system only while something needs it.
    if (media || exam || downloading)
        Platform::KeepAwake(video);
    else
        Platform::AllowSleep();
}

void Win::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (ExamGuard())
        return;
    hide();
    QCoreApplication::processEvents();
    End();
}

void Win::End()
{
    if (ended_)
        return;
    ended_ = true;
    hide();
    CloseItem(true, true);
    Platform::Release();
    Config& config = Config::Get();
    config.Write(QStringLiteral("prate"), config.prate);
    config.Write(QStringLiteral("pgain"), config.pgain);
    QCoreApplication::quit();
}

bool Win::PlayPause(int mode)
{
    if (!decoder_)
        return false;
    focusPaused_ = false;
    main_->Activity(true);
    playing_ = decoder_->Pause(mode);
    main_->Foot()->SetPlaying(playing_);
    Awake();
    if (keys_)
        keys_->SetPlaying(playing_);
    return playing_;
}

void Win::Idle()
{
    main_->Idle();
}

void Win::OpenItem(WContent* row)
{
    // Nothing has changed yet at this point, so a refused request leaves the open item as it was.
    if (!row || row == current_ || decoder_->Pending() > 1 || ExamGuard())
        return;
    CloseItem(false, false);
    main_->Loading(0, QString());
    // Set after CloseItem, which clears it.
    blockingExam_ = row->preq;
    // The row does not become current here, but its exam stays in blockingExam_ for the error
    // view's GoToExam.
    if (row->preq && !row->preq->passed) {
        ShowError(5);
        return;
    }
    current_ = row;
    row->SetCurrent(true);
    switch (row->kind) {
    case WContent::KindText:
        main_->ShowText(static_cast<WText*>(row));
        break;
    case WContent::KindExam:
        // An open exam takes the place of its own prerequisite, so ExamGuard and Awake watch the
        // one that can be running.
        blockingExam_ = static_cast<WExam*>(row);
        main_->ShowExam(static_cast<WExam*>(row));
        break;
    default: {
        auto* media = static_cast<WMedia*>(row);
        // Downloads are paused while a media item is open; CloseItem releases them.
        side_->Downloads()->SetPaused(true, media->WContent::id);
        currentMedia_ = media;
        decoder_->Play(media);
        break;
    }
    }
}

// keepView leaves the main area as it is, for callers that replace or hide it themselves. wait is
// handed to the decoder's Stop and makes Upload store the report without sending it.
void Win::CloseItem(bool keepView, bool wait)
{
    PlayPause(0);
    if (!keepView)
        main_->ShowImage();
    // Even with no item open, a refused opening may have left an exam here.
    if (!current_) {
        blockingExam_ = nullptr;
        return;
    }
    current_->SetCurrent(false);
    if (current_->kind == WContent::KindMedia) {
        // The row with key 0 holds the position in seconds; REPLACE overwrites an earlier one. It
        // must be written before position_ is reset below.
        QSqlQuery query;
        query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
        query.addBindValue(current_->id);
        query.addBindValue(position_);
        Database::Write(query);

        // The run still in progress has no seek to end it, so it is added here.
        AddRun(runStart_, position_);
        position_ = 0;
        runStart_ = 0;
        main_->Foot()->SetPosition(0);
        if (!runs_.isEmpty()) {
            // The report is the item's id followed by four bytes per run, start and end as
            // big-endian 16-bit numbers. A run from 10 s to 65 s becomes 2 and 13, or the bytes 00
            // 02 00 0D.
            QByteArray report = current_->id;
            for (const auto& run : runs_) {
                char bytes[4];
                qToBigEndian<qint16>(run.first, bytes);
                qToBigEndian<qint16>(run.second, bytes + 2);
                report.append(bytes, 4);
            }
            Upload(-1, report, wait);
            // Cleared so that the next item's report does not carry these runs.
            runs_.clear();
        }
        decoder_->Stop(wait);
        if (keys_)
            keys_->SetStopped();
        side_->Downloads()->SetPaused(false, QByteArray());
    }
    // Cleared last, because the steps above still read the row.
    current_ = nullptr;
    blockingExam_ = nullptr;
}

void Win::AddRun(int start, int end)
{
    // Runs of five seconds or less are dropped, and so is an end before its start: 10 to 15 adds
    // nothing, 10 to 16 adds 2 and 3.
    if (end - start > 5)
        runs_.append({RoundRun(start), RoundRun(end)});
}

void Win::Jump(int seconds, int flags)
{
    // A target that the decoder is still heading for counts as the starting point, so quick
    // presses add up: with position_ at 60 and a heading of 70, a jump of 10 aims at 80.
    const int heading = decoder_->Heading();
    decoder_->Seek((heading >= 0 ? heading : position_) + seconds, flags);
}

bool Win::JumpButton(Qt::MouseButton button)
{
    if (button == Qt::BackButton)
        Jump(-10, 1);
    else if (button == Qt::ForwardButton)
        Jump(10, 16);
    else
        return false;
    return true;
}

void Win::Playing(int seconds, bool seeked)
{
    // Negative values are requests, not positions: -1 plays, any other pauses, and both bring the
    // sidebar back.
    if (seconds < 0) {
        PlayPause(seconds == -1 ? 1 : 0);
        side_->show();
        main_->SetSidebar(true);
        return;
    }
    // A seek ends the run at the last position before it, so position_ must not be updated
    // earlier. Watching 0 to 40 and seeking to 100 adds the run 0 to 40 and starts the next at
    // 100.
    if (seeked) {
        AddRun(runStart_, position_);
        runStart_ = seconds;
    }
    position_ = seconds;
    main_->Foot()->SetPosition(seconds);
}

void Win::EngineError(int code, int sub, const QString& text)
{
    // Closing comes first: it puts the image into the main area, which would otherwise cover the
    // error. It also saves the position and the runs up to the failure.
    CloseItem(false, false);
    side_->show();
    main_->SetSidebar(true);
    main_->ShowError(code, sub, text);
}

void Win::ShowError(int kind, int sub, const QString& text)
{
    main_->ShowError(kind, sub, text);
}

void Win::Rate(int value)
{
    Config& config = Config::Get();
    const int before = config.prate;
    config.prate = value;
    const double rate = (value + 5) / 10.0;
    decoder_->Rate(rate);
    main_->Foot()->RateControl()->SetText(WRate::Text(value));
    // Only a rise above 1.0x warns: the stored rate coming back at a start is none.
    if (!config.pratea && value > 5 && value > before) {
        (new WDialog(this))
            ->AddButton(tr("Understand"),
                        [] {
                            Config::Get().pratea = true;
                            Config::Get().Write(QStringLiteral("pratea"), 1);
                        })
            ->SetText(tr("Rate Computation."), true);
    }
}

void Win::SetVolume(int value)
{
    Config::Get().pgain = value;
    decoder_->Volume(value / 100.0);
}

void Win::AddDownload(WMedia* media, bool low)
{
    if (!media)
        return;
    // Index 1 of the sizes belongs to the low variant, index 0 to the other.
    side_->Downloads()->Add(lid_, cid_, media->WContent::id, low, media->MediaItem::size[low ? 1 : 0],
                            media->name);
}

void Win::DeleteCache(WMedia* media)
{
    if (!media)
        return;
    // Only the file's own item is closed: the last media played may be open no more, and the
    // item open now (a running exam among them) has nothing to do with this file.
    if (media == current_)
        CloseItem(false, false);
    // Without a proper id the names would be ".kelo" and "L.kelo", files of no item.
    if (media->WContent::id.size() != 12)
        return;
    QFile::remove(courseFolder_.filePath(CacheFile::FileName(media->WContent::id, false)));
    QFile::remove(courseFolder_.filePath(CacheFile::FileName(media->WContent::id, true)));
}

// When this returns true, the caller must drop what it was about to do. The notice is opened
// without waiting for an answer, and the exam goes on.
bool Win::ExamGuard()
{
    if (!blockingExam_ || !blockingExam_->running)
        return false;
    (new WDialog(this))
        ->AddButton(QCoreApplication::translate("WDialog", "Close"), nullptr)
        ->SetText(tr("Exam Active."), true);
    return true;
}

void Win::ExamResult(WExam* exam, const QByteArray& result)
{
    // Passed or not, the result is sent. Kind -2 makes the record's first byte 109 + 2 = 111,
    // against 110 for watched runs.
    Upload(-2, result, false);
    if (exam && exam->passed) {
        QJsonArray exams = learner_.value(QStringLiteral("exams")).toArray();
        // Ids are raw bytes, which a JSON string cannot hold as they are, so they are kept as hex.
        // The check below keeps an exam passed twice from being listed twice.
        const QString id = QString::fromLatin1(exam->id.toHex());
        if (!exams.contains(id))
            exams.append(id);
        learner_.insert(QStringLiteral("exams"), exams);
        CourseStore::SetLearner(lid_, cid_, learner_);
    }
}

void Win::CloseCourse(int code, int sub, const QString& text)
{
    // A running exam can refuse a plain close, which has code 0; a close with an error code goes
    // through regardless.
    if (!courseOpen_ || (code == 0 && ExamGuard()))
        return;
    CloseItem(true, false);
    // Cleared before events are processed, so a second call arriving from there returns at once.
    courseOpen_ = false;
    QCoreApplication::processEvents();
    if (code != 0)
        main_->ShowError(code, sub, text);
    else
        Idle();
    side_->show();
    main_->SetSidebar(true);
    side_->ShowCourses();
}

bool Win::DbError(const QSqlError& error)
{
    return DbReport(this, error) != nullptr;
}

void Win::Support()
{
    // The two ids are bytes and go into the address as hex, separated by a slash.
    QDesktopServices::openUrl(QUrl(Build::WebSite() + QString::fromLatin1(lid_.toHex()) + QLatin1Char('/') +
                                   QString::fromLatin1(cid_.toHex())));
}

WContent* Win::CurrentItem() const
{
    // Null while nothing is open, which includes the time after a row was refused for its unpassed
    // exam.
    return current_;
}
