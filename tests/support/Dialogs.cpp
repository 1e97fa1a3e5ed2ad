/*
 * Finds the message dialogs by walking the application's top-level widgets afresh on each call, so
 * no list of dialogs is kept between calls. Texts and Click look only at visible dialogs, while
 * CloseAll deletes hidden ones too.
 */
#include "Dialogs.h"

#include "app/WDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace Dialogs {

QList<WDialog*> Visible()
{
    QList<WDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<WDialog*>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    return dialogs;
}

QStringList Texts()
{
    QStringList texts;
    for (WDialog* dialog : Visible())
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << QString(label->text()).remove(QStringLiteral("<div>")).remove(QStringLiteral("</div>"));
    return texts;
}

bool Click(const QString& caption)
{
    for (WDialog* dialog : Visible())
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == caption && button->isVisible()) {
                // The click may close the dialog and change the lists being walked, so the
                // function returns straight after it.
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

// Unlike Click, this also finds a button that is hidden.
QPushButton* Button(const WDialog* dialog, const QString& caption)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

void CloseAll()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<WDialog*>(widget))
            delete widget;
}

} // namespace Dialogs
