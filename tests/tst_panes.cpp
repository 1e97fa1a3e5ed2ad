// Sidebar frames: the pane header, the debounced search and the sidebar's pane switches.
#include "app/Config.h"
#include "course/BButton.h"
#include "course/SCourse.h"
#include "course/WSPane.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/SWelcome.h"
#include "player/WLoad.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Records every Search() call in order, empty texts included, so the tests can check how often the
// pane searched as well as for what.
class CountingPane : public WSPane {
public:
    void Search(const QString& text) override { searches.push_back(text); }
    QStringList searches;
};

// Adds one library row through the default database connection, so the storage must be open
// already. A failed QVERIFY here marks the test as failed but returns only from this helper, not
// from its caller.
void AddCourse(const QByteArray& lid, const QString& name)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, 0)"));
    query.addBindValue(lid);
    query.addBindValue(QByteArray(12, '\1'));
    // The name goes into the JSON as it is, so callers must pass names without quotes or
    // backslashes.
    query.addBindValue(QStringLiteral("{\"name\": \"%1\"}").arg(name));
    query.addBindValue(QStringLiteral("/nonexistent"));
    QVERIFY(query.exec());
}

} // namespace

class TestPanes : public QObject {
    Q_OBJECT

private slots:
    // Opened once for all tests. The rows they add are shared, which is why the sidebar tests
    // clear the table themselves.
    void initTestCase() { QVERIFY(storage_.OpenDatabase()); }

    void button_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style");
        // A height of 0 means as high as wide, so 30 and 0 give 30 by 30. A padding of 0 leaves
        // the style sheet empty.
        QTest::newRow("square") << 30 << 0 << 0 << QSize(30, 30) << QString();
        QTest::newRow("wide, padded")
            << 40 << 20 << 3 << QSize(40, 20) << QStringLiteral("QPushButton {padding-bottom: 3}");
    }
    void button()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padding);
        QFETCH(QSize, size);
        QFETCH(QString, style);
        BButton button(QStringLiteral("close"), QStringLiteral("tip"), 18, width, height, padding);
        QCOMPARE(button.size(), size);
        QCOMPARE(button.styleSheet(), style);
        // Tab reaches it; a click leaves the focus where it was.
        QCOMPARE(button.focusPolicy(), Qt::TabFocus);
        QCOMPARE(button.accessibleName(), QStringLiteral("tip"));
    }

    // Also feeds sideDirection(), which reads only the ltr column and ignores the icon.
    void header_data()
    {
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QString>("icon");
        QTest::newRow("left to right") << true << QStringLiteral("a1l");
        QTest::newRow("right to left") << false << QStringLiteral("a1r");
    }
    void header()
    {
        QFETCH(bool, ltr);
        QFETCH(QString, icon);
        // Has to be set before the pane is built, because the back button's icon is checked
        // straight after construction. Config::Get() is shared, so the test puts the value back at
        // the end.
        Config::Get().ltr = ltr;
        CountingPane pane;
        QCOMPARE(pane.BackButton()->IconName(), icon);
        QVERIFY(pane.isHidden());
        QCOMPARE(pane.findChild<QFrame*>(QStringLiteral("SHead")) != nullptr, true);
        // The search field is switched to right-to-left by a posted key, whatever the language.
        QTRY_COMPARE(pane.SearchField()->layoutDirection(), Qt::RightToLeft);
        QVERIFY(pane.SearchBar()->isHidden());
        QVERIFY(pane.Spinner()->isHidden());
        Config::Get().ltr = true;
    }

    // Typing hides the results behind the spinner and starts a timer; the search runs once, when
    // typing has paused long enough.
    void debounce()
    {
        CountingPane pane;
        pane.show();
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        QVERIFY(!pane.SearchBar()->isHidden());
        QVERIFY(pane.TitleRow()->isHidden());

        // Three keys in mixed case: the pane must search once, not three times, and for the
        // lower-case "abc".
        QTest::keyClicks(pane.SearchField(), QStringLiteral("AbC"));
        // Started after the last key, so it measures slightly less than the pane's real delay. The
        // lower bound of 1400 ms leaves room for that.
        QElapsedTimer sinceLast;
        sinceLast.start();
        QVERIFY(pane.ScrollArea()->isHidden());
        QVERIFY(!pane.Spinner()->isHidden());
        QVERIFY(pane.searches.isEmpty());

        // Returns as soon as the search arrives; the 10 seconds are only a limit for slow
        // machines.
        QTRY_COMPARE_WITH_TIMEOUT(pane.searches.size(), 1, 10000);
        // Timers may fire a little early, never much; the point is that typing did not search.
        QVERIFY2(sinceLast.elapsed() >= 1400, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(pane.searches.first(), QStringLiteral("abc"));
        QVERIFY(!pane.ScrollArea()->isHidden());
        QVERIFY(pane.Spinner()->isHidden());
        // Nothing is left to search later.
        QVERIFY(!pane.Timer().isActive());
        QCOMPARE(pane.searches.size(), 1);
    }

    // QLineEdit::setText() emits textChanged but not textEdited. Text set by code must not start
    // the timer or hide the results.
    void programmaticTextDoesNotSearch()
    {
        CountingPane pane;
        pane.show();
        pane.SearchField()->setText(QStringLiteral("x"));
        QVERIFY(!pane.Timer().isActive());
        QVERIFY(!pane.ScrollArea()->isHidden());
    }

    // Closing searches for the empty text at once but lets the pending timer run on. When it
    // fires, the field is already empty, so a second empty search follows and "xy" is never
    // searched for.
    void closeWhilePending()
    {
        CountingPane pane;
        pane.show();
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        QTest::keyClicks(pane.SearchField(), QStringLiteral("xy"));
        QTest::mouseClick(pane.CloseButton(), Qt::LeftButton);
        // A list holding one empty string, not an empty list: one search has happened.
        QCOMPARE(pane.searches, QStringList{QString()});
        QVERIFY(pane.SearchField()->text().isEmpty());
        QVERIFY(pane.SearchBar()->isHidden());
        QVERIFY(!pane.TitleRow()->isHidden());
        QVERIFY(pane.ScrollArea()->isHidden()); // still behind the spinner until the timer fires
        QTRY_VERIFY_WITH_TIMEOUT(!pane.ScrollArea()->isHidden(), 10000);
        QCOMPARE(pane.searches, (QStringList{QString(), QString()}));
    }

    // Unlike the close button, ResetSearch() clears the field and brings back the title without
    // searching.
    void resetSearch()
    {
        CountingPane pane;
        pane.show();
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        pane.SearchField()->setText(QStringLiteral("abc"));
        pane.ResetSearch();
        QVERIFY(pane.searches.isEmpty());
        QVERIFY(pane.SearchField()->text().isEmpty());
        QVERIFY(pane.SearchBar()->isHidden());
        QVERIFY(!pane.TitleRow()->isHidden());
    }

    void sideEmptyLibrary()
    {
        // A QSqlQuery built from a statement runs it at once on the default connection. The table
        // must be empty before the sidebar is built, since that is when it first chooses between
        // the courses and the welcome pane.
        QSqlQuery(QStringLiteral("DELETE FROM courses"));
        WSide side(nullptr);
        QCOMPARE(side.objectName(), QStringLiteral("side"));
        QCOMPARE(side.width(), 350);
        // The sidebar itself is never shown here, so isVisible() would be false for both panes;
        // isHidden() still tells which one was chosen.
        QVERIFY(side.Courses()->isHidden());
        QVERIFY(!side.Welcome()->isHidden());

        AddCourse(QByteArray(12, '\2'), QStringLiteral("One"));
        // The new row counts only now: ShowCourses() looks at the library again and switches away
        // from the welcome pane.
        side.ShowCourses();
        QVERIFY(!side.Courses()->isHidden());
        QVERIFY(side.Welcome()->isHidden());
        QSqlQuery(QStringLiteral("DELETE FROM courses"));
    }

    void sideDirection_data() { header_data(); }
    void sideDirection()
    {
        QFETCH(bool, ltr);
        // Set before the sidebar is built, which takes its layout direction from it.
        Config::Get().ltr = ltr;
        WSide side(nullptr);
        QCOMPARE(side.layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
        Config::Get().ltr = true;
    }

    void sideSwitches()
    {
        // With one course in the table the sidebar starts on the courses pane, the starting point
        // of the walk below.
        AddCourse(QByteArray(12, '\3'), QStringLiteral("One"));
        WSide side(nullptr);
        side.Init();
        side.show();
        // Lists all the panes that are not hidden. Comparing the result with a list of one name
        // checks that this pane is shown and that the other four are hidden.
        const auto visible = [&] {
            QStringList names;
            if (!side.Courses()->isHidden())
                names << QStringLiteral("courses");
            if (!side.Welcome()->isHidden())
                names << QStringLiteral("welcome");
            if (!side.Content()->isHidden())
                names << QStringLiteral("content");
            if (!side.Downloads()->isHidden())
                names << QStringLiteral("downloads");
            if (!side.Settings()->isHidden())
                names << QStringLiteral("settings");
            return names;
        };
        QCOMPARE(visible(), QStringList{QStringLiteral("courses")});
        QTest::mouseClick(side.Courses()->DownloadsButton(), Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("downloads")});
        QTest::mouseClick(side.Downloads()->BackButton(), Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("courses")});
        QTest::mouseClick(side.Courses()->SettingsButton(), Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("settings")});
        QTest::mouseClick(side.Settings()->BackButton(), Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("courses")});
        // The title must come from the "name" value of the course object, here "C". The empty
        // lessons and state are enough to open the pane.
        side.ShowCourse(QDir(storage_.Root()), QJsonObject{{QStringLiteral("name"), QStringLiteral("C")}},
                        QJsonArray(), QJsonObject());
        QCOMPARE(visible(), QStringList{QStringLiteral("content")});
        QCOMPARE(side.Content()->Title()->text(), QStringLiteral("C"));
        side.ShowCourses();
        QCOMPARE(visible(), QStringList{QStringLiteral("courses")});
        // Back from a course, the list must be usable again, not just shown.
        QVERIFY(side.Courses()->isEnabled());

        // With the last course gone, the same call must lead to the welcome pane, and the settings
        // must be reachable from there too.
        QSqlQuery(QStringLiteral("DELETE FROM courses"));
        side.ShowCourses();
        QCOMPARE(visible(), QStringList{QStringLiteral("welcome")});
        QTest::mouseClick(side.Welcome()->SettingsButton(), Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("settings")});
    }

private:
    // A member rather than a local, so the database outlives every test that queries it.
    TempStorage storage_;
};

VARNIO_TEST_MAIN(TestPanes)
#include "tst_panes.moc"
