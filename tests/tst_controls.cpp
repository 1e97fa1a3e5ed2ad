// The control bar: time formats, chapters, the seek bar's downloaded limit and painting, the
// volume icon and the rate label.
#include "app/Shell.h"
#include "course/BButton.h"
#include "course/WContent.h"
#include "player/LTime.h"
#include "player/SVGIconEngine.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The tests drive the control bar's widgets directly, with the test code standing in for the
// player engine. Item() builds a lecture, WFoot takes it through SetItem(), and SetPosition() then
// plays the part of the engine's time reports, after which the labels and the slider are read
// back. WSlider, WGain, WRate and SVGIconEngine are also tested alone. The functions ending in
// _data feed rows to the test of the same name, and one temporary database stays open for the
// whole run.
Q_DECLARE_METATYPE(QVector<Chapter>)

namespace {

// Builds a lecture with just the fields the bar shows. The caller owns it and the tests hand WFoot
// the raw pointer, so the result has to be kept in a local while the bar is in use.
std::unique_ptr<WMedia> Item(int duration, const QVector<Chapter>& chapters = {})
{
    const QJsonObject element{{QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234567")},
                              {QStringLiteral("name"), QStringLiteral("Lecture")}};
    auto item = std::make_unique<WMedia>(1, element, nullptr, nullptr, QDir(), nullptr);
    // The qualified name reaches the duration in the MediaItem base, whatever WMedia itself may
    // declare under that name.
    item->MediaItem::duration = duration;
    item->name = QStringLiteral("Lecture");
    item->chapters = chapters;
    return item;
}

// Strips the direction mark so that expectations can be written as plain text. setItem() checks
// separately that the mark stands in front of the title.
QString Shown(const QLabel* label)
{
    return label->text().remove(Shell::DirectionMark());
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private:
    TempStorage storage_;

private slots:
    // When this check fails, Qt Test runs none of the test functions, so no test works without a
    // database.
    void initTestCase() { QVERIFY(storage_.OpenDatabase()); }
    void cleanupTestCase() { storage_.CloseDatabase(); }

    // The format follows the duration of the item, not the position: 61 s reads "1:01" in an item
    // of 599 s but "01:01" in one of 600 s. The rows sit on both sides of the changes at ten
    // minutes and one hour.
    void timeFormat_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("45 s") << 45 << 7 << "m:ss"
                              << "0:07/0:45"
                              << "-0:38/0:45";
        // At the very end the remaining time is zero and still carries its minus sign.
        QTest::newRow("59 s") << 59 << 59 << "m:ss"
                              << "0:59/0:59"
                              << "-0:00/0:59";
        QTest::newRow("1 min") << 60 << 5 << "m:ss"
                               << "0:05/1:00"
                               << "-0:55/1:00";
        QTest::newRow("9 min 59 s") << 599 << 61 << "m:ss"
                                    << "1:01/9:59"
                                    << "-8:58/9:59";
        QTest::newRow("10 min") << 600 << 61 << "mm:ss"
                                << "01:01/10:00"
                                << "-08:59/10:00";
        QTest::newRow("59 min 59 s") << 3599 << 3000 << "mm:ss"
                                     << "50:00/59:59"
                                     << "-09:59/59:59";
        // 3720 - 61 = 3659 s remain, which is 1:00:59. The position is padded to the same hour
        // format even though it is below one hour.
        QTest::newRow("1 h 2 min") << 3720 << 61 << "h:mm:ss"
                                   << "0:01:01/1:02:00"
                                   << "-1:00:59/1:02:00";
    }

    void timeFormat()
    {
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QString, remaining);
        WFoot foot;
        // Before an item is set the label holds this placeholder, which none of the formats below
        // would produce for a zero time.
        QCOMPARE(foot.Time()->text(), QStringLiteral("00:00:00"));
        auto item = Item(duration);
        foot.SetItem(item.get());
        QCOMPARE(foot.Time()->Format(), format);
        foot.SetPosition(position);
        QCOMPARE(foot.Time()->text(), text);
        // A click turns the label to the remaining time and back.
        QTest::mouseClick(foot.Time(), Qt::LeftButton);
        QCOMPARE(foot.Time()->text(), remaining);
        QTest::mouseClick(foot.Time(), Qt::LeftButton);
        QCOMPARE(foot.Time()->text(), text);
    }

    void setItem()
    {
        WFoot foot;
        // The downloaded part starts out full, so the zero found below can only come from
        // SetItem() resetting it.
        foot.Slider()->SetAvailableFraction(1);
        QSignalSpy seeks(foot.Slider(), &QSlider::valueChanged);
        auto item = Item(300, {{QStringLiteral("One"), 0}});
        // A position report may come while no item is set, and the bar has to bear it.
        foot.SetPosition(0);
        foot.SetItem(item.get());
        // The slider counts in whole seconds, so its maximum equals the duration and positions
        // need no conversion.
        QCOMPARE(foot.Slider()->maximum(), 300);
        QCOMPARE(foot.Slider()->Available(), 0.0);
        QCOMPARE(Shown(foot.Title()), QStringLiteral("Lecture"));
        QVERIFY(foot.Title()->text().startsWith(Shell::DirectionMark()));
        QVERIFY(foot.ChapterLabel()->isHidden());
        // Positions from the engine move the handle without reading as a seek.
        foot.SetPosition(120);
        QCOMPARE(foot.Slider()->value(), 120);
        // QSlider normally emits valueChanged for any change of its value. A count of zero after
        // moving from 0 to 120 shows that the signal is held back both when the range is set and
        // when a position is reported.
        QCOMPARE(seeks.count(), 0);
    }

    void chapters_data()
    {
        QTest::addColumn<QVector<int>>("positions");
        QTest::addColumn<QStringList>("shown"); // "" for a hidden label
        // One row walks a single bar through all positions in turn, with one second on either side
        // of the starts at 30 and 60. The final step jumps back from 61 to 5, before the first
        // chapter, where the label has to hide again.
        QTest::newRow("before the first")
            << QVector<int>{0, 9, 10, 29, 30, 31, 59, 60, 61, 5}
            << QStringList{"", "", "Intro", "Intro", "Body", "Body", "Body", "End", "End", ""};
    }

    // The chapter label changes exactly at the second a chapter starts.
    void chapters()
    {
        QFETCH(QVector<int>, positions);
        QFETCH(QStringList, shown);
        WFoot foot;
        auto item = Item(
            90, {{QStringLiteral("Intro"), 10}, {QStringLiteral("Body"), 30}, {QStringLiteral("End"), 60}});
        foot.SetItem(item.get());
        for (int i = 0; i < positions.size(); ++i) {
            foot.SetPosition(positions[i]);
            const QString want = shown[i];
            // isHidden() gives the label's own state although the bar is not shown here;
            // isVisible() would be false throughout.
            QCOMPARE(foot.ChapterLabel()->isHidden(), want.isEmpty());
            if (!want.isEmpty())
                QCOMPARE(Shown(foot.ChapterLabel()), want);
        }
    }

    void available_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("fraction");
        QTest::newRow("half") << 100 << 50 << 0.5;
        QTest::newRow("all") << 100 << 100 << 1.0;
        QTest::newRow("none yet") << 100 << 0 << 0.0;
        // With a maximum of 0 there is nothing to divide by, and the fraction has to come out as 0
        // rather than infinity.
        QTest::newRow("no length") << 0 << 30 << 0.0;
    }

    void available()
    {
        QFETCH(int, maximum);
        QFETCH(int, seconds);
        QFETCH(double, fraction);
        WSlider slider(0, maximum, 0);
        slider.SetAvailable(seconds);
        // QCOMPARE allows doubles a tiny relative error, but an expected 0.0 is matched by exact
        // zero alone.
        QCOMPARE(slider.Available(), fraction);
    }

    // Presses past the downloaded part do nothing; drags stop at its edge. A report from the
    // engine during a drag moves the time but not the handle.
    void pressAndDrag()
    {
        WFoot foot;
        foot.resize(420, 125);
        auto item = Item(100);
        foot.SetItem(item.get());
        foot.show();
        // The slider's width is used for the pointer positions below, so the layout must have run
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&foot));
        WSlider* slider = foot.Slider();
        slider->SetAvailable(50);
        const int y = slider->height() / 2;
        // 50 of 100 seconds are downloaded, which puts the limit near the middle of the slider.
        const int edge = slider->width() / 2;
        QSignalSpy seeks(slider, &QSlider::valueChanged);

        // 40 pixels past the limit: the press must neither move the handle nor begin a drag.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(edge + 40, y));
        QCOMPARE(slider->value(), 0);
        QVERIFY(!slider->isSliderDown());
        QCOMPARE(seeks.count(), 0);

        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(edge / 2, y));
        QVERIFY(slider->isSliderDown());
        const int pressed = slider->value();
        // A quarter of the width stands for about 25 seconds. The wide range leaves room for the
        // handle and for rounding.
        QVERIFY2(pressed > 15 && pressed < 35, qPrintable(QString::number(pressed)));
        QVERIFY(seeks.count() > 0);

        foot.SetPosition(10);
        QCOMPARE(slider->value(), pressed);
        // The label follows the report of 10 s, with 100 s written as 1:40, while the handle stays
        // under the pointer.
        QCOMPARE(foot.Time()->text(), QStringLiteral("0:10/1:40"));

        // QTest's moves only warp the cursor; a drag needs the event itself.
        QMouseEvent drag(QEvent::MouseMove, QPointF(slider->width() - 2, y), Qt::NoButton, Qt::LeftButton,
                         {});
        // The pointer is now near the right end, far past the limit, so the value has to stop at
        // about 50 instead of reaching 100.
        QApplication::sendEvent(slider, &drag);
        QVERIFY2(slider->value() <= 51 && slider->value() >= 45,
                 qPrintable(QString::number(slider->value())));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
        QVERIFY(!slider->isSliderDown());
        // Once the button is up the handle follows the engine's reports again.
        foot.SetPosition(12);
        QCOMPARE(slider->value(), 12);
    }

    // Played, downloaded and track colours on the two middle rows, with a two-pixel gap at each
    // chapter start.
    void seekBarPainting()
    {
        // At 200 pixels for 100 seconds, the value 25 ends the played part near pixel 50 and the
        // downloaded 50 ends near pixel 100. The samples at 10, 80, 120 and 190 lie well inside
        // the parts, away from the handle.
        WSlider slider(0, 100, 25);
        slider.resize(200, 20);
        slider.SetAvailable(50);
        slider.SetChapters({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 75}});
        QPalette palette = slider.palette();
        palette.setColor(QPalette::Window, Qt::black);
        slider.setPalette(palette);
        // With a filled black background, a pixel the slider leaves unpainted reads as black,
        // which is how the gaps are found.
        slider.setAutoFillBackground(true);
        const QImage image = slider.grab().toImage();
        const int y = 20 / 2;
        const QColor played(QString::fromLatin1(Theme::Accent));
        QCOMPARE(image.pixelColor(10, y), played);
        QCOMPARE(image.pixelColor(10, y - 1), played);
        QCOMPARE(image.pixelColor(80, y), QColor(QStringLiteral("#CCC")));
        QCOMPARE(image.pixelColor(120, y), QColor(QStringLiteral("#555")));
        QCOMPARE(image.pixelColor(190, y), QColor(QStringLiteral("#555")));
        // Chapter "B" starts at pixel 150: pixels 149 and 150 stay unpainted, as does pixel 0.
        QCOMPARE(image.pixelColor(149, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(150, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(148, y), QColor(QStringLiteral("#555")));
        QCOMPARE(image.pixelColor(151, y), QColor(QStringLiteral("#555")));
        QCOMPARE(image.pixelColor(0, y), QColor(Qt::black));
        // Outside the two track rows nothing but the handle is drawn.
        QCOMPARE(image.pixelColor(120, y - 3), QColor(Qt::black));
    }

    void chapterTips_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("tip");
        QTest::newRow("first") << 10 << "A";
        QTest::newRow("just before B") << 147 << "A";
        QTest::newRow("at B") << 149 << "B"; // round(198 * 75 / 100) = 149
        // This is the last pixel, beyond the span of 198 used in the sum above, and it must still
        // give the last chapter.
        QTest::newRow("end") << 199 << "B";
    }

    // The tip over the seek bar names the chapter under the pointer.
    void chapterTips()
    {
        QFETCH(int, x);
        QFETCH(QString, tip);
        WSlider slider(0, 100, 0);
        slider.resize(200, 20);
        slider.SetChapters({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 75}});
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        // The event carries the point twice, in the slider's coordinates to find the chapter and
        // in global ones to place the tip.
        QHelpEvent help(QEvent::ToolTip, QPoint(x, 10), slider.mapToGlobal(QPoint(x, 10)));
        QVERIFY(QApplication::sendEvent(&slider, &help));
        QTRY_COMPARE(QToolTip::text(), tip);
        // The application has one tool tip for all widgets, so it is taken down before the next
        // row looks at it.
        QToolTip::hideText();
    }

    // The first path gets volume / 50 and the second volume / 50 - 1: at 75 that is 1.5 and 0.5.
    // Values outside 0 to 1 are written as they are, since SVG clamps opacity when drawing. So the
    // first path fades in up to 50 and the second from 50 to 100.
    void volumeIcon_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("25") << 25 << "opacity: 0.5;"
                            << "opacity: -0.5;";
        QTest::newRow("50") << 50 << "opacity: 1;"
                            << "opacity: 0;";
        QTest::newRow("75") << 75 << "opacity: 1.5;"
                            << "opacity: 0.5;";
        QTest::newRow("100") << 100 << "opacity: 2;"
                             << "opacity: 1;";
        // At 0 the first substitution yields "opacity: 0;", which the second then takes too.
        QTest::newRow("0") << 0 << "opacity: -1;"
                           << "opacity: -1;";
    }

    void volumeIcon()
    {
        QFETCH(int, volume);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The two opacity texts are the marks IconSvg() replaces, so an icon has to spell them
        // exactly like this.
        const QByteArray svg = "<svg><path style=\"opacity: 1;\"/><path style=\"opacity: 0;\"/></svg>";
        const QByteArray out = WGain::IconSvg(svg, volume);
        QCOMPARE(out, "<svg><path style=\"" + first.toLatin1() + "\"/><path style=\"" + second.toLatin1() +
                          "\"/></svg>");
    }

    // The icon engine draws the SVG text into a transparent premultiplied image.
    void iconEngine()
    {
        const QByteArray svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
            "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" style=\"fill: #FFF; opacity: 0.5;\"/></svg>";
        SVGIconEngine engine(svg);
        // The drawing of 10 units is scaled to 20 pixels, so the rectangle covers x from 0 to 9.
        // Pixel 4 lies inside it and pixel 15 outside.
        const QPixmap pixmap = engine.pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off);
        QCOMPARE(pixmap.size(), QSize(20, 20));
        const QImage image = pixmap.toImage();
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // Half of 255 is 127.5, and the margin of 2 absorbs the renderer's rounding.
        QVERIFY(std::abs(qAlpha(image.pixel(4, 10)) - 128) <= 2);
        QCOMPARE(qAlpha(image.pixel(15, 10)), 0);
        // clone() returns a new engine that belongs to the caller, so the unique_ptr has to delete
        // it.
        std::unique_ptr<QIconEngine> copy(engine.clone());
        QCOMPARE(static_cast<SVGIconEngine*>(copy.get())->Svg(), svg);
    }

    void mute_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("afterFirst");
        QTest::addColumn<int>("afterSecond");
        QTest::newRow("30") << 30 << 0 << 50;
        QTest::newRow("100") << 100 << 0 << 50;
        // Starting from 0, the first click already counts as unmuting, so the order of results is
        // reversed.
        QTest::newRow("muted") << 0 << 50 << 0;
    }

    // Unmuting always comes back at 50.
    void mute()
    {
        QFETCH(int, start);
        QFETCH(int, afterFirst);
        QFETCH(int, afterSecond);
        WGain gain;
        // With false the number is the new volume itself; change() below covers true, where it is
        // added to the current one.
        gain.Change(start, false);
        QCOMPARE(gain.Slider()->value(), start);
        gain.Button()->click();
        QCOMPARE(gain.Slider()->value(), afterFirst);
        gain.Button()->click();
        QCOMPARE(gain.Slider()->value(), afterSecond);
    }

    void change()
    {
        WGain gain;
        gain.Change(98, false);
        // 98 + 5 would be 103, and the value stops at the maximum of 100.
        gain.Change(5, true);
        QCOMPARE(gain.Slider()->value(), 100);
        WRate rate;
        // A new WRate stands at 5, which is 1.0x, so one step down gives 4. The next change of -10
        // stops at 0.
        rate.Change(-1, true);
        QCOMPARE(rate.Slider()->value(), 4);
        rate.Change(-10, true);
        QCOMPARE(rate.Slider()->value(), 0);
    }

    // Each step is a tenth, counted from 0.5x: value 10 gives 0.5 + 1.0 = 1.5x, and 35 gives 4.0x.
    void rateText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("slowest") << 0 << "0.5x";
        QTest::newRow("normal") << 5 << "1.0x";
        QTest::newRow("1.5") << 10 << "1.5x";
        QTest::newRow("fastest") << 35 << "4.0x";
    }

    void rateText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(WRate::Text(value), text);
    }

    void hover()
    {
        WGain gain;
        WRate rate;
        QCOMPARE(rate.Label()->text(), QStringLiteral("1.0x"));
        // The casts give both controls one type, which the initializer list needs. Both have to
        // open to the same width and return to their own.
        for (QWidget* control : {static_cast<QWidget*>(&gain), static_cast<QWidget*>(&rate)}) {
            const int closed = control->width();
            WSlider* slider = control == &gain ? gain.Slider() : rate.Slider();
            QVERIFY(slider->isHidden());
            QEvent enter(QEvent::Enter);
            // sendEvent() delivers at once, so the width can be read on the next line without
            // moving a real pointer.
            QApplication::sendEvent(control, &enter);
            QCOMPARE(control->width(), 170);
            QVERIFY(!slider->isHidden());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(control, &leave);
            QCOMPARE(control->width(), closed);
            QVERIFY(slider->isHidden());
        }
        QCOMPARE(gain.width(), 42);
        QCOMPARE(rate.width(), 36);
    }
};

VARNIO_TEST_MAIN(TestControls)
#include "tst_controls.moc"
