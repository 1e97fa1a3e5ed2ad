#pragma once

#include <QByteArray>
#include <QWidget>

class QHBoxLayout;
class QLabel;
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

    QLabel* Status() const { return status_; }
    QLabel* ErrorIcon() const { return errorIcon_; }
    WLoad* Spinner() const { return spinner_; }

    const int id;
    const qint64 size; // payload bytes
    const int low;
    int code = 0;
    const QByteArray lid;
    const QByteArray cid;
    const QByteArray mid;

private:
    QLabel* status_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    WLoad* spinner_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    SDownloads* pane_;
};
