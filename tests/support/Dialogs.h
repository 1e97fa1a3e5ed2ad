#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class WDialog;

// The frameless message dialogs (WDialog) a test caused: their texts (without the wrapping
// markup), a click on one of their buttons, and closing whatever is left.
namespace Dialogs {

// The dialogs on screen, in the order of the top-level widgets.
QList<WDialog*> Visible();
QStringList Texts();
// Clicks the first visible button with this caption; false when there is none.
bool Click(const QString& caption);
void CloseAll();
// The dialog's button with this caption; null when it has none.
QPushButton* Button(const WDialog* dialog, const QString& caption);

} // namespace Dialogs
