#include "TempStorage.h"

#include "app/Config.h"
#include "app/Database.h"

TempStorage::TempStorage()
{
    hadPrevious_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
}

TempStorage::~TempStorage()
{
    CloseDatabase();
    if (hadPrevious_)
        qputenv("XDG_DATA_HOME", previous_);
    else
        qunsetenv("XDG_DATA_HOME");
}

bool TempStorage::OpenDatabase()
{
    CloseDatabase();
    if (!Database::Open())
        return false;
    Config::Load();
    open_ = true;
    return true;
}

void TempStorage::CloseDatabase()
{
    if (!open_)
        return;
    Config::Unload();
    Database::Close();
    open_ = false;
}
