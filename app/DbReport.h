#pragma once

#include <QString>

class QSqlError;
class QSqlQuery;
class QWidget;
class WDialog;

// The report of a failed statement that course opening and the course list show (the body of
// Win::DbError): "DB <type> Error." and the error's own text, with a button that resets the
// database.
QString DbReportText(const QSqlError& error);

// The line every reset question ends with: the old database is kept in the data folder.
QString DbKeptNote();

// Prepares and runs a statement without bound values; on failure the query's last error is the
// failing step's own, prepare's included.
bool DbRun(QSqlQuery& query, const QString& statement);

// Opens the report on the window without blocking; none when the error is "no error".
WDialog* DbReport(QWidget* window, const QSqlError& error);
