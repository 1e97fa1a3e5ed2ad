// The course content pane: rows, numbering, segments, the current row, search and the media menu.
// ctest: platform=xcb
#include "app/Config.h"
#include "app/Shell.h"
#include "course/BButton.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSPane.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "support/Menus.h"
#include "support/Screens.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pads to 24 lower-case hex digits, so HexId(10) is 23 zeros and an "a". The media tests name
// their files after these ids, and badIdHasNoFile shows that an id of another form gets no file at
// all.
QString HexId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

// The type, name and _id arguments win over the same keys in extra, which is a copy the caller
// doesn't see change. A test that needs a malformed _id therefore has to insert it into the
// returned object.
QJsonObject Element(const QString& type, const QString& name, int n, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("type"), type);
    extra.insert(QStringLiteral("name"), name);
    extra.insert(QStringLiteral("_id"), HexId(n));
    // A default, set when the key is absent rather than when its value is false, so a test can
    // pass stat 0 and keep it.
    if (!extra.contains(QStringLiteral("stat")))
        extra.insert(QStringLiteral("stat"), 1);
    // Media get a cdn list unless the test brings one. An empty array counts as brought, which is
    // how numbering() builds a video that gets no row.
    if ((type == QLatin1String("vid") || type == QLatin1String("aud")) &&
        !extra.contains(QStringLiteral("cdn")))
        extra.insert(QStringLiteral("cdn"), QJsonArray{1, 0});
    return extra;
}

// Looks one level down and no further. Rows inside a segment's container are thus not counted as
// children of the pane, and the tests can tell loose rows from rows in a segment.
template <typename T> QList<T*> Direct(QWidget* parent)
{
    return parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// Rows in display order, across segments.
QList<WContent*> Rows(SCourse& pane)
{
    QList<WContent*> rows;
    // Segments and rows are both reached through WSearch, so one pass keeps their mutual order,
    // which two separate lookups by type would lose.
    const auto children = Direct<WSearch>(pane.Content());
    for (WSearch* child : children) {
        // A segment adds the rows of its container in its own place. Visibility plays no part, so
        // rows of collapsed segments and rows hidden by a search are listed too.
        if (auto* segment = qobject_cast<WSegment*>(child)) {
            rows += Direct<WContent>(segment->container);
        } else if (auto* row = qobject_cast<WContent*>(child)) {
            rows += row;
        }
    }
    return rows;
}

// Compares with searchName, which holds the name in lower case: "Loose One" is found as "loose
// one". The first match wins, and the result is null when no row has the name; tests that use it
// directly rely on a name from their own data.
WContent* RowNamed(SCourse& pane, const QString& lowerName)
{
    const auto rows = Rows(pane);
    for (WContent* row : rows) {
        if (row->searchName == lowerName)
            return row;
    }
    return nullptr;
}

// Texts of the popup menu that opens during run(), closed at once; empty when none opened.
QStringList PopupEntries(const std::function<void()>& run)
{
    QStringList entries;
    bool seen = false;
    // Queued before run() because a menu opened with exec() blocks in its own event loop. The
    // timer fires inside that loop, reads the entries and closes the menu, which lets run()
    // return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            const auto actions = menu->actions();
            for (QAction* action : actions)
                entries << action->text();
            menu->close();
        }
    });
    run();
    // If run() opened no blocking menu, the timer is still pending. It has to fire here, while the
    // locals it captures by reference exist.
    QCoreApplication::processEvents();
    // A marker entry stands for "no popup", so that case can't be confused with a menu that opened
    // without entries.
    if (!seen)
        entries << QStringLiteral("<none>");
    return entries;
}

// A course of a loose row and a segment of two rows, on the display; its segment.
WSegment* SearchCourse(SCourse& pane, const QDir& folder)
{
    const QJsonArray data{
        Element(QStringLiteral("txt"), QStringLiteral("Loose One"), 1),
        Element(QStringLiteral("seg"), QStringLiteral("Alpha Part"), 2,
                {{QStringLiteral("desc"), QStringLiteral("intro words")}}),
        Element(QStringLiteral("vid"), QStringLiteral("First Video"), 3),
        Element(QStringLiteral("txt"), QStringLiteral("Second Text"), 4,
                {{QStringLiteral("desc"), QStringLiteral("<b>Bold</b>")}}),
    };
    pane.Load(folder, {}, data, {});
    pane.resize(350, 500);
    pane.show();
    pane.activateWindow();
    if (!QTest::qWaitForWindowActive(&pane))
        return nullptr;
    return Direct<WSegment>(pane.Content()).value(0);
}

// A click on the search button (once: the field stays open), the text typed into the field, and
// the wait until the search ran.
void SearchAsLearner(WSPane& pane, const QString& text)
{
    const QString why = XInput::Unavailable();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    if (!pane.SearchField()->isVisible()) {
        QVERIFY(XInput::Click(pane.SearchButton()));
        // Keystrokes go to the widget with the focus, so typing before the field has it would lose
        // the first letters.
        QTRY_VERIFY(pane.SearchField()->hasFocus());
    }
    // Clears what an earlier search left in the field; otherwise a second search in the same test
    // would add to the old text and the comparison below would never hold.
    XInput::Keys(QStringLiteral("ctrl+a BackSpace"));
    XInput::Type(text);
    // Waiting for the whole text comes before the look at the timer. An idle timer could otherwise
    // just mean that the keystrokes haven't arrived yet.
    QTRY_COMPARE(pane.SearchField()->text(), text);
    // The search is taken as done when its timer is idle and the scroll area is on show. The limit
    // is ten seconds instead of the five that QTRY_VERIFY allows.
    QTRY_VERIFY_WITH_TIMEOUT(!pane.Timer().isActive() && pane.ScrollArea()->isVisible(), 10000);
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// table for the slot of the same name. Each test builds its own pane or media row; what they share
// is the storage, the folder and the global Config, so a changed Config value has to be put back
// within the test.
class TestContent : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, and a failure here stops them all. The ltr setting holds for the
    // whole run: numbering() and description() expect the left-to-right mark U+200E in names and
    // row descriptions.
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        QVERIFY(folder_.isValid());
        Config::Get().ltr = true;
    }

    // Being numbered and being shown are separate matters. Hidden, True and NoCdn get neither a
    // row nor a number, so V follows Loose as 2. The pdf element gets no row but uses up number 3,
    // so A is 4. E is 5 and D is 6, as segments take no number and don't restart the count.
    void numbering()
    {
        const QJsonArray data{
            Element(QStringLiteral("txt"), QStringLiteral("Loose"), 1),
            Element(QStringLiteral("seg"), QStringLiteral("S1"), 2),
            Element(QStringLiteral("vid"), QStringLiteral("Hidden"), 3, {{QStringLiteral("stat"), 0}}),
            Element(QStringLiteral("vid"), QStringLiteral("True"), 4, {{QStringLiteral("stat"), true}}),
            Element(QStringLiteral("vid"), QStringLiteral("NoCdn"), 5,
                    {{QStringLiteral("cdn"), QJsonArray()}}),
            Element(QStringLiteral("vid"), QStringLiteral("V"), 6),
            Element(QStringLiteral("pdf"), QStringLiteral("Unknown"), 7),
            Element(QStringLiteral("aud"), QStringLiteral("A"), 8),
            Element(QStringLiteral("seg"), QStringLiteral("Gone"), 9, {{QStringLiteral("stat"), 0}}),
            Element(QStringLiteral("exm"), QStringLiteral("E"), 10),
            Element(QStringLiteral("seg"), QStringLiteral("S2"), 11),
            Element(QStringLiteral("dls"), QStringLiteral("D"), 12),
        };
        SCourse pane;
        pane.Load(QDir(folder_.path()), {{QStringLiteral("name"), QStringLiteral("Course")}}, data, {});
        QVERIFY(!pane.isHidden());
        QCOMPARE(pane.Title()->text(), QStringLiteral("Course"));

        const auto rows = Rows(pane);
        const auto top = Direct<WSearch>(pane.Content());
        QCOMPARE(top.size(), 3); // the loose row and two segments
        QVERIFY(qobject_cast<WText*>(top[0]));
        auto* s1 = qobject_cast<WSegment*>(top[1]);
        auto* s2 = qobject_cast<WSegment*>(top[2]);
        QVERIFY(s1 && s2);
        QCOMPARE(Direct<WContent>(s1->container).size(), 3); // the skipped segment joined S1
        QCOMPARE(rows.size(), 5);
        // A loose row has a null segment, while a row in a segment points back to it.
        QCOMPARE(rows[0]->segment, nullptr);
        QCOMPARE(rows[1]->segment, s1);
        QVERIFY(qobject_cast<WMedia*>(rows[2])->audio);
        // Segments start collapsed after Load, with the container hidden to match the expanded
        // flag.
        QVERIFY(s1->container->isHidden());
        QVERIFY(!s1->expanded);
        // Rows of a collapsed segment are listed without their labels; opening it makes them.
        QVERIFY(rows[0]->nameLabel);
        QVERIFY(!rows[1]->nameLabel);

        pane.resize(350, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Opening both segments creates the labels of their rows. The row pointers collected
        // earlier are used on, so this also relies on the rows being kept rather than rebuilt.
        QTest::mouseClick(s1->head, Qt::LeftButton);
        QTest::mouseClick(s2->head, Qt::LeftButton);
        QStringList names;
        for (WContent* row : rows) {
            QVERIFY(row->nameLabel);
            // Layout happens in later events, so the label's visibility and width are polled
            // rather than read once.
            QTRY_VERIFY(row->nameLabel->isVisible() && row->nameLabel->width() > 0);
            names << row->nameLabel->text().mid(1); // after the direction mark
        }
        QCOMPARE(names,
                 (QStringList{QStringLiteral("1. Loose"), QStringLiteral("2. V"), QStringLiteral("4. A"),
                              QStringLiteral("5. E"), QStringLiteral("6. D")}));
        QCOMPARE(rows.first()->nameLabel->text().at(0), QChar(0x200E));
        // Every row has its height once its segment opened: none lies over the next.
        for (int i = 2; i < rows.size(); ++i)
            QVERIFY(rows[i]->mapTo(&pane, QPoint()).y() >=
                    rows[i - 1]->mapTo(&pane, QPoint()).y() + rows[i - 1]->nameLabel->height());
    }

    // The unit depends on the type: media give milliseconds, texts minutes, and exams minutes
    // inside a nested exam object. 65999 ms is 65 whole seconds with the rest dropped, hence 1:05.
    // The hour part appears from an hour on: 1800000 ms is 30:00, but 90 minutes are 1:30:00.
    void timeLabel_data()
    {
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QString>("time");
        QTest::newRow("media ms") << Element(QStringLiteral("vid"), QStringLiteral("v"), 1,
                                             {{QStringLiteral("time"), 65999}})
                                  << QStringLiteral("1:05");
        QTest::newRow("media half hour")
            << Element(QStringLiteral("aud"), QStringLiteral("v"), 1, {{QStringLiteral("time"), 1800000}})
            << QStringLiteral("30:00");
        QTest::newRow("text minutes")
            << Element(QStringLiteral("txt"), QStringLiteral("t"), 1, {{QStringLiteral("time"), 5}})
            << QStringLiteral("5:00");
        QTest::newRow("exam 90 minutes")
            << Element(QStringLiteral("exm"), QStringLiteral("e"), 1,
                       {{QStringLiteral("exam"), QJsonObject{{QStringLiteral("time"), 90}}}})
            << QStringLiteral("1:30:00");
        QTest::newRow("no time") << Element(QStringLiteral("txt"), QStringLiteral("t"), 1) << QString();
        QTest::newRow("seconds only")
            << Element(QStringLiteral("vid"), QStringLiteral("v"), 1, {{QStringLiteral("time"), 5000}})
            << QStringLiteral("0:05");
    }
    void timeLabel()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QString, time);
        SCourse pane;
        pane.Load(QDir(folder_.path()), {}, QJsonArray{element}, {});
        const auto rows = Rows(pane);
        QCOMPARE(rows.size(), 1);
        // An empty expected time means that no label object exists, not a label with empty text.
        if (time.isEmpty()) {
            QVERIFY(!rows[0]->timeLabel);
        } else {
            QVERIFY(rows[0]->timeLabel);
            QCOMPARE(rows[0]->timeLabel->text(), time);
            QCOMPARE(rows[0]->timeLabel->objectName(), QStringLiteral("time"));
        }
    }

    void description_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("label");
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("white space") << QStringLiteral(" \n\t ") << false;
        // Markup without any visible text counts as no description, just like white space.
        QTest::newRow("empty tags") << QStringLiteral("<p> </p><div><br/></div>") << false;
        QTest::newRow("text") << QStringLiteral("<b>Read</b> this") << true;
    }
    void description()
    {
        QFETCH(QString, desc);
        QFETCH(bool, label);
        // The segment and the row get the same description, so any difference checked below comes
        // from how each of them treats it.
        const QJsonObject seg =
            Element(QStringLiteral("seg"), QStringLiteral("S"), 1, {{QStringLiteral("desc"), desc}});
        const QJsonObject row =
            Element(QStringLiteral("txt"), QStringLiteral("T"), 2, {{QStringLiteral("desc"), desc}});
        SCourse pane;
        pane.Load(QDir(folder_.path()), {}, QJsonArray{seg, row}, {});
        auto* segment = Direct<WSegment>(pane.Content()).value(0);
        QVERIFY(segment);
        WContent* content = Rows(pane).value(0);
        // A segment makes its description label during Load, before it is ever opened.
        QCOMPARE(segment->descLabel != nullptr, label);
        // A row's description is made when it first becomes current.
        QVERIFY(!content->descLabel);
        content->SetCurrent(true);
        QCOMPARE(content->descLabel != nullptr, label);
        if (label) {
            QVERIFY(!content->descLabel->isHidden());
            // Losing the current state hides the label but keeps it, so the pointer stays usable
            // in the checks that follow.
            content->SetCurrent(false);
            QVERIFY(content->descLabel->isHidden());
            // The row puts the direction mark right before the description; the segment's label
            // has none, even with the same ltr setting.
            QVERIFY(content->descLabel->text().contains(QChar(0x200E) + desc));
            QVERIFY(!segment->descLabel->text().contains(QChar(0x200E)));
            QVERIFY(content->descLabel->text().startsWith(QStringLiteral("<style>a {color: #FF0}")));
        }
    }

    // A segment can be shown for two reasons. A hit in its own name or description shows it closed
    // and lists no rows; a hit in one of its rows shows it opened, with the matching rows alone.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alpha"); // segment "Alpha Part", desc "intro words", shown
        QTest::addColumn<bool>("open");  // and opened while the search lasts
        QTest::addColumn<QStringList>("rows");
        const QStringList all{QStringLiteral("loose one"), QStringLiteral("first video"),
                              QStringLiteral("second text")};
        QTest::newRow("segment description only") << "intro" << true << false << QStringList{};
        QTest::newRow("segment name in capitals") << "Alpha" << true << false << QStringList{};
        QTest::newRow("segment name, other capitals") << "ALPHA part" << true << false << QStringList{};
        QTest::newRow("row name") << "video" << true << true << QStringList{QStringLiteral("first video")};
        // The description is searched as raw markup, so the bold tag itself is a hit in "Second
        // Text".
        QTest::newRow("row description markup")
            << "<b>" << true << true << QStringList{QStringLiteral("second text")};
        // Neither the segment nor its rows contain "loose", so the whole segment disappears.
        QTest::newRow("loose row") << "loose" << false << false << QStringList{QStringLiteral("loose one")};
    }
    // The learner opens the search, types, and sees the hits: a segment holding one opens while
    // the search lasts; closing the search closes it again and shows every row.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, alpha);
        QFETCH(bool, open);
        QFETCH(QStringList, rows);
        SCourse pane;
        auto* segment = SearchCourse(pane, QDir(folder_.path()));
        QVERIFY(segment);
        QVERIFY(!segment->expanded);
        SearchAsLearner(pane, text);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(segment->isVisible(), alpha);
        QCOMPARE(segment->expanded, open);
        QStringList shown;
        for (WContent* row : Rows(pane)) {
            // isVisible() also takes the parents into account. A row in a collapsed segment is
            // left out here even if it isn't hidden itself, which is why the segment-only searches
            // expect an empty list.
            if (row->isVisible())
                shown << row->searchName;
        }
        QCOMPARE(shown, rows);

        QVERIFY(XInput::Click(pane.CloseButton()));
        // The click arrives as an event of its own, so the title row's return is awaited before
        // the rest is checked at once.
        QTRY_VERIFY(pane.TitleRow()->isVisible());
        QVERIFY(segment->isVisible());
        QVERIFY(!segment->expanded);
        QVERIFY(!segment->container->isVisible());
        // isHidden() asks about the row's own state. The segment is collapsed again by now, so
        // isVisible() would be false for its rows even though the search no longer hides them.
        for (WContent* row : Rows(pane))
            QVERIFY(!row->isHidden());
    }

    // A segment the learner had open stays open after the search; one that holds the open item
    // stays open whatever the search finds.
    void searchKeepsOpenSegments()
    {
        SCourse pane;
        auto* segment = SearchCourse(pane, QDir(folder_.path()));
        QVERIFY(segment);
        // Opened before the search, so this state has to outlast both a search with a hit in the
        // segment ("video") and one without ("loose").
        segment->SetExpanded(true);
        SearchAsLearner(pane, QStringLiteral("video"));
        if (QTest::currentTestFailed())
            return;
        SearchAsLearner(pane, QStringLiteral("loose"));
        QVERIFY(segment->expanded);
        QVERIFY(XInput::Click(pane.CloseButton()));
        QTRY_VERIFY(pane.TitleRow()->isVisible());
        QVERIFY(segment->expanded);

        // Second case: the segment starts closed and is opened by the search for "video". Once its
        // row becomes current, the next search, which finds nothing in it, must not close it
        // again.
        segment->SetExpanded(false);
        SearchAsLearner(pane, QStringLiteral("video"));
        QVERIFY(segment->expanded);
        RowNamed(pane, QStringLiteral("first video"))->SetCurrent(true);
        SearchAsLearner(pane, QStringLiteral("loose"));
        QVERIFY(segment->expanded);
    }

    // A picture for the documentation, made only when VARNIO_SCREENS names a folder: a search
    // with its hits open.
    void screens()
    {
        const QString folder = Screens::Folder();
        if (folder.isEmpty())
            QSKIP("VARNIO_SCREENS is not set");
        // The look and the language are held in named objects so that they last until the picture
        // is saved at the end; unnamed temporaries would be gone after their own statement.
        const Screens::Look look;
        const Screens::Language language(QStringLiteral("English"));
        // The data is made for the search "heading": two rows of chapter 1 and one of chapter 2
        // match, so both open, and chapter 3 has no hit and is hidden.
        const QJsonArray data{
            Element(QStringLiteral("seg"), QStringLiteral("Chapter 1: Basics"), 1),
            Element(QStringLiteral("vid"), QStringLiteral("Welcome"), 2, {{QStringLiteral("time"), 95000}}),
            Element(QStringLiteral("vid"), QStringLiteral("Paragraphs and headings"), 3,
                    {{QStringLiteral("time"), 421000}}),
            Element(QStringLiteral("txt"), QStringLiteral("Notes on headings"), 4),
            Element(QStringLiteral("seg"), QStringLiteral("Chapter 2: Further"), 5),
            Element(QStringLiteral("vid"), QStringLiteral("Lists"), 6, {{QStringLiteral("time"), 302000}}),
            Element(QStringLiteral("aud"), QStringLiteral("Headings read aloud"), 7,
                    {{QStringLiteral("time"), 188000}}),
            Element(QStringLiteral("exm"), QStringLiteral("Chapter 2 exam"), 8),
            Element(QStringLiteral("seg"), QStringLiteral("Chapter 3: Tables"), 9),
            Element(QStringLiteral("vid"), QStringLiteral("Rows and cells"), 10,
                    {{QStringLiteral("time"), 377000}}),
        };
        // In the sidebar, as the window shows it.
        WSide side(nullptr);
        side.Init();
        side.resize(350, 560);
        side.ShowCourse(QDir(folder_.path()),
                        {{QStringLiteral("name"), QStringLiteral("HTML for Beginners")}}, data, {});
        side.show();
        side.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&side));
        SCourse& pane = *side.Content();
        SearchAsLearner(pane, QStringLiteral("heading"));
        if (QTest::currentTestFailed())
            return;
        const auto segments = Direct<WSegment>(pane.Content());
        QVERIFY(segments.value(0)->expanded && segments.value(1)->expanded);
        QVERIFY(segments.value(2)->isHidden());
        // save() reports failure by its return value, so a folder that can't be written to fails
        // the test.
        QVERIFY(side.grab().save(folder + QStringLiteral("/content-search-en.png")));
    }

    // Covers a course of loose rows alone. Search() is called directly and its effect checked at
    // once, without typing or the timer. The pane is never shown, so the checks use isHidden();
    // isVisible() would be false for both rows.
    void searchWithoutSegments()
    {
        const QJsonArray data{Element(QStringLiteral("txt"), QStringLiteral("Apple"), 1),
                              Element(QStringLiteral("txt"), QStringLiteral("Pear"), 2)};
        SCourse pane;
        pane.Load(QDir(folder_.path()), {}, data, {});
        pane.Search(QStringLiteral("pea"));
        QVERIFY(RowNamed(pane, QStringLiteral("apple"))->isHidden());
        QVERIFY(!RowNamed(pane, QStringLiteral("pear"))->isHidden());
    }

    void collapsing()
    {
        const QJsonArray data{
            Element(QStringLiteral("seg"), QStringLiteral("A"), 1),
            Element(QStringLiteral("txt"), QStringLiteral("a1"), 2,
                    {{QStringLiteral("desc"), QStringLiteral("d")}}),
            Element(QStringLiteral("seg"), QStringLiteral("B"), 3),
            Element(QStringLiteral("txt"), QStringLiteral("b1"), 4),
        };
        SCourse pane;
        pane.Load(QDir(folder_.path()), {}, data, {});
        pane.show();
        const auto segments = Direct<WSegment>(pane.Content());
        WSegment* a = segments[0];
        WSegment* b = segments[1];
        WContent* a1 = RowNamed(pane, QStringLiteral("a1"));
        WContent* b1 = RowNamed(pane, QStringLiteral("b1"));

        QTest::mouseClick(a->head, Qt::LeftButton);
        QVERIFY(a->expanded);
        QVERIFY(!a->container->isHidden());
        // A right click offers the segment's downloads and leaves it as it was.
        QCOMPARE(Menus::Entries([&] { QTest::mouseClick(a->head, Qt::RightButton); }),
                 QStringList{QStringLiteral("Download Segment")});
        // Still open, so the right button doesn't toggle the segment as the left one does.
        QVERIFY(a->expanded);
        QTest::mouseClick(a->head, Qt::LeftButton);
        QVERIFY(!a->expanded);
        QVERIFY(a->container->isHidden());
        QTest::mouseClick(a->head->nameLabel, Qt::LeftButton); // a click on the title reaches the head
        QVERIFY(a->expanded);
        // Collapsed again, so that making a1 current below has to open the segment by itself.
        QTest::mouseClick(a->head, Qt::LeftButton);

        // Making a row current opens its segment and locks it: holdsCurrent is set, collapsible is
        // cleared and the head is dimmed to 0.3.
        a1->SetCurrent(true);
        QVERIFY(a->expanded && a->holdsCurrent && !a->head->collapsible);
        QVERIFY(!a->container->isHidden());
        QCOMPARE(a->head->opacity->opacity(), 0.3);
        QVERIFY(a1->styleSheet().startsWith(QStringLiteral("WContent {background: #b35c00}")));
        QVERIFY(!a1->descLabel->isHidden());
        QTest::mouseClick(a->head, Qt::LeftButton);
        QVERIFY(a->expanded); // the open item's segment cannot be collapsed

        // The old row is released before the new one is made current. Nothing is clicked in
        // between, so the unlocked head of A and the opened segment B both result from these two
        // calls.
        a1->SetCurrent(false);
        b1->SetCurrent(true);
        QVERIFY(a1->styleSheet().isEmpty());
        QVERIFY(a1->descLabel->isHidden());
        QVERIFY(a->head->collapsible && !a->holdsCurrent);
        // The unlocked head has an opacity of 0.999, not 1, and is compared with a tolerance
        // because it is a floating-point value.
        QVERIFY(qAbs(a->head->opacity->opacity() - 0.999) < 1e-9);
        QVERIFY(b->expanded);
        // One click closes A, which shows that it stayed open when its row stopped being current
        // and merely became collapsible again.
        QTest::mouseClick(a->head, Qt::LeftButton);
        QVERIFY(!a->expanded);
    }

    // The normal file has a size of 200 and the low one that of lowSize. 300 bytes on disk for 200
    // is complete, so there is only something to remove; 10 bytes is partial, which allows both
    // adding and removing; no file allows adding alone.
    void menuPlan_data()
    {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<int>("lowSize");
        QTest::addColumn<int>("normalOnDisk"); // -1: no file
        QTest::addColumn<int>("lowOnDisk");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("remove");
        QTest::newRow("missing") << false << 50 << -1 << -1 << false << true << false;
        QTest::newRow("complete") << false << 50 << 300 << -1 << false << false << true;
        QTest::newRow("partial") << false << 50 << 10 << -1 << false << true << true;
        // A low size of 0 means there is no low variant, so the plan falls back to the normal file
        // in spite of vlow.
        QTest::newRow("vlow, no low variant") << true << 0 << 300 << -1 << false << false << true;
        // The choice of variant comes first and the disk is looked at for that variant alone: the
        // complete normal file doesn't count, so the L file can be added and there is nothing to
        // remove.
        QTest::newRow("vlow uses L even with a normal file")
            << true << 50 << 300 << -1 << true << true << false;
        QTest::newRow("vlow, low complete") << true << 50 << -1 << 60 << true << false << true;
    }
    void menuPlan()
    {
        QFETCH(bool, vlow);
        QFETCH(int, lowSize);
        QFETCH(int, normalOnDisk);
        QFETCH(int, lowOnDisk);
        QTemporaryDir dir;
        const QString id = HexId(0xabc);
        // Writes a file of the given length, where -1 leaves the file out altogether. Only the
        // length matters to these cases, so the content is filler.
        const auto put = [&](const QString& name, int bytes) {
            if (bytes < 0)
                return;
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        };
        put(id + QStringLiteral(".kelo"), normalOnDisk);
        put(id + QStringLiteral("L.kelo"), lowOnDisk);
        // Config is global, so vlow is set before the media object is made and covers both its
        // construction and Plan().
        Config::Get().vlow = vlow;
        const QJsonObject element = Element(QStringLiteral("vid"), QStringLiteral("V"), 0xabc,
                                            {{QStringLiteral("size"), QJsonArray{200, lowSize}}});
        WMedia media(1, element, nullptr, nullptr, QDir(dir.path()), nullptr);
        const WMedia::MenuPlan plan = media.Plan();
        // Reset before the first comparison, because a failing QCOMPARE or QTEST returns at once
        // and would leave vlow set for later tests.
        Config::Get().vlow = false;
        QTEST(plan.low, "low");
        QCOMPARE(plan.file,
                 dir.filePath(id + (plan.low ? QStringLiteral("L.kelo") : QStringLiteral(".kelo"))));
        QTEST(plan.add, "add");
        QTEST(plan.remove, "remove");
    }

    // The same rules as in menuPlan(), seen through the real menu: with a size of 200, 500 bytes
    // on disk is complete and 5 is partial.
    void rightClickMenu_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("onDisk"); // -1: no file
        QTest::addColumn<QStringList>("entries");
        const QString good = HexId(0xdef);
        QTest::newRow("missing") << good << -1 << QStringList{QStringLiteral("Add to Download List")};
        QTest::newRow("complete") << good << 500 << QStringList{QStringLiteral("Delete File")};
        QTest::newRow("partial") << good << 5
                                 << QStringList{QStringLiteral("Add to Download List"),
                                                QStringLiteral("Delete File")};
        // Replacing the first three characters keeps the length at 24, so the id is refused for
        // its characters and not for its length. No menu opens at all.
        QTest::newRow("bad id") << QStringLiteral("../") + good.mid(3) << -1
                                << QStringList{QStringLiteral("<none>")};
    }
    void rightClickMenu()
    {
        QFETCH(QString, id);
        QFETCH(int, onDisk);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        if (onDisk >= 0) {
            QFile file(dir.filePath(id + QStringLiteral(".kelo")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(onDisk, 'x'));
        }
        QJsonObject element = Element(QStringLiteral("vid"), QStringLiteral("V"), 0,
                                      {{QStringLiteral("size"), QJsonArray{200, 0}}});
        // Inserted after Element() has run, which would otherwise overwrite the id with one of its
        // own.
        element.insert(QStringLiteral("_id"), id);
        SCourse pane;
        pane.Load(QDir(dir.path()), {}, QJsonArray{element}, {});
        pane.show();
        WContent* row = Rows(pane).value(0);
        QVERIFY(row);
        QCOMPARE(PopupEntries([&] { QTest::mouseClick(row, Qt::RightButton); }), entries);
        // The same menu must open from the name label, which covers part of the row and gets the
        // click first.
        QCOMPARE(PopupEntries([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); }), entries);
        QCOMPARE(PopupEntries([&] { QTest::mouseClick(row, Qt::MiddleButton); }),
                 QStringList{QStringLiteral("<none>")});
    }

    void badIdHasNoFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("path") << QStringLiteral("../../../../etc/passwd0000");
        QTest::newRow("short") << QStringLiteral("abc");
        // 24 characters as required, with the last one alone not a hex digit.
        QTest::newRow("not hex") << QStringLiteral("0123456789abcdef0123456z");
        // The empty string is a signal to the test to store _id as a JSON number instead of a
        // string.
        QTest::newRow("number") << QString();
    }
    void badIdHasNoFile()
    {
        QFETCH(QString, id);
        QJsonObject element = Element(QStringLiteral("vid"), QStringLiteral("V"), 1,
                                      {{QStringLiteral("size"), QJsonArray{200, 0}}});
        if (id.isEmpty())
            element.insert(QStringLiteral("_id"), 12345);
        else
            element.insert(QStringLiteral("_id"), id);
        WMedia media(1, element, nullptr, nullptr, QDir(folder_.path()), nullptr);
        const WMedia::MenuPlan plan = media.Plan();
        // Without a usable id there is no path, and then adding is off too, unlike a good id whose
        // file doesn't exist yet.
        QVERIFY(plan.file.isEmpty());
        QVERIFY(!plan.add);
        QVERIFY(!plan.remove);
    }

    // Image sources below /img/ are redirected to the data folder inside the course folder:
    // /img/a.png becomes data/a.png under folder_, with the rest of the markup unchanged.
    void textBody()
    {
        const QJsonArray data{Element(QStringLiteral("txt"), QStringLiteral("T"), 1,
                                      {{QStringLiteral("text"), QStringLiteral("<img src='/img/a.png'>")}})};
        SCourse pane;
        pane.Load(QDir(folder_.path()), {}, data, {});
        auto* text = qobject_cast<WText*>(Rows(pane).value(0));
        QVERIFY(text);
        QCOMPARE(text->body, QStringLiteral("<img src='") +
                                 QDir(folder_.path()).filePath(QStringLiteral("data")) +
                                 QStringLiteral("/a.png'>"));
    }

    void largeCourse()
    {
        QJsonArray data;
        for (int i = 0; i < 5000; ++i) {
            // Every 50th element is a segment, starting with the first, so there are 100 segments,
            // 4900 rows and no loose row.
            if (i % 50 == 0)
                data.append(Element(QStringLiteral("seg"), QStringLiteral("Segment %1").arg(i), i));
            else
                data.append(Element(i % 3 ? QStringLiteral("vid") : QStringLiteral("txt"),
                                    QStringLiteral("Item %1").arg(i), i,
                                    {{QStringLiteral("time"), 61000},
                                     {QStringLiteral("desc"), QStringLiteral("<p>About %1</p>").arg(i)}}));
        }
        SCourse pane;
        QElapsedTimer timer;
        timer.start();
        pane.Load(QDir(folder_.path()), {}, data, {});
        pane.show();
        QCoreApplication::processEvents();
        // The times are printed for information and have no limit, so a slow machine doesn't fail
        // the test.
        qDebug() << "5000 elements listed in" << timer.elapsed() << "ms";
        QCOMPARE(Rows(pane).size(), 4900);
        QCOMPARE(Direct<WSegment>(pane.Content()).size(), 100);
        timer.restart();
        pane.Search(QStringLiteral("item 4999"));
        qDebug() << "searched in" << timer.elapsed() << "ms";
        // The last element, 4999, is a row because 4999 leaves 49 when divided by 50. Finding it
        // means the search got through to the end of the course.
        QVERIFY(!RowNamed(pane, QStringLiteral("item 4999"))->isHidden());
    }

    void reloadDefersDeletion()
    {
        SCourse pane;
        pane.Load(QDir(folder_.path()), {},
                  QJsonArray{Element(QStringLiteral("txt"), QStringLiteral("T"), 1)}, {});
        // QPointer turns null when the row is destroyed, so it can tell a row waiting for deletion
        // from one already deleted. A plain pointer would dangle.
        QPointer<WContent> old = Rows(pane).value(0);
        pane.Load(QDir(folder_.path()), {}, QJsonArray(), {});
        QVERIFY(old); // a row on the call stack must survive the reload
        // The wait runs the event loop, which carries out the pending deletion. Load must
        // therefore let go of old rows later, but not keep them for good.
        QTRY_VERIFY(!old);
    }

private:
    TempStorage storage_;
    // Serves as the course folder for most tests and is deleted with this object. Tests that write
    // media files use a QTemporaryDir of their own, so no such file can affect another test.
    QTemporaryDir folder_;
};

VARNIO_TEST_MAIN(TestContent)
#include "tst_content.moc"
