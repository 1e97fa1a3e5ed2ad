#pragma once

#include <QString>
#include <QStringList>

// The frameless message dialogs (WDialog) a test caused: their texts (without the wrapping
// markup), a click on one of their buttons, and closing whatever is left.
namespace Dialogs {

QStringList Texts();
// Clicks the first visible button with this caption; false when there is none.
bool Click(const QString& caption);
void CloseAll();

} // namespace Dialogs
