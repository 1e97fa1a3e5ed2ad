#pragma once

#include "EnvVar.h"

#include <QString>
#include <QTemporaryDir>

// A private per-user data folder for one test: points VARNIO_DATA_HOME (and XDG_DATA_HOME, for
// the rest of the Linux desktop) into a temporary folder so the program's StorageFolder and its
// database live there on every system, and puts the old values back after.
class TempStorage {
public:
    TempStorage();
    ~TempStorage();
    TempStorage(const TempStorage&) = delete;
    TempStorage& operator=(const TempStorage&) = delete;

    // The temporary root (what XDG_DATA_HOME points at; the data folder is its "Varnio").
    QString Root() const { return dir_.path(); }
    // Opens the database in it and loads Config; false when the database cannot be opened.
    bool OpenDatabase();
    // Unloads Config and closes the database.
    void CloseDatabase();

private:
    QTemporaryDir dir_;
    EnvVar home_{"XDG_DATA_HOME", dir_.path().toUtf8()};
    EnvVar data_{"VARNIO_DATA_HOME", (dir_.path() + QStringLiteral("/Varnio")).toUtf8()};
    bool open_ = false;
};
