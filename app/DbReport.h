#pragma once

#include <QString>

class QSqlError;
class QWidget;
class WDialog;

// The report of a failed statement that course opening and the course list show (the body of
// Win::DbError): "DB <type> Error." and the error's own text, with a button that resets the
// database.
QString DbReportText(const QSqlError& error);

// Opens the report on the window without blocking; none when the error is "no error".
WDialog* DbReport(QWidget* window, const QSqlError& error);
