/*
 * Shows one course record as a row with a name and a description, and carries out what its menu
 * offers. Input goes from event() either to opening the course or to Menu(), whose entries run the
 * row's own methods. Deleting passes through Confirm() to a Remove method that stops the course's
 * downloads first; a change of folder passes through Relocate() to SetPath() or MoveFiles(). lid
 * and cid together identify the course everywhere, while path is the row's copy of the folder and
 * changes only once the new place is reported as taken. Callbacks hold the row in a QPointer,
 * because it may be gone when they run.
 */
#include "library/WCourse.h"

#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/Document.h"
#include "course/MediaItem.h"
#include "course/RowPointer.h"
#include "course/WAction.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/CourseFiles.h"
#include "library/CourseMove.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The search starts at the widget itself, so a widget that is already a T is its own answer. A
// null widget, or no match up to the topmost parent, gives null.
template <typename T> T* Ancestor(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w))
            return found;
    }
    return nullptr;
}

// Two lower-case digits for each byte: the bytes 0x0A 0xFF give "0aff". The ids are raw bytes and
// could not stand in a URL as they are.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

WCourse::WCourse(Win* win_, const QSqlRecord& record, QWidget* parent) : QWidget(parent), win(win_)
{
    setObjectName(QStringLiteral("course"));
    // Qt delivers a gesture only to widgets that asked for it; without this a long touch would not
    // reach event() as a gesture.
    grabGesture(Qt::TapAndHoldGesture);
    lid = record.value(QStringLiteral("lid")).toByteArray();
    cid = record.value(QStringLiteral("cid")).toByteArray();
    path = record.value(QStringLiteral("path")).toString();
    // A missing column or broken JSON ends as an empty object here, not as an error.
    const QJsonObject info =
        QJsonDocument::fromJson(record.value(QStringLiteral("info")).toByteArray()).object();
    const QString courseName = Doc::Str(info, QStringLiteral("name"));
    const QString courseDesc = Doc::Str(info, QStringLiteral("desc"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    const QChar mark = Shell::DirectionMark();
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setCursor(Qt::PointingHandCursor);
    nameLabel->setTextFormat(Qt::PlainText); // a title is text, as in the course's rows
    // The cut is made by measured width, not by number of characters. The tool tip below still
    // gets the whole name.
    nameLabel->setText(mark + Shell::TitleMetrics().elidedText(courseName, Qt::ElideRight, 2300));
    nameLabel->setToolTip(WContent::PlainTip(courseName.toLower()));
    layout->addWidget(nameLabel);

    auto* descLabel = new QLabel(QStringLiteral("<div style='line-height: 1.1;'>") + mark + courseDesc +
                                     QStringLiteral("</div>"),
                                 this);
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setTextFormat(Qt::RichText);
    // Without text interaction the label passes mouse presses on to the row, so a click on the
    // description counts as a click on the course.
    descLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    descLabel->setOpenExternalLinks(true);
    descLabel->setContentsMargins(0, 0, 0, 0);
    descLabel->setWordWrap(true);
    layout->addWidget(descLabel);

    // The dialogs put this copy into their questions, so the name appears there in lower case too.
    name = courseName.toLower();
    desc = courseDesc.toLower();
    // The description is HTML; its tags are dropped first so that KeyRow() gets only the words.
    KeyRow(this, courseName, QTextDocumentFragment::fromHtml(courseDesc).toPlainText());
}

bool WCourse::event(QEvent* e)
{
    // A disabled row keeps the default handling only: it neither opens nor shows its menu.
    if (!isEnabled())
        return QWidget::event(e);
    // win may be null; opening then does nothing, while the menu still works.
    const auto open = [this] {
        if (win)
            win->Course(lid, cid, false);
    };
    const auto menu = [this](const QPoint& at) { Menu(at); };
    // RowKeys() sees only what RowPointer() did not take. Returning true keeps QWidget from
    // handling the same event again.
    if (RowPointer(e, open, menu) || RowKeys(this, e, open, menu))
        return true;
    return QWidget::event(e);
}

void WCourse::Menu(const QPoint& globalPos)
{
    QMenu menu(this);
    // The labels are marked with QT_TR_NOOP where they are written and translated here, since the
    // translation tools cannot collect a text from tr() of a variable.
    const auto add = [&](const char* text, void (WCourse::*run)()) {
        auto* action = new WAction(tr(text), &menu);
        connect(action, &QAction::triggered, this, run);
        menu.addAction(action);
    };
    // The address is built when the entry is chosen, not when the menu is opened.
    const auto open = [&](const char* text, QUrl (WCourse::*url)() const) {
        auto* action = new WAction(tr(text), &menu);
        connect(action, &QAction::triggered, this,
                [this, url] { QDesktopServices::openUrl((this->*url)()); });
        menu.addAction(action);
    };
    open(QT_TR_NOOP("Support Page"), &WCourse::SupportUrl);
    open(QT_TR_NOOP("Download Page"), &WCourse::DownloadUrl);
    add(QT_TR_NOOP("Show Storage Location"), &WCourse::ShowStorage);
    add(QT_TR_NOOP("Change Storage Location"), &WCourse::ChangeStorage);
    add(QT_TR_NOOP("Download Course"), &WCourse::DownloadAll);
    add(QT_TR_NOOP("Delete Files"), &WCourse::DeleteFiles);
    add(QT_TR_NOOP("Delete Course"), &WCourse::DeleteCourse);
    // exec() returns only after the menu has closed, so the menu and its actions can live on the
    // stack.
    menu.exec(globalPos);
}

// With lid bytes 01 02 and cid byte 0A the path part is /0102/0a; DownloadUrl() puts /download in
// front of the same two parts.
QUrl WCourse::SupportUrl() const
{
    return QUrl(QStringLiteral("https://") + Shell::HelpBase() + QLatin1Char('/') + Hex(lid) +
                QLatin1Char('/') + Hex(cid));
}

QUrl WCourse::DownloadUrl() const
{
    return QUrl(QStringLiteral("https://") + Shell::HelpBase() + QStringLiteral("/download/") + Hex(lid) +
                QLatin1Char('/') + Hex(cid));
}

void WCourse::ShowStorage()
{
    if (QDesktopServices::openUrl(QUrl::fromUserInput(path)))
        return;
    // The button gets its own copy of the text and so does not depend on the row still being
    // there.
    const QString folder = path;
    (new WDialog(this))
        ->AddButton(tr("Copy"), [folder] { QGuiApplication::clipboard()->setText(folder); })
        ->SetText(folder, true);
}

void WCourse::ChangeStorage()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Choose New Location"), path, QFileDialog::ShowDirsOnly);
    // Cancelling the chooser gives an empty string, which must not become the course's folder.
    if (!folder.isEmpty())
        Relocate(folder);
}

void WCourse::Relocate(const QString& folder)
{
    if (CourseFiles::SameFolder(folder, path))
        return;
    // With no folder set, or none of the course's files in it, there is nothing to move and so
    // nothing to ask.
    if (path.isEmpty() || CourseMove::Present(lid, cid, path).isEmpty()) {
        SetPath(folder);
        return;
    }
    QPointer<WCourse> self(this);
    (new WDialog(this))
        ->AddButton(tr("Cancel"))
        ->AddButton(tr("Keep Files"),
                    [self, folder] {
                        if (self)
                            self->SetPath(folder);
                    })
        ->AddButton(tr("Move Files"),
                    [self, folder] {
                        if (self)
                            self->MoveFiles(folder);
                    })
        ->SetText(tr("Move %1 Files?").arg(name), true);
}

void WCourse::MoveFiles(const QString& folder)
{
    const QList<CourseMove::File> files = CourseMove::Present(lid, cid, path);
    const qint64 needed = CourseMove::Bytes(files);
    const QStorageInfo volume(folder);
    // Only a known shortage stops the move; a volume Qt cannot identify does not. With 700 MB
    // needed and 650 MB free the dialog names the missing 50 MB, while an exact fit goes ahead.
    if (volume.isValid() && volume.bytesAvailable() < needed) {
        (new WDialog(this))
            ->AddButton(QCoreApplication::translate("WDialog", "Close"))
            ->SetText(tr("Move Space %1 %2.")
                          .arg(QDir::toNativeSeparators(folder),
                               WDownload::Megabytes(needed - volume.bytesAvailable())),
                      true);
        return;
    }
    auto* move = new CourseMove(lid, cid, path, folder, files, Downloads(), window());
    QPointer<WCourse> self(this);
    // After a failed move the row keeps its old folder. With this as the context object, the
    // connection also ends when the row is destroyed.
    connect(move, &CourseMove::Done, this, [self, folder](bool moved) {
        if (self && moved)
            self->path = folder;
    });
}

void WCourse::SetPath(const QString& folder)
{
    // The row keeps showing where the course really is.
    if (CourseFiles::SetFolder(lid, cid, folder))
        path = folder;
}

void WCourse::DownloadAll()
{
    // Null when the row has neither a side pane above it nor a window to ask; there is no queue to
    // add to then.
    SDownloads* downloads = Downloads();
    if (!downloads)
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT data FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (!query.exec() || !query.next())
        return;
    const QJsonArray data = QJsonDocument::fromJson(query.value(0).toByteArray()).array();
    // The value has been copied out, so the read need not stay open during the loop.
    query.finish();
    const QDir folder(path);
    for (const Doc::Entry& entry : Doc::List(data, QJsonObject())) {
        if (entry.kind != Doc::Kind::Media)
            continue;
        // entry.index is the entry's position in data, which leads back to the full media object.
        const MediaItem item = MediaItem::FromJson(data.at(entry.index).toObject());
        if (item.id.size() != 12)
            continue;
        // One flag chooses the size, the file name and the queued variant, so all three speak of
        // the same file: true means size[1], the low file name and 1.
        const bool low = item.UseLow();
        const qint64 size = item.size[low ? 1 : 0];
        // Without a folder nothing can be complete, and an empty QDir would look in the working
        // directory, so the check is skipped and the file queued.
        if (!path.isEmpty() &&
            CourseFiles::Complete(folder.filePath(CacheFile::FileName(item.id, low)), size))
            continue;
        downloads->Add(lid, cid, item.id, low ? 1 : 0, size, item.name);
    }
}

void WCourse::Confirm(const QString& question, const QString& button, void (WCourse::*run)())
{
    QPointer<WCourse> self(this);
    (new WDialog(this))
        ->AddButton(tr("Cancel"))
        ->AddButton(button,
                    [self, run] {
                        // QPointer has no ->* operator, so the plain pointer is taken once the
                        // check has passed.
                        if (self)
                            (self.data()->*run)();
                    })
        ->SetText(question, true);
}

void WCourse::DeleteFiles()
{
    // The question counts what would go: the course's own files that are there.
    int files = 0;
    // The same condition as in RemoveFiles(), so the question says 0 where no file would be
    // removed.
    if (!path.isEmpty() && !QDir::isRelativePath(path)) {
        const QDir folder(path);
        for (const QString& file : CourseFiles::Exclusive(lid, cid, path))
            files += QFileInfo::exists(folder.filePath(file));
    }
    // files is the number that selects the plural form of the translation; %1 is filled with the
    // name afterwards.
    Confirm(tr("Delete %1 Files?", nullptr, files).arg(name), tr("Delete Files"), &WCourse::RemoveFiles);
}

SDownloads* WCourse::Downloads() const
{
    // The row's own parents are tried before the window. The cast is needed only because
    // Ancestor() takes a non-const widget; nothing is changed through it.
    WSide* side = Ancestor<WSide>(const_cast<WCourse*>(this));
    if (!side && win)
        side = win->Side();
    return side ? side->Downloads() : nullptr;
}

void WCourse::StopDownloads()
{
    if (SDownloads* downloads = Downloads())
        downloads->RemoveCourse(lid, cid);
}

void WCourse::RemoveFiles()
{
    // First, so that no transfer writes into a file being deleted, nor fetches it again after.
    StopDownloads();
    // An empty or relative path would resolve against the working directory.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return;
    QDir folder(path);
    if (!folder.exists())
        return;
    // The folder may be shared with other courses or the learner's own files: only what this
    // course's document names goes, and nothing another course of the folder names too.
    const QStringList names = CourseFiles::Exclusive(lid, cid, path);
    // remove() just returns false for a file that is not there, so names that were never
    // downloaded do no harm.
    for (const QString& name : names)
        folder.remove(name);
    // What the course made goes too, but only once nothing else is left in it.
    folder.rmdir(QStringLiteral("data"));
    // rmdir() refuses a folder that still holds something, so foreign files keep it in place. The
    // data folder has to go first, or it would itself keep this one.
    QDir().rmdir(folder.absolutePath());
}

void WCourse::DeleteCourse()
{
    Confirm(tr("Delete %1 Course?").arg(name), tr("Delete Course"), &WCourse::RemoveCourse);
}

void WCourse::RemoveCourse()
{
    // Downloads go before the record, so that none is left running for a course that is no longer
    // listed. RemoveFiles() is not called from here.
    StopDownloads();
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    Database::Write(query);
    CourseStore::Forget(lid, cid);
    // The list is rebuilt after the dialog's click has been handled, never from inside this row.
    QPointer<WSide> side(Ancestor<WSide>(this));
    // Both are looked up now, while the row still has its parents, and turn null if their widget
    // is destroyed before the timer fires.
    QPointer<SCourses> courses(Ancestor<SCourses>(this));
    QTimer::singleShot(1, this, [side, courses] {
        if (side)
            side->ShowCourses();
        else if (courses)
            courses->Load();
    });
}
