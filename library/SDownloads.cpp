#include "library/SDownloads.h"

#include "app/CourseStore.h"
#include "app/Shell.h"
#include "course/BButton.h"
#include "library/SDownloader.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

QLabel* Notice(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(15, 15, 15, 15);
    label->setStyleSheet(QStringLiteral("background: #402; border-top: 1px solid #102;"));
    return label;
}

} // namespace

DownloadWindow DownloadWindow::At(const QDateTime& now, int from, int till)
{
    const QDate today = now.date();
    const QDateTime start(today, QTime(from, 0));
    const QDateTime end =
        till >= 24 ? QDateTime(today.addDays(1), QTime(0, 0)) : QDateTime(today, QTime(till, 0));
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);
    if (toStart < 0 && toEnd > 0)
        return {true, toEnd};
    return {false, toStart >= 0 ? toStart : now.msecsTo(QDateTime(today.addDays(1), QTime(from, 0)))};
}

SDownloads::SDownloads(QWidget* parent)
    : WPane(parent), clock_([] { return QDateTime::currentDateTime(); }),
      play_(QStringLiteral(":/img/play.svg")), pauseIcon_(QStringLiteral(":/img/pause.svg")),
      playOn_(QStringLiteral(":/img/play_on.svg")), pauseOn_(QStringLiteral(":/img/pause_on.svg"))
{
    title_->setText(tr("Download List"));
    reset_ = new BButton(QStringLiteral("refresh"), tr("Reset Errors"), 18, 30, 30, 0, titleRow_);
    reset_->hide();
    connect(reset_, &QPushButton::clicked, this, &SDownloads::ResetErrors);
    pause_ = new BButton(QStringLiteral("pause"), tr("Pause/Download"), 18, 30, 30, 0, titleRow_);
    connect(pause_, &QPushButton::clicked, this, [this] { SetPaused(!paused_, QByteArray()); });
    help_ = new BButton(QStringLiteral("help"), tr("Downloads Help"), 18, 30, 30, 0, titleRow_);
    connect(help_, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(Shell::HelpUrl(QStringLiteral("downloads")))); });
    titleLayout_->addWidget(reset_);
    titleLayout_->addWidget(pause_);
    titleLayout_->addWidget(help_);

    off_ = Notice(tr("Downloads Off."), this);
    empty_ = Notice(tr("Downloads Empty."), this);
    const int under = layout_->indexOf(head_) + 1;
    layout_->insertWidget(under, off_);
    layout_->insertWidget(under + 1, empty_);

    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(15, 15, 15, 15);
    contentLayout->setSpacing(0);
    auto* rows = new QWidget(content_);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(15);
    contentLayout->addWidget(rows);
    contentLayout->addStretch();

    if (query_.exec(QStringLiteral("SELECT * FROM downloads"))) {
        while (query_.next())
            AddRow(query_.value(0).toInt(), query_.value(1).toByteArray(), query_.value(2).toByteArray(),
                   query_.value(3).toByteArray(), query_.value(4).toInt(), query_.value(5).toLongLong(),
                   query_.value(6).toString());
    }
    query_.finish();
    if (!rows_.isEmpty())
        empty_->hide();

    worker_ = new SDownloader(this);
    worker_->start(QThread::InheritPriority);

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &SDownloads::CheckWindow);
}

SDownloads::~SDownloads()
{
    // The worker stops within one of its 100 ms waits once running is cleared; a partial file
    // stays for a later run.
    StopWorker();
    worker_->quit();
    worker_->wait();
    delete worker_;
}

WDownload* SDownloads::AddRow(int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                              int low, qint64 size, const QString& name)
{
    auto* row = new WDownload(this, id, lid, cid, mid, low, size, name, rowsLayout_->parentWidget());
    rowsLayout_->addWidget(row);
    rows_.append(row);
    return row;
}

void SDownloads::StopWorker()
{
    worker_->running = false;
    SDownloader* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->Abort(); }, Qt::QueuedConnection);
}

void SDownloads::Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low,
                     qint64 size, const QString& name)
{
    query_.prepare(
        QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
    query_.addBindValue(lid);
    query_.addBindValue(cid);
    query_.addBindValue(mid);
    query_.addBindValue(low);
    query_.addBindValue(size);
    query_.addBindValue(name);
    // The unique index turns a second add of the same variant into a quiet no-op.
    const bool ok = query_.exec();
    const int id = query_.lastInsertId().toInt();
    query_.finish();
    if (!ok)
        return;
    AddRow(id, lid, cid, mid, low, size, name);
    empty_->hide();
    Next();
}

void SDownloads::Remove(WDownload* row)
{
    if (!rows_.contains(row))
        return;
    query_.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"));
    query_.addBindValue(row->id);
    query_.exec();
    query_.finish();

    row->hide();
    rowsLayout_->removeWidget(row);
    rows_.removeOne(row);
    if (rows_.isEmpty())
        empty_->show();
    if (row == current_ && working_) {
        // The worker's last report of this file frees the row and starts the next one.
        StopWorker();
        return;
    }
    if (row == current_)
        current_ = nullptr;
    row->deleteLater();
    Next();
}

void SDownloads::SetWindow(int from, int till)
{
    off_->setVisible(from == -1);
    pause_->setVisible(from != -1);
    from_ = from;
    till_ = till;
    inWindow_ = false;
    timer_.stop();
    if (from == -1)
        StopWorker();
    else
        CheckWindow();
}

void SDownloads::CheckWindow()
{
    if (from_ < 0) {
        inWindow_ = false;
    } else {
        const DownloadWindow window = DownloadWindow::At(clock_(), from_, till_);
        inWindow_ = window.open;
        timer_.start(static_cast<int>(window.wait + 1000));
    }
    SetPaused(paused_, QByteArray());
}

void SDownloads::SetPaused(bool paused, const QByteArray& mid)
{
    paused_ = paused;
    if (paused || !inWindow_) {
        StopWorker();
        // The player opens this file next: it must not meet the worker still writing it.
        if (current_ && working_ && current_->mid == mid) {
            while (worker_->busy)
                QThread::msleep(10);
        }
    } else {
        Next();
    }
    if (inWindow_)
        pause_->setIcon(paused ? playOn_ : pauseOn_);
    else
        pause_->setIcon(paused ? play_ : pauseIcon_);
}

bool SDownloads::Locate(const WDownload* row, QString* address, QString* path)
{
    // The ids become a file name and a URL path: only well-formed ones are used.
    if (row->lid.size() != 12 || row->cid.size() != 12 || row->mid.size() != 12)
        return false;
    query_.prepare(QStringLiteral("SELECT path FROM courses WHERE lid=? AND cid=?"));
    query_.addBindValue(row->lid);
    query_.addBindValue(row->cid);
    QString folder;
    if (query_.exec() && query_.next())
        folder = query_.value(0).toString();
    query_.finish();
    const QString prefix = CourseStore::MediaPrefix(row->lid, row->cid);
    if (folder.isEmpty() || prefix.isEmpty())
        return false;
    const QString name = CacheFile::FileName(row->mid, row->low == 1);
    *address = prefix + name;
    *path = QDir(folder).filePath(name);
    return true;
}

void SDownloads::Next()
{
    if (paused_ || !inWindow_ || working_ || worker_->busy || rows_.isEmpty())
        return;
    for (WDownload* row : qAsConst(rows_)) {
        if (row->code >= 1)
            continue;
        QString address;
        QString path;
        if (!Locate(row, &address, &path)) {
            // Never download into a path that is not the course's own.
            row->SetError(CodeMissing, 0);
            reset_->show();
            continue;
        }
        current_ = row;
        working_ = true;
        worker_->busy = true;
        worker_->running = true;
        SDownloader* worker = worker_;
        const qint64 size = row->size;
        QMetaObject::invokeMethod(
            worker, [worker, address, path, size] { worker->Start(address, path, size); },
            Qt::QueuedConnection);
        row->SetProgress(0);
        return;
    }
}

void SDownloads::Reported(double fraction, int code, int fileError, bool done)
{
    WDownload* row = current_;
    if (done)
        working_ = false;
    if (!row)
        return;
    if (!rows_.contains(row)) {
        // Deleted while the worker still held it.
        if (done) {
            current_ = nullptr;
            row->deleteLater();
            Next();
        }
        return;
    }
    Progress(fraction, row, code, fileError);
}

void SDownloads::Progress(double fraction, WDownload* row, int code, int fileError)
{
    // A file whose body ran past its end is full, yet in error: the row stays with its error.
    const bool complete = fraction >= 1 && code <= 0;
    if (!complete) {
        row->SetStatus(QString::number(static_cast<int>(std::min(fraction, 1.0) * 100)) + QLatin1Char('%'));
        if (code != 0)
            row->SetError(code, fileError);
    }
    if (complete)
        Remove(row);
    else if (code != 0)
        Next();
    if (code > 0)
        reset_->show();
}

void SDownloads::ResetErrors()
{
    for (WDownload* row : qAsConst(rows_))
        row->ClearError();
    reset_->hide();
    Next();
}

void SDownloads::SetClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
}
