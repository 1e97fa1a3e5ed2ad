#pragma once

#include <QString>

#include <functional>

class QSqlError;
class QSqlQuery;

// The one SQLite file "kl5.db" in the per-user data folder, opened as Qt's default connection
// for the life of the process. Every statement runs on the GUI thread.
namespace Database {

// Per-user local application data folder, with a trailing slash: $VARNIO_DATA_HOME when set,
// else the system's (on Linux $XDG_DATA_HOME/Varnio, on Windows %LOCALAPPDATA%\Varnio).
// Created by Open.
QString StorageFolder();

// Opens (and on a new file creates) the database and imports an older "kl.db" once.
// False only when the SQLite file cannot be opened.
bool Open();

// Closes the default connection (used by tests and before a reset).
void Close();

// The file opened but holds no usable database ("file is not a database", or a damaged one that
// fails SQLite's quick check); the program runs on so that the learner sees the report and may
// reset.
bool Broken();

// Another program holds the file's lock (SQLite's "database is locked", after the busy wait):
// the learner closes it and tries again. Such a file is never reset.
bool InUse();

// Whether a failed statement met the lock of another program rather than a damaged file.
bool Busy(const QSqlError& error);

// Why the last Open found the database unusable (SQLite's reason); no error when it did not.
QSqlError Failure();

// SQLite's reason for the last failure of Open, empty when there was none.
QString FailureText();

// The database file as the learner's system writes its path.
QString File();

// Runs a prepared statement that changes the database; true when the change was stored. A
// failure other than a constraint the statement counts on (a second row of a unique key) means
// the file takes no writes (a full disk, a read-only, locked or damaged file, or one deleted
// since Open): it goes to the write notice, once a run, so the learner knows that what they do
// is not kept.
bool Write(QSqlQuery& query);

// What tells the learner of a failed write; the main window sets it for its life. A failure
// from before it was set is handed to it at once. Open starts the count of "once" again.
void SetWriteNotice(std::function<void(const QSqlError&)> notice);

// Renames "kl5.db" (with its journal) to "kl5@" + the local time + ".db" in the same folder;
// the new name, or empty when there was nothing to keep or it could not be renamed.
QString KeepOld();

// Keeps the old "kl5.db" under a dated name (or deletes it when that fails), starts a new
// detached instance of the program and quits this one.
void Reset();

// What Reset runs after the file is gone; Instance::Restart unless a test puts its own here
// (none puts the default back).
void SetRestart(std::function<void()> restart);

} // namespace Database
