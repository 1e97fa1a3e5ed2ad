#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QTranslator;
class WDialog;

// Pieces of start-up that main runs in order and tests call on their own.
namespace Startup {

// The row preselected in the first-run language list: the entry equal to defaultLanguage when
// that is not empty, otherwise the one equal to systemLanguage; row 1 when none matches.
int LanguageRow(const QStringList& entries, const QString& defaultLanguage, const QString& systemLanguage);

// The system locale's language as Qt spells it ("English").
QString SystemLanguage();

// The languages the first run offers: the build's, then every other shipped catalogue (none
// when the build names only one).
QStringList Offered();

// A language's name in its own script, as its catalogue gives it; the key itself without one.
QString NativeName(const QString& language);

// Shows the first-run list of entries (each by its own name) with the row preselected and
// returns the entry of the current item when the dialog ends, however it ends.
QString AskLanguage(const QStringList& entries, int row);

// When no language is stored: stores the only offered one, or the one the user picks. With an
// unreadable database nothing is asked and the preferred language is used for this run.
void SettleLanguage();

// The language the first-run choice preselects (the build's default or the system's).
QString PreferredLanguage();

// Sets HelpBase from the stored language, loads its catalogue ":/qm/<language>" into the
// translator and installs it (false when there is none), then takes the layout direction from
// the translation of "direction".
bool ApplyLanguage(QTranslator* translator);

// Qt's X11 OpenGL integration loads the system's OpenGL driver (tens of MiB with a software
// renderer) when the first window appears, even where every window is drawn without OpenGL.
// Without the OpenGL video view it is left out, so that view becomes available again at the
// next start after the setting changes. A choice the environment makes already stays. True
// when it chose: the caller takes the choice out of the environment again once the first window
// exists, so that programs started from here keep their OpenGL.
bool ChooseOpenGl(bool gpu);

// Fills the fatal dialog shown when the database cannot be opened: the message, the data
// folder and the system's reason.
void ComposeDbFailure(WDialog* dialog, const QString& folder, const QString& reason);

// Shows the fatal dialog modally, in the preferred language, and returns the process exit code.
int DbFailure();

// Fills the dialog shown when another program holds the database file locked: the message
// naming the file, Retry and Close; retry is set when the learner picks Retry.
void ComposeDbInUse(WDialog* dialog, bool* retry);

// Shows that dialog modally, in the preferred language; true when the learner retries.
bool DbInUse();

// What main does before the application object exists: the thread's priority and the
// attributes Qt reads when it starts.
void Prepare();

// Everything between the application object and its destruction, in start-up order: fonts,
// the single-instance handover, style, database, settings, language, then the main window
// until the event loop ends. Returns the process exit code.
int Run(QApplication& app);

// What main does once the application object is gone: ends the process with the code without
// the libraries' static destructors. There Qt's PulseAudio plug-in disconnects from the sound
// server without holding its loop thread's lock, and libpulse now and then aborts on the race
// (or frees twice); everything of ours is closed by then. Under AddressSanitizer the leak check
// that exit would run runs first.
[[noreturn]] void Finish(int code);

} // namespace Startup
