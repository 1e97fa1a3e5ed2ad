// A database file that stops taking writes during a session: a full disk, another program
// holding its lock, a file damaged under the running program, a read-only file. The learner is
// told once, in a notice on top of the window that names the file and the reason, and nothing
// is shown as kept that the file did not take.
// ctest: platform=xcb
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/FileSizeLimit.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"
#include "app/Database.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/WCourse.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Cause { Full, Locked, Damaged, ReadOnly, Deleted };

QString DbFile()
{
    return Database::StorageFolder() + QStringLiteral("kl5.db");
}

// Makes the program's database file refuse writes from now on, as the system or another
// program would, and undoes what can be undone at the end of the scope.
class Unwritable {
public:
    explicit Unwritable(Cause cause) : cause_(cause)
    {
        switch (cause) {
        case Cause::Full:
            // A journal cannot grow past a few bytes: the first changed page does not fit.
            limit_ = std::make_unique<FileSizeLimit>(2048);
            if (!limit_->Active())
                skip_ = QStringLiteral("no per-process file size limit on this system");
            break;
        case Cause::Locked: {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kHolder);
            holder.setDatabaseName(DbFile());
            if (!holder.open() || !QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")))
                skip_ = QStringLiteral("the other connection got no write lock");
            break;
        }
        case Cause::Damaged: {
            // Over the same file, as a broken disk or another program would leave it.
            QFile file(DbFile());
            if (!file.open(QIODevice::ReadWrite) || file.write(QByteArray(4096, 'x')) != 4096)
                skip_ = QStringLiteral("the file could not be overwritten");
            break;
        }
        case Cause::Deleted:
            // The open connection keeps its descriptor, so the file lives on unseen by anyone.
            if (!QFile::remove(DbFile()))
                skip_ = QStringLiteral("the file could not be deleted");
            break;
        case Cause::ReadOnly:
            // The open connection keeps its descriptor; the folder refuses the journal.
            QFile::setPermissions(DbFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            QFile::setPermissions(Database::StorageFolder(), QFile::ReadOwner | QFile::ExeOwner);
            if (QFile(Database::StorageFolder() + QStringLiteral("probe")).open(QIODevice::WriteOnly)) {
                QFile::remove(Database::StorageFolder() + QStringLiteral("probe"));
                skip_ = QStringLiteral("this user writes to read-only files (root)");
            }
            break;
        }
    }
    ~Unwritable() { Undo(); }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // Why the cause cannot be made here; empty when it was.
    QString Skip() const { return skip_; }
    // Whether what the file holds can be read back after Undo.
    bool Readable() const { return cause_ != Cause::Damaged && cause_ != Cause::Deleted; }

    void Undo()
    {
        if (limit_)
            limit_->Lift();
        if (cause_ == Cause::Locked && QSqlDatabase::contains(kHolder)) {
            {
                QSqlDatabase holder = QSqlDatabase::database(kHolder, false);
                QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
                holder.close();
            }
            QSqlDatabase::removeDatabase(kHolder);
        }
        if (cause_ == Cause::ReadOnly) {
            QFile::setPermissions(Database::StorageFolder(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(DbFile(), QFile::ReadOwner | QFile::WriteOwner);
        }
    }

private:
    static constexpr const char* kHolder = "holder";
    Cause cause_;
    std::unique_ptr<FileSizeLimit> limit_;
    QString skip_;
};

QString Text(const WDialog* dialog)
{
    const auto* label = qobject_cast<const QLabel*>(dialog->Body());
    return label ? label->text() : QString();
}

QByteArray Stored(const QString& key)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(key);
    return query.exec() && query.next() ? query.value(0).toByteArray() : QByteArray("(none)");
}

// The one notice on screen: visible, the topmost widget at its middle, naming the file and
// SQLite's reason (any reason when none is given).
void CheckNotice(const QString& reason)
{
    QTRY_COMPARE(Dialogs::Visible().size(), 1);
    WDialog* notice = Dialogs::Visible().first();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    const QPoint middle = notice->mapToGlobal(notice->rect().center());
    QTRY_VERIFY(QApplication::widgetAt(middle) && QApplication::widgetAt(middle)->window() == notice);
    const QString text = Text(notice);
    QVERIFY2(text.contains(QStringLiteral("DB Write.")), qPrintable(text));
    const QString path = QStringLiteral("<div dir='ltr'>") +
                         QDir::toNativeSeparators(DbFile()).toHtmlEscaped() +
                         QStringLiteral("</div><div dir='ltr'>");
    QVERIFY2(text.contains(path + reason), qPrintable(text));
    QVERIFY2(!text.contains(path + QStringLiteral("</div>")), qPrintable(text));
}

// The number of the first page of the table and the file's page size.
std::pair<qint64, qint64> RootPage(const QString& table)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"));
    query.addBindValue(table);
    if (!query.exec() || !query.next())
        return {0, 0};
    const qint64 page = query.value(0).toLongLong();
    QSqlQuery size(QStringLiteral("PRAGMA page_size"));
    return {page, size.next() ? size.value(0).toLongLong() : 0};
}

} // namespace

Q_DECLARE_METATYPE(Cause)

class TestDbWrite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noticeOnceNamingTheFile_data();
    void noticeOnceNamingTheFile();
    void nothingShownAsKept_data();
    void nothingShownAsKept();
    void repeatedAddSaysNothing();
    void refusedMoveKeepsTheFiles();
    void damagedAtStart_data();
    void damagedAtStart();

private:
    // A click on the first check box of the settings; true when it changed.
    bool ClickSetting(Win& win);

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course course_;
};

void TestDbWrite::initTestCase()
{
    Learner::StartUp();
}

void TestDbWrite::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    course_ = fx_->AddSampleCourse();
    // The video has a size, so the course has something to download.
    QJsonObject video = course_.data[1].toObject();
    video.insert(QStringLiteral("size"), QJsonArray{50000, 0});
    course_.data[1] = video;
    CourseRows::Add(course_.lid, course_.cid, course_.info, &course_.data, course_.sync);
}

void TestDbWrite::cleanup()
{
    Dialogs::CloseAll();
    fx_.reset();
    storage_.reset();
}

bool TestDbWrite::ClickSetting(Win& win)
{
    if (!win.Side()->Settings()->isVisible())
        Learner::Click(win.Side()->Courses()->SettingsButton());
    QCheckBox* box = win.Side()->Settings()->Continue();
    if (!QTest::qWaitFor([box] { return box->isVisible(); }, 10000))
        return false;
    const bool before = box->isChecked();
    // A check box takes clicks on its box and its text only.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, mark.center());
    return box->isChecked() != before;
}

void TestDbWrite::noticeOnceNamingTheFile_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << Cause::Full << "disk I/O error";
    QTest::newRow("locked by another program") << Cause::Locked << "database is locked";
    QTest::newRow("damaged under the program") << Cause::Damaged << "file is not a database";
    QTest::newRow("read-only") << Cause::ReadOnly << "";
    QTest::newRow("deleted under the program") << Cause::Deleted << "No such file or directory";
}

void TestDbWrite::noticeOnceNamingTheFile()
{
    QFETCH(Cause, cause);
    QFETCH(QString, reason);
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    // A write that works says nothing.
    QVERIFY(ClickSetting(win));
    QVERIFY(Holds([] { return Dialogs::Visible().isEmpty(); }, 300));
    const QByteArray kept = Stored(QStringLiteral("pcont"));

    Unwritable unwritable(cause);
    if (!unwritable.Skip().isEmpty())
        QSKIP(qPrintable(unwritable.Skip()));
    QVERIFY(ClickSetting(win));
    CheckNotice(reason);
    if (QTest::currentTestFailed())
        return;
    // Once: the next failed write adds no second notice.
    QVERIFY(ClickSetting(win));
    QVERIFY(Holds([] { return Dialogs::Visible().size() == 1; }, 500));
    QVERIFY(Learner::OpenDialog());
    QPushButton* close = Learner::OpenDialog()->findChild<QPushButton*>();
    QVERIFY(close);
    Learner::Click(close);
    QTRY_VERIFY(Dialogs::Visible().isEmpty());

    unwritable.Undo();
    if (unwritable.Readable()) // the setting as it was before the file refused writes
        QCOMPARE(Stored(QStringLiteral("pcont")), kept);
}

void TestDbWrite::nothingShownAsKept_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("language stored before the window") << "language";
    QTest::newRow("course opened") << "open";
    QTest::newRow("course to the download list") << "download";
    QTest::newRow("row deleted from the download list") << "delete";
}

void TestDbWrite::nothingShownAsKept()
{
    QFETCH(QString, action);
    const qint64 last = CourseRows::Read(course_.lid, course_.cid).last.toLongLong();
    std::unique_ptr<Unwritable> unwritable;
    if (action == QLatin1String("language")) {
        // Start-up stores the language before the window exists; the window then says so.
        unwritable = std::make_unique<Unwritable>(Cause::Full);
        Config::Get().SetLanguage(QStringLiteral("English"));
    }
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    SDownloads* downloads = win.Side()->Downloads();
    if (action == QLatin1String("delete")) {
        // A paused list keeps the row to be deleted.
        Learner::Click(win.Side()->Courses()->DownloadsButton());
        QTRY_VERIFY(downloads->isVisible());
        Learner::Click(downloads->PauseButton());
        QVERIFY(downloads->Held());
        Learner::Click(downloads->BackButton());
        QTRY_VERIFY(win.Side()->Courses()->isVisible());
        WCourse* row = win.Side()->Courses()->findChild<WCourse*>();
        QVERIFY(row);
        QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); },
                              QStringLiteral("Download Course")));
        QCOMPARE(downloads->Rows().size(), 1);
        Learner::Click(win.Side()->Courses()->DownloadsButton());
        QTRY_VERIFY(downloads->isVisible());
    }
    if (!unwritable)
        unwritable = std::make_unique<Unwritable>(Cause::Full);
    if (!unwritable->Skip().isEmpty())
        QSKIP(qPrintable(unwritable->Skip()));

    if (action == QLatin1String("open")) {
        Learner::OpenCourse(win, course_.cid);
        // The course opens from what is stored; the notice is on top of it.
        QVERIFY(win.IsCourseOpen());
    } else if (action == QLatin1String("delete")) {
        BButton* remove = downloads->Rows().value(0)->findChild<BButton*>();
        QVERIFY(remove && remove->isVisible());
        Learner::Click(remove);
    } else if (action == QLatin1String("download")) {
        WCourse* row = win.Side()->Courses()->findChild<WCourse*>();
        QVERIFY(row);
        QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); },
                              QStringLiteral("Download Course")));
    }
    CheckNotice(QStringLiteral("disk I/O error"));
    if (QTest::currentTestFailed())
        return;

    unwritable->Undo();
    if (action == QLatin1String("language")) {
        QCOMPARE(Stored(QStringLiteral("plang")), QByteArray("(none)"));
    } else if (action == QLatin1String("open")) {
        QCOMPARE(CourseRows::Read(course_.lid, course_.cid).last.toLongLong(), last);
    } else {
        // The list shows what the next start would show: no row that was not kept, and the
        // row whose deletion was not kept.
        const int kept = action == QLatin1String("delete") ? 1 : 0;
        QCOMPARE(downloads->Rows().size(), kept);
        QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM downloads"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), kept);
    }
}

void TestDbWrite::repeatedAddSaysNothing()
{
    // The second row of the same file is refused by the table's unique key, which is no
    // failure of the file.
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    for (int round = 0; round < 2; ++round) {
        WCourse* row = win.Side()->Courses()->findChild<WCourse*>();
        QVERIFY(row);
        QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); },
                              QStringLiteral("Download Course")));
        QCOMPARE(win.Side()->Downloads()->Rows().size(), 1);
    }
    QVERIFY(Holds([] { return Dialogs::Visible().isEmpty(); }, 500));
}

void TestDbWrite::refusedMoveKeepsTheFiles()
{
    // The course's cache file is copied to the new folder; the file then refuses the course's
    // new path, so the old files are all the course has and must stay.
    const QString old = CourseRows::Read(course_.lid, course_.cid).path;
    const QString name = CacheFile::FileName(
        QByteArray::fromHex(course_.data[1].toObject().value("_id").toString().toLatin1()), false);
    const QByteArray bytes(50000, 'v');
    {
        QFile file(QDir(old).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    QTemporaryDir target;
    const QString folder = target.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(folder));
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    WCourse* row = win.Side()->Courses()->findChild<WCourse*>();
    QVERIFY(row);

    Unwritable unwritable(Cause::Locked);
    QVERIFY2(unwritable.Skip().isEmpty(), qPrintable(unwritable.Skip()));
    // The folder chooser's answer; the learner then chooses to move the files.
    row->Relocate(folder);
    QTRY_COMPARE(Dialogs::Visible().size(), 1);
    QVERIFY(Dialogs::Click(QStringLiteral("Move Files")));
    // The move says it failed, naming the file that refused it, and the notice says why.
    const QString path = QDir::toNativeSeparators(DbFile());
    QTRY_VERIFY_WITH_TIMEOUT(
        Dialogs::Texts().join('\n').contains(QStringLiteral("Move Failed %1.").arg(path)), 20000);
    QTRY_VERIFY(Dialogs::Texts().join('\n').contains(QStringLiteral("DB Write.")));
    unwritable.Undo();

    QCOMPARE(CourseRows::Read(course_.lid, course_.cid).path, old);
    QCOMPARE(row->path, old);
    QFile kept(QDir(old).filePath(name));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestDbWrite::damagedAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // Its data pages, the schema intact; the course list itself still reads.
    QTest::newRow("settings page") << "configs"
                                   << "database disk image is malformed";
    QTest::newRow("upload records page") << "uploads"
                                         << "database disk image is malformed";
    QTest::newRow("truncated") << "truncated"
                               << "database disk image is malformed";
    QTest::newRow("garbage") << "garbage"
                             << "file is not a database";
}

// A library damaged before the start is reported at once on the window with SQLite's reason
// and the file, over the courses that still read, and never taken as a first run: nothing is
// created over it, and the reset keeps the damaged file aside.
void TestDbWrite::damagedAtStart()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    Config::Get().SetLanguage(QStringLiteral("English"));
    {
        // Enough rows for the courses to fill pages past the tables' first ones.
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < 40; ++i) {
            insert.addBindValue(QByteArray(12, char('a' + i % 20)) + QByteArray::number(i));
            insert.addBindValue(QByteArray(12, 'c'));
            insert.addBindValue(QByteArray(600, 'i'));
            insert.addBindValue(QStringLiteral("/nowhere"));
            QVERIFY(insert.exec());
        }
        QSqlQuery upload;
        QVERIFY(upload.exec(QStringLiteral("INSERT INTO uploads (body) VALUES (x'6f01')")));
    }
    const auto [page, pageSize] = RootPage(damage);
    storage_->CloseDatabase();
    {
        QFile file(DbFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("truncated")) {
            QVERIFY(file.resize(file.size() / 2));
        } else if (damage == QLatin1String("garbage")) {
            QVERIFY(file.resize(0));
            file.write(QByteArray("<html>not a database</html>\n").repeated(300));
        } else {
            QVERIFY(page > 1 && pageSize > 0);
            QVERIFY(file.seek((page - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(int(pageSize), '\x5a')), pageSize);
        }
    }
    QFile file(DbFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    QVERIFY(storage_->OpenDatabase());
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QTRY_COMPARE(Dialogs::Visible().size(), 1);
    const QString text = Text(Dialogs::Visible().first());
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(DbFile()).toHtmlEscaped()), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Parameter count mismatch")), qPrintable(text));
    // What still reads is shown behind the report.
    if (damage == QLatin1String("configs") || damage == QLatin1String("uploads"))
        QVERIFY(win.Side()->Courses()->findChild<WCourse*>());
    QVERIFY(Holds([] { return Dialogs::Visible().size() == 1; }, 300));
    if (damage == QLatin1String("garbage")) {
        // A course link handed over meanwhile: its lookup in the library says the same.
        Dialogs::CloseAll();
        QTRY_VERIFY(Dialogs::Visible().isEmpty());
        win.Activate(course_.code);
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::Visible().size(), 1, 20000);
        const QString again = Text(Dialogs::Visible().first());
        QVERIFY2(again.contains(reason) && !again.contains(QStringLiteral("Parameter count mismatch")),
                 qPrintable(again));
    }

    bool restarted = false;
    Database::SetRestart([&restarted] { restarted = true; });
    QVERIFY(Dialogs::Click(QStringLiteral("Reset APP")));
    QTRY_VERIFY(restarted);
    Database::SetRestart({});
    const QStringList kept =
        QDir(Database::StorageFolder()).entryList({QStringLiteral("kl5@*.db")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(Database::StorageFolder() + kept.first());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == damaged);
}

VARNIO_TEST_MAIN(TestDbWrite)
#include "tst_dbwrite.moc"
