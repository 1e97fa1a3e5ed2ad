/*
 * Turns database errors into HTML texts and dialogs, and runs statements so that the error left
 * behind is the one worth showing. DbReport takes such an error and gives back no dialog, a plain
 * notice for a lock, or a report whose button calls Database::Reset. Failed writes have a notice
 * of their own, which offers Close alone. Paths are asked of Database each time a text is built.
 */
#include "app/DbReport.h"

#include "app/Database.h"
#include "app/WDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString DbReportText(const QSqlError& error)
{
    return QStringLiteral("<div>") +
           QCoreApplication::translate("Win", "DB %1 Error.").arg(int(error.type())) +
           QStringLiteral("</div></div>") + error.text() + QStringLiteral("</div><div dir='ltr'>") +
           Database::File().toHtmlEscaped() + QStringLiteral("</div>") + DbKeptNote();
}

QString DbInUseText()
{
    return QStringLiteral("<div>") +
           QCoreApplication::translate("QObject", "DbBusy %1.").arg(Database::File().toHtmlEscaped()) +
           QStringLiteral("</div>");
}

QString DbKeptNote()
{
    const QString folder = QDir::toNativeSeparators(Database::StorageFolder());
    return QStringLiteral("<div>") +
           QCoreApplication::translate("Win", "DB Kept %1.").arg(folder.toHtmlEscaped()) +
           QStringLiteral("</div>");
}

QString DbWriteText(const QSqlError& error)
{
    // The database's own message is preferred, without the driver's words around it. For a deleted
    // file Database::Write puts "No such file or directory" there, so that is the reason shown.
    const QString reason = error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("<div>") + QCoreApplication::translate("Win", "DB Write.") +
           QStringLiteral("</div><div dir='ltr'>") + Database::File().toHtmlEscaped() +
           QStringLiteral("</div><div dir='ltr'>") + reason.trimmed().toHtmlEscaped() +
           QStringLiteral("</div>");
}

WDialog* DbWriteNotice(QWidget* window, const QSqlError& error)
{
    auto* dialog = new WDialog(window);
    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->SetText(DbWriteText(error), true);
    return dialog;
}

bool DbRun(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    // exec after a failed prepare would replace SQLite's reason with "No query", or with
    // "Parameter count mismatch" when values are bound.
    if (!query.prepare(statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    // Runs outside Database::Write, so a failure here reaches the caller alone and sets off no
    // write notice.
    return query.exec();
}

WDialog* DbReport(QWidget* window, const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return nullptr;
    auto* dialog = new WDialog(window);
    // Extended result codes count as well: 261 & 0xff is 5, which is busy.
    if (Database::Busy(error)) {
        // The lock goes with the other program; the learner's next step tries again.
        dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
        dialog->SetText(DbInUseText(), true);
        return dialog;
    }
    dialog->AddButton(QCoreApplication::translate("Win", "Reset APP"), [] { Database::Reset(); });
    dialog->SetText(DbReportText(error), true);
    return dialog;
}
