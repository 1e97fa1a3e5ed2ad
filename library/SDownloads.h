#pragma once

#include "course/WPane.h"

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QSqlQuery>
#include <QTimer>
#include <QVector>

#include <functional>

class BButton;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

// Whether the daily window from:00 to till:00 (24: the next midnight) is open at now, and how
// many milliseconds remain until the boundary that changes that.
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
    // media path) is unknown or its ids are malformed; its file starts with an unknown version.
    static constexpr int CodeMissing = 4;
    static constexpr int CodeVersion = 5;

    explicit SDownloads(QWidget* parent = nullptr);
    ~SDownloads() override;

    void Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low, qint64 size,
             const QString& name);
    void Remove(WDownload* row);
    void SetWindow(int from, int till);
    void SetPaused(bool paused, const QByteArray& mid);
    void CheckWindow();
    void Next();
    void ResetErrors();
    void Progress(double fraction, WDownload* row, int code, int fileError);

    // The local time source of the window logic; tests put a fixed clock here.
    void SetClock(std::function<QDateTime()> clock);

    SDownloader* Worker() const { return worker_; }
    const QVector<WDownload*>& Rows() const { return rows_; }
    WDownload* Current() const { return current_; }
    int WindowFrom() const { return from_; }
    int WindowTill() const { return till_; }
    bool InWindow() const { return inWindow_; }
    bool Paused() const { return paused_; }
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
    // The network address and the disk path of a row's file; false when they cannot be known.
    bool Locate(const WDownload* row, QString* address, QString* path);
    void StopWorker();

    std::function<QDateTime()> clock_;
    int from_ = -1;
    int till_ = 0;
    bool inWindow_ = false;
    bool paused_ = false;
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
    WDownload* current_ = nullptr;
    QSqlQuery query_;
    QIcon play_;
    QIcon pauseIcon_;
    QIcon playOn_;
    QIcon pauseOn_;
};
