#pragma once

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <functional>

class Backoff;
class Decoder;
class KeyKeeper;
class QGridLayout;
class QNetworkAccessManager;
class QNetworkReply;
class QSizeGrip;
class QSqlError;
class WContent;
class WExam;
class WMain;
class WMedia;
class WSide;
class WSlider;
struct AVFrame;
struct RefreshReply;
struct ServiceReply;
class MediaKeys;
class PictureQueue;
class SessionEnd;

// The program's only top-level window: the hub between the panes, the engine and the server.
class Win : public QFrame {
    Q_OBJECT
public:
    Win();
    ~Win() override;

    // The main window that holds a widget (its top-level window), or none.
    static Win* Of(const QWidget* widget);

    void Course(const QByteArray& lid, const QByteArray& cid, bool flag);
    void CloseCourse(int code = 0, int sub = 0, const QString& text = QString());
    void OpenItem(WContent* row);
    void CloseItem(bool keepView, bool wait);
    bool PlayPause(int mode);
    void Idle();
    void AddDownload(WMedia* media, bool low);
    void DeleteCache(WMedia* media);
    bool ExamGuard();
    // The close without questions, when the system ends the program (a signal, the session's
    // end) or after the learner's close: the item's position and watch report are stored.
    void End();
    void ExamCheck(const QByteArray& examId, std::function<void(int error, int wait)> callback);
    void ExamResult(WExam* exam, const QByteArray& result);
    void Rate(int value);
    bool DbError(const QSqlError& error);
    void Images(const QJsonArray& array);
    void Upload(int kind, const QByteArray& body, bool storeOnly);
    void SendStored();

    // Gives up an opening that waits for the course server (Escape, a click on the list).
    void CancelOpening();
    // The refresh's idle and overall limits (60 s and 120 s); shorter ones for tests.
    void SetNetworkLimits(int idleMs, int overallMs);

    // Adds the course an activation code or a "varnio:" link names, then opens it.
    void Activate(const QString& codeOrLink);

    QNetworkAccessManager* Network() const { return network_; }
    const QJsonObject& Learner() const { return learner_; }
    WMain* Main() const { return main_; }
    WSide* Side() const { return side_; }
    Decoder* Engine() const { return decoder_; }
    bool IsCourseOpen() const { return courseOpen_; }
    // An opening is waiting for the course server.
    bool IsOpening() const { return !refresh_.isNull(); }
    WContent* CurrentItem() const;
    const QVector<QPair<qint16, qint16>>& WatchedRuns() const { return runs_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // Holds or releases the system's and the display's wake requests for what goes on now.
    void Awake();
    void PlaceSidebar();
    void ToggleSidebar();
    void Playing(int seconds, bool seeked);
    void EngineError(int code, int sub, const QString& text);
    void AddRun(int start, int end);
    // A relative jump of the keys and extra mouse buttons: from the seek still on its way, so
    // that quick presses add up.
    void Jump(int seconds, int flags);
    bool JumpButton(Qt::MouseButton button); // the Back and Forward buttons; false for others
    void SetOnTop(bool onTop);
    // Shows a control's new value over the main area for a moment (a key or a wheel changed it).
    void ShowValue(const WSlider* slider);
    void ToggleFullScreen();
    QSize DevicePixels(const QSize& size) const;
    void CourseReply(const ServiceReply& reply, const QJsonObject& storedInfo, const QJsonArray& storedData,
                     bool stored);
    void SetVolume(int value);
    // Keeps what a refresh brought: a newer document, the learner record, the access key.
    void TakeRefresh(const RefreshReply& parsed, QJsonObject* info, QJsonArray* data);
    // The course server's learner record of this course with the passes whose results are still
    // queued here: the server counts a result only once it has it, and until then a pass must
    // not lock the content behind it again.
    static QJsonObject WithQueuedPasses(const QByteArray& lid, const QByteArray& cid,
                                        const QJsonObject& learner);
    // Asks again, without a word to the learner, for the course that opened offline.
    void QuietRefresh();
    // A request to the course server worked: what waits for it goes now.
    void Reached();
    void CourseDone(int kind, int sub = 0, const QString& text = QString());
    void FetchPicture(const QString& name, std::function<void()> done);
    // Posts to the course server; finished runs as a queued call with what the reply brought.
    void Post(const QByteArray& body, qint64 cap, std::function<void(const ServiceReply&)> finished);
    void SendNextUpload();
    void ShowError(int kind, int sub = 0, const QString& text = QString());
    void Support();

    bool onTop_ = false;
    bool dragging_ = false;
    bool courseOpen_ = false;
    bool playing_ = false;
    bool focusPaused_ = false; // losing the focus paused the video (and so regaining it resumes)
    int position_ = 0;
    int runStart_ = 0;
    int narrow_ = -1;
    QString courseName_;
    QDir courseFolder_;
    QPoint lastMouse_;
    QNetworkAccessManager* network_ = nullptr;
    QByteArray lid_;
    QByteArray cid_;
    QJsonObject learner_;
    Decoder* decoder_ = nullptr;
    KeyKeeper* keyKeeper_ = nullptr;
    // Rows belong to the content pane, which rebuilds them when another course opens.
    QPointer<WContent> current_;
    QPointer<WMedia> currentMedia_;
    QPointer<WExam> blockingExam_;
    QPointer<QNetworkReply> refresh_; // the course refresh while an opening waits for it
    enum class RefreshEnd { Answered, Canceled, TimedOut };
    RefreshEnd refreshEnd_ = RefreshEnd::Answered;
    int idleMs_ = 60000;
    int overallMs_ = 120000;
    QSizeGrip* grip_ = nullptr;
    QGridLayout* layout_ = nullptr;
    WMain* main_ = nullptr;
    WSide* side_ = nullptr;
    QVector<QPair<qint16, qint16>> runs_;
    MediaKeys* keys_ = nullptr;
    SessionEnd* sessionEnd_ = nullptr;
    bool ended_ = false;
    QSet<qint64> sending_;                            // stored uploads on a request now or waiting for one
    QList<QPair<qint64, QByteArray>> uploadsWaiting_; // id (-1: not stored) and record
    bool uploading_ = false;
    PictureQueue* pictures_ = nullptr; // made at the first course's pictures
    Backoff* uploadRetry_ = nullptr;
    Backoff* offlineRetry_ = nullptr;
    QByteArray refreshBody_; // the open course's refresh, for a quiet retry
};
