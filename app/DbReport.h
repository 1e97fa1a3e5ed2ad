#pragma once

#include <QString>
#include <QVariantList>

class QSqlError;
class QSqlQuery;
class QWidget;
class WDialog;

// The report of a failed statement that course opening and the course list show (the body of
// Win::DbError): "DB <type> Error.", the error's own text and the database file, with a button
// that resets the database.
QString DbReportText(const QSqlError& error);

// What tells the learner that another program holds the database file's lock, naming the file.
QString DbInUseText();

// The line every reset question ends with: the old database is kept in the data folder.
QString DbKeptNote();

// Prepares and runs a statement with these bound values; on failure the query's last error is
// the failing step's own, prepare's included.
bool DbRun(QSqlQuery& query, const QString& statement, const QVariantList& values = {});

// Opens the report on the window without blocking; none when the error is "no error". A file
// another program holds locked is no damaged one: that report offers no reset.
WDialog* DbReport(QWidget* window, const QSqlError& error);

// The notice of a write the database file did not take: what is not kept, the file's path and
// SQLite's reason, so that the learner (or whoever helps) knows which file to mend.
QString DbWriteText(const QSqlError& error);

// Opens the notice on the window without blocking. It offers no reset: a full disk or a locked
// file is no damaged database, and a reset would set aside what the file still holds.
WDialog* DbWriteNotice(QWidget* window, const QSqlError& error);
