#include "library/SDownloads.h"

#include "app/CallQueue.h"
#include "app/Config.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "course/BButton.h"
#include "course/Document.h"
#include "course/MediaItem.h"
#include "library/SDownloader.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QStorageInfo>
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

// The moment a local hour begins on a day (24: the next midnight). An hour the clocks skip at
// the spring change begins when they jump, at the first local minute that exists after it; a
// plain local date and time there would be invalid and measure as no time at all.
QDateTime Edge(const QDate& day, int hour)
{
    for (int minutes = hour * 60; minutes < hour * 60 + 24 * 60; ++minutes) {
        const QDateTime at(day.addDays(minutes / (24 * 60)), QTime(0, 0).addSecs(minutes % (24 * 60) * 60));
        if (at.isValid())
            return at;
    }
    return QDateTime(day, QTime(hour % 24, 0), Qt::UTC);
}

} // namespace

DownloadWindow DownloadWindow::At(const QDateTime& now, int from, int till)
{
    const QDate today = now.date();
    // A window that wraps ends on the day after it began: the one begun yesterday may still be
    // open this morning.
    const int endDay = till > from ? 0 : 1;
    for (const QDate& day : {today.addDays(-1), today}) {
        const qint64 toStart = now.msecsTo(Edge(day, from));
        const qint64 toEnd = now.msecsTo(Edge(day.addDays(endDay), till));
        if (toStart < 0 && toEnd > 0)
            return {true, toEnd};
    }
    const qint64 toStart = now.msecsTo(Edge(today, from));
    return {false, toStart >= 0 ? toStart : now.msecsTo(Edge(today.addDays(1), from))};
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
    connect(pause_, &QPushButton::clicked, this, [this] { SetHeld(!held_); });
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
    // The learner's pause outlasts the run; the one of playback does not.
    query_.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query_.addBindValue(QStringLiteral("dlpause"));
    held_ = query_.exec() && query_.next() && query_.value(0).toInt() != 0;
    query_.finish();

    calls_ = new CallQueue(this);
    worker_ = new SDownloader(this);
    worker_->start(QThread::InheritPriority);

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &SDownloads::CheckWindow);
    connect(&space_, &QTimer::timeout, this, &SDownloads::CheckSpace);
    speed_.start();
    ShowStates();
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
    worker->Calls()->Post([worker] { worker->Abort(); });
}

void SDownloads::LetGo()
{
    StopWorker();
    while (worker_->busy)
        QThread::msleep(10);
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
    // The unique index turns a second add of the same variant into a quiet no-op; a row the
    // file did not take is not shown, as it would be gone at the next start.
    const bool ok = Database::Write(query_);
    const int id = query_.lastInsertId().toInt();
    query_.finish();
    if (!ok)
        return;
    ShowState(AddRow(id, lid, cid, mid, low, size, name));
    empty_->hide();
    Next();
}

bool SDownloads::Drop(WDownload* row)
{
    row->hide();
    rowsLayout_->removeWidget(row);
    rows_.removeOne(row);
    if (rows_.isEmpty())
        empty_->show();
    // The worker's last report of this file frees the row.
    if (row == current_ && working_)
        return true;
    if (row == current_)
        current_ = nullptr;
    row->deleteLater();
    return false;
}

void SDownloads::Remove(WDownload* row)
{
    if (rows_.contains(row) && Forget(row))
        Release(row);
}

void SDownloads::Complete(WDownload* row)
{
    if (!rows_.contains(row))
        return;
    Forget(row);
    Release(row);
}

bool SDownloads::Forget(const WDownload* row)
{
    query_.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"));
    query_.addBindValue(row->id);
    const bool forgotten = Database::Write(query_);
    query_.finish();
    return forgotten;
}

void SDownloads::Release(WDownload* row)
{
    if (Drop(row)) {
        // The worker's last report of this file starts the next one.
        StopWorker();
        return;
    }
    Next();
}

void SDownloads::RemoveCourse(const QByteArray& lid, const QByteArray& cid)
{
    query_.prepare(QStringLiteral("DELETE FROM downloads WHERE lid=? AND cid=?"));
    query_.addBindValue(lid);
    query_.addBindValue(cid);
    Database::Write(query_);
    query_.finish();
    bool held = false;
    const QVector<WDownload*> rows = rows_;
    for (WDownload* row : rows) {
        if (row->lid == lid && row->cid == cid)
            held = Drop(row) || held;
    }
    // Its files are deleted next: the worker must have closed the one it writes (Windows cannot
    // delete an open file) and must not write into it after.
    if (held)
        LetGo();
    else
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
    if (from == -1) {
        SetPaused(paused_, QByteArray());
    } else {
        CheckWindow();
    }
}

void SDownloads::CheckWindow()
{
    if (from_ < 0) {
        inWindow_ = false;
    } else {
        const QDateTime now = clock_();
        const DownloadWindow window = DownloadWindow::At(now, from_, till_);
        inWindow_ = window.open;
        nextStart_ = window.open ? QDateTime() : now.addMSecs(window.wait);
        timer_.start(static_cast<int>(window.wait + 1000));
    }
    SetPaused(paused_, QByteArray());
}

bool SDownloads::Allowed(const WDownload* row) const
{
    return !paused_ && !held_ && !moving_ && (inWindow_ || row->now);
}

void SDownloads::SetPaused(bool paused, const QByteArray& mid)
{
    paused_ = paused;
    if (current_ && working_ && !Allowed(current_)) {
        StopWorker();
        // The player opens this file next: it must not meet the worker still writing it.
        if (current_->mid == mid)
            LetGo();
    } else {
        Next();
    }
    const bool stopped = paused_ || held_;
    if (inWindow_)
        pause_->setIcon(stopped ? playOn_ : pauseOn_);
    else
        pause_->setIcon(stopped ? play_ : pauseIcon_);
    ShowStates();
}

void SDownloads::SetHeld(bool held)
{
    held_ = held;
    Config::Get().Write(QStringLiteral("dlpause"), held ? 1 : 0);
    SetPaused(paused_, QByteArray());
}

void SDownloads::SetMoving(bool moving)
{
    moving_ = moving;
    if (moving && current_ && working_)
        LetGo();
    else
        Next();
}

void SDownloads::DownloadNow(WDownload* row)
{
    if (!rows_.contains(row))
        return;
    // The rows that wait for the window are passed over, so its turn comes next.
    row->now = true;
    ShowState(row);
    Next();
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

void SDownloads::FollowDocument(WDownload* row)
{
    query_.prepare(QStringLiteral("SELECT sync, length(data) FROM courses WHERE lid=? AND cid=?"));
    query_.addBindValue(row->lid);
    query_.addBindValue(row->cid);
    const bool found = query_.exec() && query_.next();
    const qint64 sync = found ? query_.value(0).toLongLong() : -1;
    const qint64 length = found ? query_.value(1).toLongLong() : -1;
    query_.finish();
    if (!found)
        return;
    DocumentSizes& document = documents_[row->lid + row->cid];
    if (document.sync != sync || document.length != length) {
        document = DocumentSizes{sync, length, {}};
        query_.prepare(QStringLiteral("SELECT data FROM courses WHERE lid=? AND cid=?"));
        query_.addBindValue(row->lid);
        query_.addBindValue(row->cid);
        const QJsonArray data = query_.exec() && query_.next()
                                    ? QJsonDocument::fromJson(query_.value(0).toByteArray()).array()
                                    : QJsonArray();
        query_.finish();
        // Every media element, shown or not: the row's file is named by its id alone.
        for (const QJsonValue& value : data) {
            const QJsonObject element = value.toObject();
            if (!Doc::IsMedia(element.value(QStringLiteral("type")).toString()))
                continue;
            const MediaItem item = MediaItem::FromJson(element);
            for (int low = 0; low < 2; ++low)
                document.sizes.insert(item.id + char(low), item.size[low]);
        }
    }
    const qint64 size = document.sizes.value(row->mid + char(row->low == 1 ? 1 : 0), 0);
    if (size <= 0 || size == row->size)
        return;
    query_.prepare(QStringLiteral("UPDATE downloads SET size=? WHERE id=?"));
    query_.addBindValue(size);
    query_.addBindValue(row->id);
    Database::Write(query_);
    query_.finish();
    row->size = size;
}

void SDownloads::Next()
{
    if (working_ || worker_->busy || rows_.isEmpty())
        return;
    for (WDownload* row : qAsConst(rows_)) {
        if (row->code >= 1 || !Allowed(row))
            continue;
        FollowDocument(row);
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
        worker->Calls()->Post([worker, address, path, size] { worker->Start(address, path, size); });
        row->SetProgress(0);
        row->Restart();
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
    Progress(fraction, row, code, fileError, done);
    if (done && rows_.contains(row))
        ShowState(row);
}

void SDownloads::Progress(double fraction, WDownload* row, int code, int fileError, bool done)
{
    // Only the end of the transfer completes a file: a body may still run past the end of a
    // full file, which makes it an error, and then the row stays with its error.
    const bool complete = done && fraction >= 1 && code <= 0;
    if (!complete) {
        if (code == 0)
            row->Sample(std::min(fraction, 1.0), speed_.elapsed());
        if (code != 0)
            row->SetError(code, fileError);
        if (code == 1)
            ShowShortfall(row);
        if (code == CodeShort)
            row->SetShort(fraction);
    }
    if (complete)
        Complete(row);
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
    space_.stop();
    ShowStates();
    Next();
}

qint64 SDownloads::Shortfall(const WDownload* row, QString* volume)
{
    QString address;
    QString path;
    if (!Locate(row, &address, &path))
        return -1;
    QFile file(path);
    const qint64 present = file.size();
    int version = 3;
    if (present > 0 && file.open(QIODevice::ReadOnly)) {
        char first = 0;
        version = file.read(&first, 1) == 1 ? static_cast<signed char>(first) : 0;
    }
    const int header = CacheFile::HeaderSize(version);
    const qint64 available = worker_->Available(path);
    if (header < 0 || available < 0)
        return -1;
    if (volume) {
        const QStorageInfo storage(QFileInfo(path).absolutePath());
        *volume =
            QDir::toNativeSeparators(storage.isValid() ? storage.rootPath() : QFileInfo(path).absolutePath());
    }
    return std::max<qint64>(0, header + static_cast<qint64>(row->size) - present - available);
}

void SDownloads::ShowShortfall(WDownload* row)
{
    QString volume;
    const qint64 more = Shortfall(row, &volume);
    if (more > 0)
        row->SetSpace(volume, more);
    // Looked at again at the worker's retry interval, until there is room.
    if (!space_.isActive())
        space_.start(std::max(100, worker_->RetryInterval()));
}

void SDownloads::CheckSpace()
{
    bool waiting = false;
    bool freed = false;
    bool failed = false;
    for (WDownload* row : qAsConst(rows_)) {
        if (row->code != 1) {
            failed = failed || row->code > 0;
            continue;
        }
        // Unknown counts as room, as it does for the worker.
        if (Shortfall(row, nullptr) <= 0) {
            row->ClearError();
            ShowState(row);
            freed = true;
        } else {
            waiting = true;
        }
    }
    if (!waiting)
        space_.stop();
    if (!waiting && !failed)
        reset_->hide();
    if (freed)
        Next();
}

void SDownloads::ShowState(WDownload* row)
{
    if (row == current_ && working_)
        return;
    if (row->code >= 1)
        return;
    if (held_)
        // What was fetched stays in view while the list is paused.
        row->SetStatus(row->Figures().isEmpty()
                           ? tr("Paused.")
                           : tr("Paused.") + QStringLiteral(" \u00B7 ") + row->Figures());
    else if (Waits(row) && from_ != -1 && nextStart_.isValid())
        row->SetStatus(tr("Starts At %1.").arg(nextStart_.toString(QStringLiteral("HH:mm"))));
    else
        row->SetStatus(row->ProgressText());
}

bool SDownloads::Waits(const WDownload* row) const
{
    return !inWindow_ && !row->now && row->code < 1;
}

void SDownloads::ShowStates()
{
    for (WDownload* row : qAsConst(rows_))
        ShowState(row);
}

void SDownloads::SetClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
}
