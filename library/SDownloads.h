#pragma once

#include "course/WPane.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QSqlQuery>
#include <QTimer>
#include <QVector>

#include <functional>

class BButton;
class CallQueue;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

// Whether the daily window from:00 to till:00 (24: the next midnight) is open at now, and how
// many milliseconds remain until the boundary that changes that. A till at or before from
// wraps past midnight: From 22 Till 6 is the night from 22:00 to 06:00 the next morning, and a
// till equal to from keeps the window open all day.
struct DownloadWindow {
    bool open = false;
    qint64 wait = 0;

    static DownloadWindow At(const QDateTime& now, int from, int till);
};

// The download list: queued cache files fetched one at a time by the worker thread, only while
// the daily window is open and the list is not paused.
class SDownloads : public WPane {
    Q_OBJECT
public:
    // Row codes of this program beyond those of the worker: the row's course (its folder or
    // media path) is unknown or its ids are malformed; its file starts with an unknown version;
    // the host's whole file is shorter than the size the course names.
    static constexpr int CodeMissing = 4;
    static constexpr int CodeVersion = 5;
    static constexpr int CodeShort = 6;

    explicit SDownloads(QWidget* parent = nullptr);
    ~SDownloads() override;

    void Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low, qint64 size,
             const QString& name);
    // The learner's remove: a row the database still holds stays, as it would be back at the
    // next start (the write notice says why).
    void Remove(WDownload* row);
    // Drops every row of a course; when this returns the worker holds none of its files.
    void RemoveCourse(const QByteArray& lid, const QByteArray& cid);
    void SetWindow(int from, int till);
    void SetPaused(bool paused, const QByteArray& mid);
    // The learner's own pause (the header button): stored, so it outlasts a restart, and apart
    // from the pause of playback, so the end of playback does not undo it.
    void SetHeld(bool held);
    // Lets one row download outside the window.
    void DownloadNow(WDownload* row);
    // Whether a row waits for the window to open.
    bool Waits(const WDownload* row) const;
    // While a course's files move to another folder nothing is downloaded.
    void SetMoving(bool moving);
    // Clears the space error of rows whose volume has room again, and goes on with them.
    void CheckSpace();
    void CheckWindow();
    void Next();
    void ResetErrors();
    void Progress(double fraction, WDownload* row, int code, int fileError, bool done);

    // The local time source of the window logic; tests put a fixed clock here.
    void SetClock(std::function<QDateTime()> clock);

    SDownloader* Worker() const { return worker_; }
    const QVector<WDownload*>& Rows() const { return rows_; }
    WDownload* Current() const { return current_; }
    int WindowFrom() const { return from_; }
    int WindowTill() const { return till_; }
    bool InWindow() const { return inWindow_; }
    bool Paused() const { return paused_ || held_; }
    bool Held() const { return held_; }
    const QTimer& SpaceTimer() const { return space_; }
    const QTimer& Timer() const { return timer_; }
    QLabel* OffLabel() const { return off_; }
    QLabel* EmptyLabel() const { return empty_; }
    BButton* PauseButton() const { return pause_; }
    BButton* ResetButton() const { return reset_; }
    BButton* HelpButton() const { return help_; }

private:
    friend class SDownloader;
    // A report of the worker; done marks the last one of a file.
    void Reported(double fraction, int code, int fileError, bool done);
    WDownload* AddRow(int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low,
                      qint64 size, const QString& name);
    // Gives a row the size the newest stored document of its course names for its file (a host
    // may come back with a shorter file under the same id, and the course with its new size).
    void FollowDocument(WDownload* row);
    // The network address and the disk path of a row's file; false when they cannot be known.
    bool Locate(const WDownload* row, QString* address, QString* path);
    void StopWorker();
    // Stops the worker and waits until it has closed its file.
    void LetGo();
    // Takes a row out of the list; true when the worker still holds its file.
    bool Drop(WDownload* row);
    // A completed file's row goes whatever the database took: the next start finds its file
    // complete.
    void Complete(WDownload* row);
    // Deletes a row's record; false when the database did not take it.
    bool Forget(const WDownload* row);
    // Drops a row and goes on with the next one.
    void Release(WDownload* row);
    bool Allowed(const WDownload* row) const;
    // The bytes the row's file still needs beyond what its volume has free (0: it fits), or -1
    // when unknown; volume gets the volume's root.
    qint64 Shortfall(const WDownload* row, QString* volume);
    void ShowShortfall(WDownload* row);
    // The status text of a row that the worker does not hold.
    void ShowState(WDownload* row);
    void ShowStates();

    // The file sizes of a stored document by item id and variant, and the stamp and length of
    // the document they were read from, by course: a document is parsed again only once it
    // changed.
    struct DocumentSizes {
        qint64 sync = -1;
        qint64 length = -1;
        QHash<QByteArray, qint64> sizes;
    };
    QHash<QByteArray, DocumentSizes> documents_;
    std::function<QDateTime()> clock_;
    int from_ = -1;
    int till_ = 0;
    bool inWindow_ = false;
    bool paused_ = false;
    bool held_ = false;
    bool moving_ = false;
    // When the window opens next; invalid while it is open or off.
    QDateTime nextStart_;
    QTimer space_;
    QElapsedTimer speed_;
    // The worker holds a file of ours; cleared by its last report of that file.
    bool working_ = false;
    QTimer timer_;
    QLabel* empty_ = nullptr;
    QLabel* off_ = nullptr;
    BButton* pause_ = nullptr;
    BButton* reset_ = nullptr;
    BButton* help_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QVector<WDownload*> rows_;
    SDownloader* worker_ = nullptr;
    // The worker's reports, run on this pane's thread.
    CallQueue* calls_ = nullptr;
    WDownload* current_ = nullptr;
    QSqlQuery query_;
    QIcon play_;
    QIcon pauseIcon_;
    QIcon playOn_;
    QIcon pauseOn_;
};
