#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QSqlQuery>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

class BButton;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

// The download list: queued cache files fetched one at a time by the worker thread, only while
// the daily window is open and the list is not paused.
class SDownloads : public QWidget {
    Q_OBJECT
public:
    explicit SDownloads(QWidget* parent = nullptr);
    ~SDownloads() override;

    void Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low, int size,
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

private:
    std::function<QDateTime()> clock_;
    int from_ = -1;
    int till_ = 0;
    bool inWindow_ = false;
    bool paused_ = false;
    QTimer timer_;
    QLabel* empty_ = nullptr;
    QLabel* off_ = nullptr;
    BButton* pause_ = nullptr;
    BButton* reset_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QVector<WDownload*> rows_;
    SDownloader* worker_ = nullptr;
    WDownload* current_ = nullptr;
    QSqlQuery query_;
};
