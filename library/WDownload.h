#pragma once

#include <QByteArray>
#include <QVector>
#include <QWidget>

class QHBoxLayout;
class LElide;
class QLabel;
class QProgressBar;
class SDownloads;
class WLoad;

// One queued file of the download list. Its error code lives only in memory.
class WDownload : public QWidget {
    Q_OBJECT
public:
    WDownload(SDownloads* pane, int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
              int low, qint64 size, const QString& name, QWidget* parent = nullptr);

    // Below 1 the spinner shows and turns; 1 or more hides it.
    void SetProgress(double fraction);
    void SetError(int code, int fileError);
    // Back to no error, icon hidden.
    void ClearError();
    void SetStatus(const QString& text);
    // A progress report of the worker at a moment of a steady clock: shows done and total size,
    // the speed over the last seconds and the time left.
    void Sample(double fraction, qint64 msecs);
    // A new transfer: the speed is measured afresh.
    void Restart();
    QString ProgressText() const { return progress_; }
    // The host's whole file ended at this fraction of the size the course names.
    void SetShort(double fraction);
    // Done and total size of the last report without the rates (what a pause leaves true).
    QString Figures() const { return figures_; }
    // The volume lacks more bytes for this file.
    void SetSpace(const QString& volume, qint64 more);
    void Menu(const QPoint& globalPos);

    // "34 / 120 MB · 2.1 MB/s · 41 s"; speed in bytes per second, below 0 when not known yet.
    static QString Text(qint64 done, qint64 total, double speed);
    static QString Megabytes(qint64 bytes);

    QLabel* Status() const { return status_; }
    QLabel* ErrorIcon() const { return errorIcon_; }
    WLoad* Spinner() const { return spinner_; }
    QLabel* LowLabel() const { return lowLabel_; }
    LElide* Title() const { return title_; }
    QProgressBar* Bar() const { return bar_; }

    const int id;
    qint64 size; // payload bytes, as the newest course document names them
    const int low;
    int code = 0;
    // Downloads outside the window, by the learner's choice.
    bool now = false;
    const QByteArray lid;
    const QByteArray cid;
    const QByteArray mid;

protected:
    bool event(QEvent* e) override;

private:
    struct Mark {
        qint64 msecs;
        qint64 bytes;
    };
    QVector<Mark> marks_;
    QString progress_;
    QString figures_;
    LElide* title_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    WLoad* spinner_ = nullptr;
    QLabel* lowLabel_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    SDownloads* pane_;
};
