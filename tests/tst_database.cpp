// The local database: creation, version row, the one-time import of "kl.db", and the report of
// failed statements.
#include "support/DbLock.h"
#include "support/FileSizeLimit.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Database.h"
#include "app/DbReport.h"
#include "app/WDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A twelve-byte id made of one repeated character, so Id('a') is 0x61 twelve times and shows up as
// "6161..." through hex().
QByteArray Id(char c)
{
    return QByteArray(12, c);
}

// Runs the statement on the default connection, so a database must be open there, and returns the
// first column of each row as text. A failed statement gives a one-element list starting with
// "error: ", which makes a QCOMPARE against the expected rows fail with the SQL error in its
// message.
QStringList Column(const QString& sql)
{
    QStringList values;
    QSqlQuery query;
    if (!query.exec(sql))
        return {QStringLiteral("error: ") + query.lastError().text()};
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Empty when the statement fails or there is no such row, so comparing with "1" also catches
// tables that were never created.
QByteArray Version()
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'")) && query.next())
        return query.value(0).toByteArray();
    return {};
}

// Needs the database open on the default connection. A row with the same lid and cid is replaced.
// QVERIFY2 returns only from this helper: the failure is recorded, but the calling test runs on to
// its next check.
void AddCourse(const QByteArray& lid, const QByteArray& cid, const QString& info, const QString& path)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    // Bound as bytes, so SQLite stores a BLOB even though the column is declared TEXT; queries
    // that compare info with a string have to cast it first.
    query.addBindValue(info.toUtf8());
    query.addBindValue(path);
    query.addBindValue(1);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// A database of the previous version holding the given courses (lid byte, cid byte, info).
void MakeOld(const QString& file, const QList<std::tuple<char, char, QString>>& courses)
{
    {
        // A connection with its own name leaves the default one alone. The inner block matters:
        // the query and the handle must be gone before removeDatabase, or Qt warns that the
        // connection is still in use.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        old.setDatabaseName(file);
        QVERIFY(old.open());
        QSqlQuery query(old);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
            "PRIMARY KEY (lid, cid))")));
        for (const auto& [lid, cid, info] : courses) {
            query.prepare(QStringLiteral(
                "INSERT INTO courses (lid, cid, data, info, path, sync) VALUES (?, ?, ?, ?, ?, ?)"));
            query.addBindValue(Id(lid));
            query.addBindValue(Id(cid));
            // data and sync get recognisable values so that a test can tell whether the import
            // carries them over.
            query.addBindValue(QByteArray("[1]"));
            query.addBindValue(info.toUtf8());
            // The path follows from the info: "one" is stored with "/courses/one".
            query.addBindValue(QStringLiteral("/courses/") + info);
            query.addBindValue(77);
            QVERIFY(query.exec());
        }
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}

// Names of the old databases that an import has set aside; an empty list means that no import was
// completed.
QStringList Renamed(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("kl4@*")}, QDir::Files);
}

} // namespace

// The slots run in the order declared here, but none builds on another: each test that opens a
// database makes its own TempStorage first. The two slots ending in _data supply the rows for the
// tests of the same name.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void secondStartImports();
    void importKeepsExistingRows();
    void fullDiskAtFirstStartAndImport_data();
    void fullDiskAtFirstStartAndImport();
    void corruptOldFileUntouched();
    void unknownVersionAccepted();
    void unopenableFolder();
    void downloadsUnique();
    void reportText_data();
    void reportText();
    void reportDialog();
    void reportLockedFile();
};

void TestDatabase::firstStart()
{
    TempStorage storage;
    const QString folder = Database::StorageFolder();
    // Asking for the folder's path does not create it; opening the database does.
    QVERIFY(!QDir(folder).exists());
    QVERIFY(storage.OpenDatabase());
    QVERIFY(QFile::exists(folder + QStringLiteral("kl5.db")));

    // SQLite keeps the creation text as it was given.
    const QStringList expected = {
        QStringLiteral(
            "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
            "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))"),
        QStringLiteral(
            "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
            "low INTEGER, size INTEGER, name TEXT)"),
        QStringLiteral("CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)"),
        QStringLiteral("CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)"),
        QStringLiteral(
            "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))"),
        QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
    };
    // The filter leaves only what the program itself creates: indexes that SQLite makes for
    // primary keys have no sql text, and the sqlite_sequence table that AUTOINCREMENT brings is
    // excluded by name. In a fresh file the rowid order is the order of creation, so the order of
    // the statements is checked too.
    QCOMPARE(Column(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL "
                                   "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")),
             expected);
    QCOMPARE(Version(), QByteArray("1"));
    QCOMPARE(Column(QStringLiteral("SELECT key FROM configs")), QStringList{QStringLiteral("ver")});
}

void TestDatabase::secondStartImports()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    AddCourse(Id('a'), Id('b'), QStringLiteral("kept"), QStringLiteral("/kept"));
    // Closing here makes the next OpenDatabase a second start on the same files.
    storage.CloseDatabase();

    const QString folder = Database::StorageFolder();
    MakeOld(folder + QStringLiteral("kl.db"),
            {{'1', '2', QStringLiteral("one")}, {'3', '4', QStringLiteral("two")}});
    QVERIFY(storage.OpenDatabase());
    // Nothing was created again: the row of the first start is still there, with one version row.
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM configs WHERE key='ver'")), QStringList{"1"});
    // Joining with || gives NULL as soon as one part is NULL, hence the ifnull calls. The imported
    // rows show null for data and sync although the old file held "[1]" and 77: only lid, cid,
    // info and path are taken over. The 1 at the end of the "kept" row is the last value set by
    // AddCourse; imported courses have none.
    QCOMPARE(Column(QStringLiteral("SELECT info || ' ' || path || ' ' || hex(lid) || ' ' || "
                                   "ifnull(data, 'null') || ' ' || ifnull(sync, 'null') || ' ' || "
                                   "ifnull(last, 'null') FROM courses ORDER BY info")),
             (QStringList{QStringLiteral("kept /kept 616161616161616161616161 null null 1"),
                          QStringLiteral("one /courses/one 313131313131313131313131 null null null"),
                          QStringLiteral("two /courses/two 333333333333333333333333 null null null")}));
    QVERIFY(!QFile::exists(folder + QStringLiteral("kl.db")));
    const QStringList renamed = Renamed(folder);
    QCOMPARE(renamed.size(), 1);
    // The new name is "kl4@", four digits, four pairs of digits, each group set off by a hyphen,
    // and ".db".
    QVERIFY2(QRegularExpression(QStringLiteral("^kl4@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$"))
                 .match(renamed.first())
                 .hasMatch(),
             qPrintable(renamed.first()));

    // A third start finds no "kl.db": a course deleted since stays deleted.
    QSqlQuery remove;
    // The cast is needed because info holds a BLOB, which SQLite never treats as equal to a text
    // value; without it the statement would succeed and delete nothing.
    QVERIFY(remove.exec(QStringLiteral("DELETE FROM courses WHERE CAST(info AS TEXT)='one'")));
    storage.CloseDatabase();
    QVERIFY(storage.OpenDatabase());
    QCOMPARE(Column(QStringLiteral("SELECT info FROM courses ORDER BY info")), (QStringList{"kept", "two"}));
    QCOMPARE(Renamed(folder).size(), 1);
}

void TestDatabase::importKeepsExistingRows()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // The same key, lid '1' and cid '2', as the first course of the old file below, but with
    // different info and path.
    AddCourse(Id('1'), Id('2'), QStringLiteral("mine"), QStringLiteral("/mine"));
    storage.CloseDatabase();

    const QString folder = Database::StorageFolder();
    MakeOld(folder + QStringLiteral("kl.db"),
            {{'1', '2', QStringLiteral("theirs")}, {'5', '6', QStringLiteral("new")}});
    QVERIFY(storage.OpenDatabase());
    // On a key clash the row already present wins, and the clash does not stop the rest: "new"
    // still comes in and the old file is still set aside.
    QCOMPARE(Column(QStringLiteral("SELECT info || ' ' || path FROM courses ORDER BY info")),
             (QStringList{QStringLiteral("mine /mine"), QStringLiteral("new /courses/new")}));
    QCOMPARE(Renamed(folder).size(), 1);
}

void TestDatabase::fullDiskAtFirstStartAndImport_data()
{
    QTest::addColumn<bool>("firstStart"); // the disk fills before the tables exist, or before the import
    QTest::newRow("first start") << true;
    QTest::newRow("import of kl.db") << false;
}

// A disk that takes nothing leaves neither half the tables nor a "kl.db" renamed away with its
// courses not taken in; the learner is told, and the next start with room does it all.
void TestDatabase::fullDiskAtFirstStartAndImport()
{
    QFETCH(bool, firstStart);
    if (!FileSizeLimit::Supported())
        QSKIP("no per-process file size limit on this system");
    TempStorage storage;
    const QString folder = Database::StorageFolder();
    // For the import case the tables are made while there is still room, so that only the import
    // meets the full disk.
    if (!firstStart) {
        QVERIFY(storage.OpenDatabase());
        storage.CloseDatabase();
    }
    // In the first-start case nothing has created the folder yet, and SQLite does not create
    // missing folders for the file MakeOld writes.
    QDir().mkpath(folder);
    MakeOld(folder + QStringLiteral("kl.db"), {{'1', '2', QStringLiteral("old")}});
    {
        // The limit holds only inside this block. The old file has to be written before it, and
        // the checks and the retry below run with room again.
        FileSizeLimit full(2048); // no journal fits
        QVERIFY(full.Active());
        // Opening still reports success when its writes fail; the failure reaches the learner
        // through the write notice instead.
        QVERIFY(storage.OpenDatabase());
    }
    QSqlError told;
    // The error happened before any notice was set, so it must have been kept and handed over by
    // now. The lambda refers to a local variable, which is why the notice is taken away again
    // right after.
    Database::SetWriteNotice([&told](const QSqlError& error) { told = error; });
    Database::SetWriteNotice({});
    QVERIFY2(told.type() != QSqlError::NoError, "the learner was not told");
    // Either nothing or everything: 0 when creation was rolled back, or 6 for the five tables and
    // the index "uniq" made by the earlier start.
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql IS NOT NULL "
                                   "AND name NOT LIKE 'sqlite_%'")),
             QStringList{firstStart ? "0" : "6"});
    QVERIFY(QFile::exists(folder + QStringLiteral("kl.db")));
    QVERIFY(Renamed(folder).isEmpty());

    // In the first-start case this one call has to create the tables and import the old file as
    // well.
    QVERIFY(storage.OpenDatabase());
    QCOMPARE(Version(), QByteArray("1"));
    QCOMPARE(Column(QStringLiteral("SELECT info FROM courses")), QStringList{QStringLiteral("old")});
    QVERIFY(!QFile::exists(folder + QStringLiteral("kl.db")));
    QCOMPARE(Renamed(folder).size(), 1);
}

void TestDatabase::corruptOldFileUntouched()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    storage.CloseDatabase();
    const QString old = Database::StorageFolder() + QStringLiteral("kl.db");
    // 22 characters repeated 200 times make 4400 bytes, well past the 100-byte SQLite header, so
    // the file is refused for its content and not for being too short.
    const QByteArray garbage = QByteArray("not a database at all ").repeated(200);
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // An unreadable old file must not keep the program from starting; the import is skipped and
    // the file stays under its name, byte for byte.
    QVERIFY(storage.OpenDatabase());
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
    QVERIFY(Renamed(Database::StorageFolder()).isEmpty());
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM courses")), QStringList{"0"});
}

void TestDatabase::unknownVersionAccepted()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("UPDATE configs SET val='2' WHERE key='ver'")));
    // The missing table shows whether opening tries to create or repair anything: with a version
    // row present, even an unknown one, it must stay missing.
    QVERIFY(query.exec(QStringLiteral("DROP TABLE metas")));
    storage.CloseDatabase();
    MakeOld(Database::StorageFolder() + QStringLiteral("kl.db"), {{'1', '2', QStringLiteral("one")}});

    QVERIFY(storage.OpenDatabase());
    QCOMPARE(Version(), QByteArray("2"));
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='metas'")),
             QStringList{"0"});
    // The import depends on the version too: with "2" the old file is neither read in nor renamed,
    // while the same setup with "1" imports it.
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM courses")), QStringList{"0"});
    QVERIFY(QFile::exists(Database::StorageFolder() + QStringLiteral("kl.db")));
}

void TestDatabase::unopenableFolder()
{
    TempStorage storage;
    // A plain file where the data folder should be: no folder and no database can be made,
    // whoever runs the test.
    const QString blocker = storage.Root() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The data folder is taken from this variable, so it has to be set before Open.
    qputenv("VARNIO_DATA_HOME", blocker.toUtf8());
    QVERIFY(!Database::Open());
    Database::Close();
}

void TestDatabase::downloadsUnique()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // Returns the result instead of checking it, because one of the calls below is expected to
    // fail. Only low varies; the other values are the same each time.
    const auto insert = [](int low) {
        QSqlQuery query;
        query.prepare(QStringLiteral(
            "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant& value : {QVariant(Id('l')), QVariant(Id('c')), QVariant(Id('m')), QVariant(low),
                                      QVariant(1000), QVariant(QStringLiteral("clip"))})
            query.addBindValue(value);
        return query.exec();
    };
    QVERIFY(insert(0));
    // The index "uniq" covers lid, cid, mid and low, so a second row with low 0 is refused, while
    // low 1 counts as another download: two rows in the end.
    QVERIFY(!insert(0));
    QVERIFY(insert(1));
    QCOMPARE(Column(QStringLiteral("SELECT count(*) FROM downloads")), QStringList{"2"});
}

void TestDatabase::reportText_data()
{
    // The error type travels as an int, which needs no metatype registration, and is cast back in
    // the test. Its number is also the one in the text: a StatementError is 2 and gives "DB 2
    // Error."
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("connection") << int(QSqlError::ConnectionError)
                                << QStringLiteral("<div>DB 1 Error.</div></div>db says driver says</div>");
    QTest::newRow("statement") << int(QSqlError::StatementError)
                               << QStringLiteral("<div>DB 2 Error.</div></div>db says driver says</div>");
    QTest::newRow("transaction") << int(QSqlError::TransactionError)
                                 << QStringLiteral("<div>DB 3 Error.</div></div>db says driver says</div>");
    QTest::newRow("unknown") << int(QSqlError::UnknownError)
                             << QStringLiteral("<div>DB 4 Error.</div></div>db says driver says</div>");
}

void TestDatabase::reportText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    // The constructor takes the driver's text first, but QSqlError::text() puts the database's
    // text first, hence "db says driver says".
    const QSqlError error(QStringLiteral("driver says"), QStringLiteral("db says"),
                          QSqlError::ErrorType(type));
    // Then the file and where the old database is kept when the learner resets.
    QCOMPARE(DbReportText(error),
             text + QStringLiteral("<div dir='ltr'>%1</div><div>DB Kept %2.</div>")
                        .arg(Database::File(), QDir::toNativeSeparators(Database::StorageFolder())));
}

void TestDatabase::reportDialog()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    QWidget window;
    window.resize(600, 400);
    window.show();

    QSqlQuery fine;
    QVERIFY(fine.exec(QStringLiteral("SELECT * FROM courses")));
    // A statement that succeeded leaves an error of type NoError, for which DbReport returns null
    // and opens nothing, so callers can pass on lastError() without checking it first.
    QVERIFY(!DbReport(&window, fine.lastError()));
    QVERIFY(!QApplication::activeModalWidget());

    QSqlQuery failing;
    QVERIFY(!failing.exec(QStringLiteral("SELECT * FROM nowhere")));
    // The guarded pointer turns null if the dialog gets deleted, so the later checks and the
    // delete cannot touch a dead object.
    QPointer<WDialog> dialog = DbReport(&window, failing.lastError());
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible()); // opened without blocking
    auto* label = qobject_cast<QLabel*>(dialog->Body());
    QVERIFY(label);
    QVERIFY2(label->text().startsWith(QStringLiteral("<div><div>DB 2 Error.</div></div>")),
             qPrintable(label->text()));
    QVERIFY(label->text().contains(QStringLiteral("no such table: nowhere")));
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Reset APP"));
    // Closing it otherwise leaves the database alone.
    dialog->reject();
    delete dialog.data();
    QVERIFY(QFile::exists(Database::StorageFolder() + QStringLiteral("kl5.db")));
}

// A read that meets another program's lock during a session (past the busy wait) tells the
// learner which file is in use and offers no reset: the file is sound, only held.
void TestDatabase::reportLockedFile()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // Taken only after the database is open, so that a statement of the running session meets the
    // lock and not the start itself.
    DbLock other(Database::StorageFolder() + QStringLiteral("kl5.db"));
    QVERIFY(other.Held());
    QSqlQuery query;
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM courses")));
    // Busy tells a held file from a damaged one; DbReport gives this error its own text and a
    // plain "Close" button.
    QVERIFY(Database::Busy(query.lastError()));
    QWidget window;
    window.resize(600, 400);
    window.show();
    QPointer<WDialog> dialog = DbReport(&window, query.lastError());
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto* label = qobject_cast<QLabel*>(dialog->Body());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("<div><div>DbBusy %1.</div></div>").arg(Database::File()));
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Close"));
    buttons.first()->click();
    // After the click the dialog also has to be destroyed, not just hidden; the guarded pointer
    // turns null once that has happened, which may take a turn of the event loop.
    QTRY_VERIFY(!dialog);
    other.Release();
    QVERIFY(QFile::exists(Database::StorageFolder() + QStringLiteral("kl5.db")));
    // The file must neither vanish nor be set aside under a "kl5@" name.
    QVERIFY(QDir(Database::StorageFolder()).entryList({QStringLiteral("kl5@*")}, QDir::Files).isEmpty());
}

VARNIO_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
