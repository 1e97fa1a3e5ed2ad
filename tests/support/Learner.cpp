/*
 * Drives the main window through mouse clicks, as a learner would. StartUp and Language change
 * application-wide state and belong before NewWindow; the other functions look up widgets in the
 * window and click them. ClickRow and OpenCourse use QTest checks, which on failure only return
 * from the function, so a caller that must stop has to ask QTest::currentTestFailed().
 */
#include "Learner.h"

#include "app/Build.h"
#include "app/Config.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "player/Decoder.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScrollArea>
#include <QTest>
#include <QTranslator>

namespace Learner {

void StartUp()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    for (const char* face : {"fn", "fb", "ft"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/font/%1.ttf").arg(QLatin1String(face)));
    QPalette palette = QApplication::palette();
    // Some Qt styles draw disabled text with a second, offset copy in the Light colour; a
    // transparent brush hides that copy.
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(Shell::StyleSheet());
}

void Language(QTranslator* translator, bool* translated, const QString& language)
{
    // The translator from the last call is taken out first; the flag records whether one is
    // installed, so it must be kept between calls.
    if (*translated)
        QApplication::removeTranslator(translator);
    Config::Get().SetLanguage(language);
    *translated = Startup::ApplyLanguage(translator);
}

bool NewWindow(std::unique_ptr<Win>* win, QList<QByteArray>* started)
{
    // Destroys the old window before the new one is built; assigning alone would have both alive
    // for a moment.
    win->reset();
    *win = std::make_unique<Win>();
    // The new window is the context, so the connection ends with it, but the list must outlive the
    // window. A start without an item is recorded as an empty id.
    if (started)
        QObject::connect((*win)->Engine(), &Decoder::Started, win->get(), [started](WMedia* item, int, int) {
            *started << (item ? item->WContent::id : QByteArray());
        });
    if (!QTest::qWaitForWindowExposed(win->get(), 20000))
        return false;
    (*win)->activateWindow();
    return true;
}

void Click(QWidget* widget, Qt::MouseButton button)
{
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

WDialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<WDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

WContent* Row(Win& win, const QByteArray& id)
{
    SCourse* content = win.Side()->Content();
    // There may be no course content to search yet; that gives null, just like an unknown id.
    if (!content || !content->Content())
        return nullptr;
    for (WContent* row : content->Content()->findChildren<WContent*>())
        if (row->id == id)
            return row;
    return nullptr;
}

void ClickRow(Win& win, const QByteArray& id, Qt::MouseButton button)
{
    WContent* row = Row(win, id);
    QVERIFY(row);
    // A row in a collapsed segment is hidden, so the segment's head is clicked first. Rows ahead
    // of the first segment have no segment to open.
    if (row->segment && !row->segment->expanded)
        Click(row->segment->head);
    QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 10000);
    // A click goes to the row's centre, so the row is scrolled into view first.
    win.Side()->Content()->ScrollArea()->ensureWidgetVisible(row);
    Click(row, button);
}

void OpenCourse(Win& win, const QByteArray& cid)
{
    // With a course open the list is hidden, and the back button brings it up before a row can be
    // clicked.
    if (!win.Side()->Courses()->isVisible())
        Click(win.Side()->Content()->BackButton());
    QTRY_VERIFY_WITH_TIMEOUT(win.Side()->Courses()->isVisible(), 10000);
    WCourse* row = nullptr;
    for (WCourse* r : win.Side()->Courses()->findChildren<WCourse*>())
        if (r->cid == cid)
            row = r;
    QVERIFY(row);
    Click(row);
    // Waits for the content to show as well as for the opening to end, so the caller can use Row
    // and ClickRow next.
    QTRY_VERIFY_WITH_TIMEOUT(win.IsCourseOpen() && !win.IsOpening() && win.Side()->Content()->isVisible(),
                             20000);
}

} // namespace Learner
