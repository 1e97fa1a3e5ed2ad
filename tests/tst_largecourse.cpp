// A course document of 50,000 items, served by the stand-in server and stored in the library,
// opened on the real window: the window keeps answering while it lists, only the rows the
// learner opens are made, and a row of the last segment opens with a click.
// ctest: timeout=600
// ctest: platform=xcb
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/Learner.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XInput.h"

#include "app/Config.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/MText.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "player/WMain.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <memory>

namespace {

constexpr int Items = 50000;
constexpr int Segments = 50;

QString Hex(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

// In segments of equal size (or none): videos and text pages, each with a line of
// description; the last item is a text page.
QJsonArray Document(int segments)
{
    QJsonArray data;
    int id = 1;
    const int per = Items / std::max(1, segments);
    for (int s = 0; s < std::max(1, segments); ++s) {
        if (segments > 0)
            data.append(QJsonObject{{QStringLiteral("_id"), Hex(id++)},
                                    {QStringLiteral("type"), QStringLiteral("seg")},
                                    {QStringLiteral("name"), QStringLiteral("Week %1").arg(s + 1)},
                                    {QStringLiteral("stat"), 1}});
        for (int i = 0; i < per; ++i) {
            const int n = s * per + i;
            const bool text = n % 10 == 9;
            QJsonObject item{
                {QStringLiteral("_id"), Hex(id++)},
                {QStringLiteral("type"), text ? QStringLiteral("txt") : QStringLiteral("vid")},
                {QStringLiteral("name"), QStringLiteral("Lesson %1 on topic %2").arg(n + 1).arg(n % 97)},
                {QStringLiteral("desc"), QStringLiteral("What lesson %1 covers, in a line.").arg(n + 1)},
                {QStringLiteral("stat"), 1}};
            if (text) {
                item.insert(QStringLiteral("text"), QStringLiteral("<p>Notes of lesson %1.</p>").arg(n + 1));
            } else {
                item.insert(QStringLiteral("time"), 600000 + n);
                item.insert(QStringLiteral("size"), QJsonArray{50000000 + n, 0});
                item.insert(QStringLiteral("cdn"), QJsonArray{1, 0});
            }
            data.append(item);
        }
    }
    return data;
}

// What the pane lists at its top: segment heads and loose rows.
int Listed(Win& win)
{
    SCourse* content = win.Side()->Content();
    return content && content->Content()
               ? content->Content()->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly).size()
               : 0;
}

int RowWidgets(Win& win)
{
    SCourse* content = win.Side()->Content();
    return content && content->Content() ? content->Content()->findChildren<WContent*>().size() : 0;
}

} // namespace

class TestLargeCourse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        Config::Get().pratea = true;
        Config::Get().ltr = true;
    }

    void opensWithoutFreezing_data()
    {
        QTest::addColumn<int>("segments");
        QTest::newRow("50 segments") << Segments;
        QTest::newRow("no segments") << 0;
    }
    // The learner opens the course; the window keeps answering; they open the last segment
    // with a click (or, without segments, search for the last row) and click its last row.
    void opensWithoutFreezing()
    {
        QFETCH(int, segments);
        auto fx = std::make_unique<DevServerFixture>();
        QVERIFY(fx->Ok());
        DevServer::Course course = DevServer::SampleCourse();
        course.data = Document(segments);
        fx->Server().AddCourse(course);
        CourseRows::Add(course.lid, course.cid, course.info, &course.data, course.sync);
        std::unique_ptr<Win> win;
        QVERIFY(Learner::NewWindow(&win));

        // The longest time the GUI thread left a 10-ms timer waiting while the course opened.
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        win->Course(course.lid, course.cid, false);
        // The old listing held the window for a minute; a loaded machine is given far less.
        const bool opened = QTest::qWaitFor(
            [&] {
                return (clock.elapsed() > 20000) || (!win->IsOpening() && win->Side()->isEnabled() &&
                                                     win->Side()->Content()->isVisible() && Listed(*win) > 0);
            },
            60000);
        QVERIFY(opened);
        QCoreApplication::processEvents();
        tick.stop();
        qDebug() << "opened in" << clock.elapsed() << "ms, longest pause" << longest << "ms";
        QVERIFY2(clock.elapsed() < 20000, "the course did not list within 20 s");
        QVERIFY2(longest < 2000, qPrintable(QStringLiteral("the window froze for %1 ms").arg(longest)));
        // Rows wait for their segment: a tenth of the items at most are made.
        QVERIFY2(RowWidgets(*win) <= Items / 10, qPrintable(QString::number(RowWidgets(*win))));

        SCourse* pane = win->Side()->Content();
        QScrollArea* area = pane->ScrollArea();
        const QString lastName = QStringLiteral("lesson %1 on topic %2").arg(Items).arg((Items - 1) % 97);
        WContent* row = nullptr;
        WSegment* lastSegment = nullptr;
        if (segments > 0) {
            const auto heads =
                pane->Content()->findChildren<WSegment*>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(heads.size(), Segments);
            lastSegment = heads.last();
            // A search finds a row not made yet: only the segment holding it opens, and closes
            // again with the search.
            const QString why = XInput::Unavailable();
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY(XInput::Click(pane->SearchButton()));
            QTRY_VERIFY(pane->SearchField()->hasFocus());
            XInput::Type(QStringLiteral("Lesson %1 ").arg(Items - 5));
            QTRY_VERIFY_WITH_TIMEOUT(lastSegment->expanded && lastSegment->container->isVisible(), 20000);
            QVERIFY(!heads.first()->expanded && heads.first()->isHidden());
            QVERIFY(RowWidgets(*win) <= Items / 10 + Items / Segments);
            QVERIFY(XInput::Click(pane->CloseButton()));
            QTRY_VERIFY(pane->TitleRow()->isVisible() && !lastSegment->expanded);
            QTRY_VERIFY((area->ensureWidgetVisible(lastSegment->head),
                         !lastSegment->head->visibleRegion().isEmpty()));
            QVERIFY(XInput::Click(lastSegment->head));
            QTRY_VERIFY(lastSegment->expanded && lastSegment->container->isVisible());
            const auto rows =
                lastSegment->container->findChildren<WContent*>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(rows.size(), Items / Segments);
            row = rows.last();
        } else {
            // Found with the search field, as the learner types it.
            const QString why = XInput::Unavailable();
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY(XInput::Click(pane->SearchButton()));
            QTRY_VERIFY(pane->SearchField()->hasFocus());
            last = clock.elapsed();
            longest = 0;
            tick.start();
            XInput::Type(QStringLiteral("Lesson %1 ").arg(Items));
            QTRY_VERIFY_WITH_TIMEOUT((row = [&]() -> WContent* {
                                         for (WContent* r : pane->Content()->findChildren<WContent*>(
                                                  QString(), Qt::FindDirectChildrenOnly))
                                             if (r->searchName == lastName && !r->isHidden())
                                                 return r;
                                         return nullptr;
                                     }()),
                                     60000);
            tick.stop();
            qDebug() << "found, longest pause" << longest << "ms";
            QVERIFY2(longest < 2000, qPrintable(QStringLiteral("the window froze for %1 ms").arg(longest)));
        }
        QCOMPARE(row->searchName, lastName);
        QTRY_VERIFY(row->isVisible() && row->nameLabel && row->nameLabel->isVisible());
        // Scrolled to once the opened segment has been laid out.
        QTRY_VERIFY((area->ensureWidgetVisible(row), !row->visibleRegion().isEmpty()));
        QVERIFY(XInput::Click(row));
        QTRY_VERIFY_WITH_TIMEOUT(win->Main()->Text()->isVisible(), 10000);
        QCOMPARE(win->CurrentItem(), row);
        QVERIFY(
            win->Main()->Text()->toPlainText().contains(QStringLiteral("Notes of lesson %1.").arg(Items)));
        // Shown as the open item.
        QVERIFY(!row->styleSheet().isEmpty());
        if (lastSegment) {
            QVERIFY(lastSegment->holdsCurrent);
            QVERIFY(RowWidgets(*win) <= Items / 10 + Items / Segments);
        }

        Dialogs::CloseAll();
        win.reset();
        fx.reset();
    }

private:
    TempStorage storage_;
};

VARNIO_TEST_MAIN(TestLargeCourse)
#include "tst_largecourse.moc"
