#pragma once

#include <QString>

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

// Deletes "kl5.db", starts a new detached instance of the program and quits this one.
void Reset();

} // namespace Database
