#include "app/DbReport.h"

#include "app/Database.h"
#include "app/WDialog.h"

#include <QCoreApplication>
#include <QSqlError>

QString DbReportText(const QSqlError& error)
{
    return QStringLiteral("<div>") +
           QCoreApplication::translate("Win", "DB %1 Error.").arg(int(error.type())) +
           QStringLiteral("</div></div>") + error.text() + QStringLiteral("</div>");
}

WDialog* DbReport(QWidget* window, const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return nullptr;
    auto* dialog = new WDialog(window);
    dialog->AddButton(QCoreApplication::translate("Win", "Reset APP"), [] { Database::Reset(); });
    dialog->SetText(DbReportText(error), true);
    return dialog;
}
