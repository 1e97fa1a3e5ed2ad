/*
 * Loads Config only after the database has opened and unloads it before the database closes; open_
 * makes a repeated close do nothing.
 */
#include "TempStorage.h"

#include "app/Config.h"
#include "app/Database.h"

TempStorage::TempStorage() = default;

TempStorage::~TempStorage()
{
    CloseDatabase();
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
