/*
 * Copies one block per turn of the event loop: each Step queues the next with a zero timer, so
 * repaints and the Cancel click get in between. An open source_ marks a file in progress, and
 * index_ advances once its copy is closed and checked. Past the last file Step hands over to
 * Commit. Success, cancel and failure all finish in End, which releases the downloads, emits Done
 * and schedules the deletion; destruction before that cleans up without a signal.
 */
#include "library/CourseMove.h"

#include "app/Database.h"
#include "app/WDialog.h"
#include "library/CourseFiles.h"
#include "library/SDownloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

qint64 g_stepBytes = 4 * 1024 * 1024;

} // namespace

QList<CourseMove::File> CourseMove::Present(const QByteArray& lid, const QByteArray& cid,
                                            const QString& folder)
{
    const QStringList exclusive = CourseFiles::Exclusive(lid, cid, folder);
    QList<File> files;
    const QDir dir(folder);
    // A listed name may have no file, such as a variant never downloaded, and is left out. The
    // size noted here is what Step later holds the copy to.
    for (const QString& name : CourseFiles::Of(lid, cid)) {
        const QFileInfo info(dir.filePath(name));
        if (info.isFile())
            files.append({name, info.size(), !exclusive.contains(name)});
    }
    return files;
}

qint64 CourseMove::Bytes(const QList<File>& files)
{
    qint64 bytes = 0;
    for (const File& file : files)
        bytes += file.size;
    return bytes;
}

void CourseMove::SetStepBytes(qint64 bytes)
{
    // At least 1, because a read of 0 bytes returns an empty block, which Step takes for the end
    // of the file.
    g_stepBytes = std::max<qint64>(1, bytes);
}

CourseMove::CourseMove(const QByteArray& lid, const QByteArray& cid, const QString& from, const QString& to,
                       const QList<File>& files, SDownloads* downloads, QWidget* parent)
    : QObject(parent), lid_(lid), cid_(cid), from_(from), to_(to), files_(files), total_(Bytes(files)),
      downloads_(downloads)
{
    // No transfer may write a file of the course while it moves.
    if (downloads_)
        downloads_->SetMoving(true);

    dialog_ = new WDialog(parent);
    auto* body = new QWidget(dialog_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    auto* label = new QLabel(tr("Moving Files %1.").arg(QDir::toNativeSeparators(to)), body);
    label->setWordWrap(true);
    bar_ = new QProgressBar(body);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(label);
    layout->addWidget(bar_);
    dialog_->SetBody(body);
    // The button only sets a flag; the next Step acts on it, so a block is never interrupted
    // halfway.
    dialog_->AddButton(tr("Cancel"), [this] { cancelled_ = true; });
    dialog_->open();
    // The first step waits for the event loop, which gives the creator time to connect to Done.
    QTimer::singleShot(0, this, &CourseMove::Step);
}

CourseMove::~CourseMove()
{
    // Ended with the window: what was copied so far goes, the course keeps its folder.
    if (ended_)
        return;
    // Closed before the removal, since Windows does not delete an open file.
    source_.close();
    target_.close();
    for (const QString& made : qAsConst(made_))
        QFile::remove(made);
    if (downloads_)
        downloads_->SetMoving(false);
}

QString CourseMove::Part(const File& file) const
{
    // The suffix follows the whole relative name, so "data/a.png" is copied to "data/a.png.part"
    // and the later rename stays within one folder.
    return QDir(to_).filePath(file.name) + QStringLiteral(".part");
}

void CourseMove::Step()
{
    if (ended_)
        return;
    if (cancelled_) {
        Abandon(QString());
        return;
    }
    if (index_ >= files_.size()) {
        Commit();
        return;
    }
    const File& file = files_.at(index_);
    if (!source_.isOpen()) {
        source_.setFileName(QDir(from_).filePath(file.name));
        target_.setFileName(Part(file));
        // Creates the "data" subfolder as well when the name has one.
        QDir().mkpath(QFileInfo(target_.fileName()).absolutePath());
        if (!source_.open(QIODevice::ReadOnly)) {
            Abandon(source_.fileName());
            return;
        }
        if (!target_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Abandon(target_.fileName());
            return;
        }
        // Listed only after it was opened, so the cleanup never touches a file this move did not
        // write.
        made_.append(target_.fileName());
    }
    const QByteArray block = source_.read(std::min<qint64>(g_stepBytes, 64 * 1024 * 1024));
    if (!block.isEmpty() && target_.write(block) != block.size()) {
        Abandon(target_.fileName());
        return;
    }
    done_ += block.size();
    // An empty source ends here on its first step and still leaves an empty copy. A failed read
    // also gives an empty block, and the size check below then catches the short copy.
    if (source_.atEnd() || block.isEmpty()) {
        source_.close();
        // Flushed explicitly so that a failure to write out buffered data is seen before the
        // close.
        const bool flushed = target_.flush();
        target_.close();
        // A copy that did not arrive whole never replaces anything.
        if (!flushed || QFileInfo(target_.fileName()).size() != file.size) {
            Abandon(target_.fileName());
            return;
        }
        ++index_;
    }
    // Scaled to thousandths because byte counts can exceed the bar's int range: 300 of 1200 bytes
    // shows 250. With nothing to copy the bar is full.
    bar_->setValue(total_ > 0 ? static_cast<int>(done_ * 1000 / total_) : 1000);
    QTimer::singleShot(0, this, &CourseMove::Step);
}

void CourseMove::Commit()
{
    const QDir to(to_);
    for (const File& file : qAsConst(files_)) {
        const QString final = to.filePath(file.name);
        // QFile::rename does not overwrite, so a file already under the final name has to go
        // first.
        QFile::remove(final);
        if (!QFile::rename(Part(file), final)) {
            Abandon(final);
            return;
        }
        made_.removeOne(Part(file));
    }
    // The old files are all the course has until the database points at the copies.
    if (!CourseFiles::SetFolder(lid_, cid_, to_)) {
        // The copies go again: the course stays where it was, with its files.
        for (const File& file : qAsConst(files_))
            QFile::remove(to.filePath(file.name));
        QDir(to_).rmdir(QStringLiteral("data"));
        Abandon(Database::File());
        return;
    }
    // Only now, with the course pointing at the copies, do the old files go.
    QDir from(from_);
    for (const File& file : qAsConst(files_)) {
        if (!file.keep)
            from.remove(file.name);
    }
    // rmdir removes only an empty folder, so pictures that were kept or belong to others hold it
    // in place.
    from.rmdir(QStringLiteral("data"));
    End(true);
}

void CourseMove::Abandon(const QString& reason)
{
    source_.close();
    target_.close();
    for (const QString& made : qAsConst(made_))
        QFile::remove(made);
    made_.clear();
    // A cancel passes no reason and shows no message. The message hangs on the progress dialog's
    // parent, as that dialog closes in End.
    if (!reason.isEmpty() && dialog_) {
        (new WDialog(dialog_->parentWidget()))
            ->AddButton(QCoreApplication::translate("WDialog", "Close"))
            ->SetText(tr("Move Failed %1.").arg(QDir::toNativeSeparators(reason)), true);
    }
    End(false);
}

void CourseMove::End(bool moved)
{
    if (ended_)
        return;
    // Set first, so that the destructor skips its cleanup and the downloads are not released
    // twice.
    ended_ = true;
    if (downloads_)
        downloads_->SetMoving(false);
    if (dialog_) {
        dialog_->close();
        dialog_->deleteLater();
    }
    emit Done(moved);
    // Deferred because Step and its callees are still running on this object.
    deleteLater();
}
