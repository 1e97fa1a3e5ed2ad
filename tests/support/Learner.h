#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <Qt>

#include <memory>

class QTranslator;
class QWidget;
class WContent;
class WDialog;
class Win;

// What the whole-program tests do as a learner does on the real window, and the start-up of
// main around it.
namespace Learner {

// The start-up of main before the window: application name, fonts, palette, style sheet.
void StartUp();
// Stores the language and swaps the installed catalogue (translated says whether one is in),
// setting the direction as main does.
void Language(QTranslator* translator, bool* translated, const QString& language);

// A new main window in place of the one before, as the program opens it: shown, on the
// screen and active. The ids of the items its engine starts go to started when given. False
// when the window never came up.
bool NewWindow(std::unique_ptr<Win>* win, QList<QByteArray>* started = nullptr);

void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
// The frameless message dialog on screen, if any.
WDialog* OpenDialog();

// The open course's row of that id (rows of an earlier load wait for their deletion beside
// the current ones, so the pane's own content is searched).
WContent* Row(Win& win, const QByteArray& id);
// Expands the row's segment by its head, brings the row into view and clicks it.
void ClickRow(Win& win, const QByteArray& id, Qt::MouseButton button = Qt::LeftButton);
// Back to the course list if need be, a click on the course, and the wait until its pane is up.
void OpenCourse(Win& win, const QByteArray& cid);

} // namespace Learner
