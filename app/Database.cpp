#include "app/Database.h"

#include "app/Instance.h"
#include "app/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <functional>

namespace {

const char* const kCreate[] = {
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
    "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
    "low INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
    "INSERT INTO configs (key, val) VALUES ('ver', '1')",
};

const char* const kOldConnection = "kl4";

// Why the database cannot be used: the failure of opening, or of the first read of a file
// that opened but holds no database of ours.
QSqlError g_failure;

std::function<void()> g_restart = Instance::Restart;

// The file the default connection opened; a write checks that it is still there.
QString g_path;

std::function<void(const QSqlError&)> g_writeNotice;
// The first failed write of the run, while no notice can show it yet.
QSqlError g_unwritten;
bool g_writeTold = false;

// SQLite's primary result codes, also when the driver reports an extended one.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kConstraint = 19;

// How long a statement waits for another program's lock before it fails: a backup tool or a
// second reader lets go within moments, a database browser left open does not.
constexpr int kBusyWaitMs = 2000;

int PrimaryCode(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return numeric ? code & 0xff : -1;
}

// A constraint the statement counts on (a second row of a unique key), not a file that takes no
// writes.
bool Constraint(const QSqlError& error)
{
    return PrimaryCode(error) == kConstraint;
}

// SQLite's own check of every page of the file (without the slower index cross-checks): damaged
// data pages under an intact schema read as an empty table or a missing version row, which would
// otherwise be taken for a first run. No error when the file is sound.
QSqlError Check()
{
    QSqlQuery check;
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        return check.lastError();
    if (!check.next())
        return check.lastError();
    const QString verdict = check.value(0).toString();
    if (verdict == QLatin1String("ok"))
        return QSqlError();
    return QSqlError(verdict.simplified(), QStringLiteral("database disk image is malformed"),
                     QSqlError::StatementError, QString::number(kCorrupt));
}

// "kl4@2024-03-01-09-30.db" beside the file it was made from; a name already taken gets a
// number, so an earlier copy is never overwritten.
QString DatedName(const QString& folder, const QString& prefix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm"));
    QString name = folder + prefix + stamp + QStringLiteral(".db");
    for (int n = 2; QFile::exists(name); ++n)
        name = folder + prefix + stamp + QStringLiteral("-%1.db").arg(n);
    return name;
}

void ImportOld(const QString& folder)
{
    const QString oldPath = folder + QStringLiteral("kl.db");
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOldConnection);
        old.setDatabaseName(oldPath);
        // Read-only: a corrupt or foreign file must be left exactly as it is.
        old.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        bool imported = false;
        if (old.open()) {
            QSqlQuery rows(old);
            if (rows.exec(QStringLiteral("SELECT * FROM courses"))) {
                imported = true;
                QSqlQuery insert;
                while (imported && rows.next()) {
                    // Prepared for each row, as Write takes a statement with an error left as
                    // one that cannot run.
                    insert.prepare(
                        QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
                    insert.addBindValue(rows.value(QStringLiteral("lid")));
                    insert.addBindValue(rows.value(QStringLiteral("cid")));
                    insert.addBindValue(rows.value(QStringLiteral("info")));
                    insert.addBindValue(rows.value(QStringLiteral("path")));
                    // A key that already exists is skipped; a file that takes no rows keeps
                    // the old one for the next start.
                    imported = Database::Write(insert) || Constraint(insert.lastError());
                }
            }
            old.close();
        }
        if (!imported) {
            // Unreadable, not a database of ours, or not taken in: leave it untouched and try
            // again next start.
            old = QSqlDatabase();
            QSqlDatabase::removeDatabase(kOldConnection);
            return;
        }
    }
    QSqlDatabase::removeDatabase(kOldConnection);
    QFile::rename(oldPath, DatedName(folder, QStringLiteral("kl4@")));
}

} // namespace

namespace Database {

QString StorageFolder()
{
    // The override serves every system alike: Windows has no XDG_DATA_HOME, and tests, the
    // demo and portable installs need a folder of their own.
    QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("VARNIO_DATA_HOME"));
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    else
        folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool Open()
{
    g_failure = QSqlError();
    g_unwritten = QSqlError();
    g_writeTold = false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QString folder = StorageFolder();
    QDir().mkpath(folder);
    db.setDatabaseName(folder + QStringLiteral("kl5.db"));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
    if (!db.open()) {
        g_failure = db.lastError();
        return false;
    }
    g_path = db.databaseName();
    // SQLite opens any file and finds out on the first read that it holds no database, a
    // damaged one, or one another program holds locked. That is no first run: nothing is
    // created over it, and the learner is told with SQLite's own reason.
    g_failure = Check();
    if (g_failure.type() != QSqlError::NoError)
        return true;

    int version = 0;
    {
        QSqlQuery query;
        if (query.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'"))) {
            if (query.next())
                version = QString::fromUtf8(query.value(0).toByteArray()).toInt();
        } else if (!query.lastError().databaseText().startsWith(QLatin1String("no such table"))) {
            g_failure = query.lastError();
            return true;
        }
    }
    if (version == 0) {
        // All or nothing: a file that took half the tables would fail every later start's
        // creation on the tables it has.
        db.transaction();
        bool created = true;
        for (const char* statement : kCreate) {
            QSqlQuery query;
            query.prepare(QString::fromLatin1(statement));
            if (!Write(query)) {
                created = false;
                break;
            }
        }
        QSqlQuery commit;
        commit.prepare(QStringLiteral("COMMIT"));
        if (!created || !Write(commit)) {
            db.rollback();
            return true;
        }
    } else if (version != 1) {
        return true;
    }
    if (QFile::exists(folder + QStringLiteral("kl.db")))
        ImportOld(folder);
    return true;
}

void Close()
{
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    g_path.clear();
}

bool Broken()
{
    return g_failure.type() != QSqlError::NoError && !InUse() && QSqlDatabase::database().isOpen();
}

bool InUse()
{
    return Busy(g_failure);
}

bool Busy(const QSqlError& error)
{
    const int code = PrimaryCode(error);
    return code == kBusy || code == kLocked;
}

QSqlError Failure()
{
    return g_failure;
}

QString FailureText()
{
    return g_failure.text().trimmed();
}

QString File()
{
    return QDir::toNativeSeparators(StorageFolder() + QStringLiteral("kl5.db"));
}

bool Write(QSqlQuery& query)
{
    // A file deleted under the running program still takes writes through the open descriptor,
    // and all of them are lost with it.
    const bool deleted = !g_path.isEmpty() && !QFileInfo::exists(g_path);
    // A failed prepare leaves its own reason; exec would replace it with "No query".
    if (!deleted && query.lastError().type() == QSqlError::NoError && query.exec())
        return true;
    const QSqlError error = deleted ? QSqlError(QString(), QStringLiteral("No such file or directory"),
                                                QSqlError::ConnectionError)
                                    : query.lastError();
    if (Constraint(error))
        return false;
    qCWarning(Log::Database, "write failed: %s", qUtf8Printable(error.text()));
    if (g_writeTold)
        return false;
    if (g_writeNotice) {
        g_writeTold = true;
        g_writeNotice(error);
    } else if (g_unwritten.type() == QSqlError::NoError) {
        g_unwritten = error;
    }
    return false;
}

void SetWriteNotice(std::function<void(const QSqlError&)> notice)
{
    g_writeNotice = std::move(notice);
    if (g_writeNotice && g_unwritten.type() != QSqlError::NoError && !g_writeTold) {
        g_writeTold = true;
        const QSqlError error = g_unwritten;
        g_unwritten = QSqlError();
        g_writeNotice(error);
    }
}

QString KeepOld()
{
    const QString folder = StorageFolder();
    const QString file = folder + QStringLiteral("kl5.db");
    if (!QFile::exists(file))
        return QString();
    const QString kept = DatedName(folder, QStringLiteral("kl5@"));
    if (!QFile::rename(file, kept))
        return QString();
    // A journal belongs to its database: left behind, it would be played into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::rename(file + QLatin1String(suffix), kept + QLatin1String(suffix));
    return kept;
}

void Reset()
{
    Close();
    // The old file stays beside the new one: unsent exam results and watch reports are in it.
    if (KeepOld().isEmpty())
        QFile::remove(StorageFolder() + QStringLiteral("kl5.db"));
    g_restart();
}

void SetRestart(std::function<void()> restart)
{
    g_restart = restart ? std::move(restart) : std::function<void()>(Instance::Restart);
}

} // namespace Database
