/*
 * Keeps an SQLite file locked through a connection of its own until released or destroyed; the
 * rollback also discards the table it created.
 */
#include "DbLock.h"

#include <QSqlDatabase>
#include <QSqlQuery>

DbLock::DbLock(const QString& file) : name_(QStringLiteral("lock:") + file)
{
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    holder.setDatabaseName(file);
    // A write inside the transaction: the lock is taken on the file, not only promised.
    held_ = holder.open() && QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
            QSqlQuery(holder).exec(QStringLiteral("CREATE TABLE held (x)"));
}

DbLock::~DbLock()
{
    Release();
}

void DbLock::Release()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase holder = QSqlDatabase::database(name_, false);
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
        holder.close();
    }
    // Qt wants no QSqlDatabase or query left on a connection being removed, hence the inner scope
    // above.
    QSqlDatabase::removeDatabase(name_);
    held_ = false;
}
