// The main area: placing the video, the two construction stages, idle hiding of the bars, the
// choice of video view; the head bar and the spinner.
#include "app/Config.h"
#include "course/BButton.h"
#include "course/MExam.h"
#include "course/MLoad.h"
#include "course/WContent.h"
#include "player/MImage.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLoad.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<WMedia> Item(bool audio = false)
{
    const QJsonObject element{{QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234567")},
                              {QStringLiteral("name"), QStringLiteral("Lecture")}};
    auto item = std::make_unique<WMedia>(1, element, nullptr, nullptr, QDir(), nullptr);
    item->MediaItem::duration = 300;
    item->audio = audio;
    return item;
}

} // namespace

class TestMainArea : public QObject {
    Q_OBJECT

private:
    TempStorage storage_;

private slots:
    void initTestCase() { QVERIFY(storage_.OpenDatabase()); }
    void cleanupTestCase() { storage_.CloseDatabase(); }
    void init()
    {
        Config::Get().vgpu = false;
        Config::Get().vquality = 1;
    }

    void place_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("letter-box") << QSize(1000, 1000) << QSize(1920, 1080) << QRect(0, 218, 1000, 563);
        QTest::newRow("pillar-box") << QSize(2000, 600) << QSize(1920, 1080) << QRect(466, 0, 1067, 600);
        QTest::newRow("exact") << QSize(1280, 720) << QSize(1920, 1080) << QRect(0, 0, 1280, 720);
        QTest::newRow("no video size") << QSize(800, 600) << QSize(0, 0) << QRect(0, 0, 800, 600);
        QTest::newRow("no area") << QSize(0, 0) << QSize(1920, 1080) << QRect(0, 0, 0, 0);
    }

    void place()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, video);
        QFETCH(QRect, placed);
        QCOMPARE(WMain::Place(area, video), placed);
    }

    // The same through the widget: the view follows every resize of the area.
    void placeView()
    {
        WMain main;
        main.Init();
        main.SetCourse(QString(), QDir());
        main.show(); // a hidden widget gets its resize events only when shown
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto item = Item();
        main.Started(item.get(), 1920, 1080);
        main.resize(1000, 1000);
        QVERIFY(main.VideoWidget());
        QCOMPARE(main.VideoWidget()->geometry(), QRect(0, 218, 1000, 563));
        main.resize(2000, 600);
        QCOMPARE(main.VideoWidget()->geometry(), QRect(466, 0, 1067, 600));
        QCOMPARE(main.Foot()->geometry(), QRect(0, 600 - 125, 2000, 125));
        // In the strip under the pages, which end above it.
        QCOMPARE(main.SideButton()->pos(), QPoint(2000 - 48, 600 - 41));
        QCOMPARE(main.Exam()->geometry().bottom(), 600 - 48 - 1);
        QCOMPARE(main.Image()->geometry(), QRect(0, 0, 2000, 600));
        // An item without a picture size hides the view and divides by nothing.
        main.Started(item.get(), 0, 0);
        QVERIFY(main.VideoWidget()->isHidden());
        main.resize(900, 500);
    }

    void beforeInit()
    {
        WMain main;
        QCOMPARE(main.objectName(), QStringLiteral("main"));
        QCOMPARE(main.minimumSize(), QSize(250, 197));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(800, 600);
        QCOMPARE(main.Logo()->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(main.Head()->width(), 800);
        QVERIFY(!main.Foot());
        QVERIFY(!main.Video());
        main.Activity(false); // ignored until the second stage
        main.Activity(true);
    }

    void idleTicks()
    {
        WMain main;
        main.resize(800, 600);
        main.Init();
        main.SetCourse(QString(), QDir());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto item = Item();
        main.Started(item.get(), 1280, 720);
        QVERIFY(!main.Foot()->isHidden());
        QVERIFY(!main.Head()->isHidden());

        main.Activity(false);
        main.Activity(false);
        QVERIFY(!main.Foot()->isHidden());
        QVERIFY(!main.Head()->isHidden());
        main.Activity(false); // the third tick hides both bars
        QVERIFY(main.Foot()->isHidden());
        QVERIFY(main.Head()->isHidden());
        QCOMPARE(main.cursor().shape(), Qt::ArrowCursor); // not full screen
        main.Activity(false);
        QVERIFY(main.Head()->isHidden());

        main.Activity(true);
        QVERIFY(!main.Foot()->isHidden());
        QVERIFY(!main.Head()->isHidden());

        main.showFullScreen();
        QTRY_VERIFY(main.isFullScreen());
        for (int i = 0; i < 3; ++i)
            main.Activity(false);
        QVERIFY(main.Foot()->isHidden());
        QCOMPARE(main.cursor().shape(), Qt::BlankCursor);
        main.Activity(true);
        QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!main.Foot()->isHidden());
        QVERIFY(!main.Head()->isHidden());

        // Without an item on screen activity brings back the head bar only.
        main.HideAll();
        for (int i = 0; i < 3; ++i)
            main.Activity(false);
        main.Activity(true);
        QVERIFY(main.Foot()->isHidden());
        QVERIFY(!main.Head()->isHidden());
    }

    // HideAll hides the view but the view keeps its frame; Started shows it again.
    void states()
    {
        WMain main;
        main.resize(800, 600);
        main.Init();
        main.SetCourse(QString(), QDir());
        auto item = Item();
        main.Loading(0, QString());
        QVERIFY(main.Logo()->isHidden());
        QVERIFY(!main.LoadOverlay()->IsHidden());
        main.Started(item.get(), 1280, 720);
        QVERIFY(main.LoadOverlay()->IsHidden());
        QVERIFY(!main.VideoWidget()->isHidden());
        main.Loading(0.5, QString());
        main.Paint(nullptr); // the first frame takes the loading overlay away
        QVERIFY(main.LoadOverlay()->IsHidden());

        main.ShowImage();
        QVERIFY(main.VideoWidget()->isHidden());
        QVERIFY(main.Foot()->isHidden());
        main.Idle();
        QVERIFY(!main.Logo()->isHidden());
        main.ShowText(nullptr);
        QVERIFY(!main.SideButton()->isHidden());
        main.HideAll();
        QVERIFY(main.SideButton()->isHidden());

        // An audio item shows its picture instead of the video view.
        auto audio = Item(true);
        main.Started(audio.get(), 0, 0);
        QVERIFY(main.VideoWidget()->isHidden());
        QVERIFY(!main.Foot()->isHidden());
    }

    // The view is rebuilt only when the rendering settings changed since it was made.
    void rebuild()
    {
        WMain main;
        main.resize(640, 360);
        main.Init();
        QVERIFY(!main.Video());
        main.SetCourse(QString(), QDir());
        QPointer<QWidget> raster = main.VideoWidget();
        QVERIFY(qobject_cast<MVideoC*>(raster));
        main.SetCourse(QString(), QDir());
        QCOMPARE(main.VideoWidget(), raster.data());

        Config::Get().vgpu = true;
        main.SetCourse(QString(), QDir());
#ifdef Q_OS_WIN
        if (!MVideoG::Available()) {
            // Asked for where no context can be made, the area keeps a raster view.
            QVERIFY(qobject_cast<MVideoC*>(main.VideoWidget()));
            QSKIP("Qt's offscreen platform makes no OpenGL context on Windows: the OpenGL view's part");
        }
#endif
        QPointer<MVideoG> gl = qobject_cast<MVideoG*>(main.VideoWidget());
        QVERIFY(gl);
        QVERIFY(!raster);
        Config::Get().vquality = 3;
        main.SetCourse(QString(), QDir());
        QVERIFY(!gl);
        QVERIFY(qobject_cast<MVideoG*>(main.VideoWidget()));

        // A context that cannot run the shaders makes the area fall back to the raster view,
        // placed and shown for the video on screen.
        auto item = Item();
        main.Started(item.get(), 1920, 1080);
        emit qobject_cast<MVideoG*>(main.VideoWidget())->Unusable();
        QTRY_VERIFY(qobject_cast<MVideoC*>(main.VideoWidget()));
        QCOMPARE(main.VideoWidget()->geometry(), QRect(0, 0, 640, 360));
        QVERIFY(!main.VideoWidget()->isHidden());
        main.SetCourse(QString(), QDir()); // same settings: stays raster
        QVERIFY(qobject_cast<MVideoC*>(main.VideoWidget()));
    }

    void head_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("norm");
        QTest::addColumn<bool>("max");
        QTest::addColumn<bool>("full");
        QTest::newRow("normal") << false << false << false << true << true;
        QTest::newRow("maximized") << true << false << true << false << true;
        QTest::newRow("full screen") << false << true << true << true << false;
        QTest::newRow("both") << true << true << true << false << false;
    }

    void head()
    {
        QFETCH(bool, maximized);
        QFETCH(bool, fullScreen);
        QFETCH(bool, norm);
        QFETCH(bool, max);
        QFETCH(bool, full);
        WHead head;
        QCOMPARE(head.objectName(), QStringLiteral("HEAD"));
        QCOMPARE(head.height(), 70);
        QVERIFY(head.Norm()->isHidden());
        head.SetWindowState(maximized, fullScreen);
        QCOMPARE(!head.Norm()->isHidden(), norm);
        QCOMPARE(!head.Max()->isHidden(), max);
        QCOMPARE(!head.Full()->isHidden(), full);
        QVERIFY(!head.Pin()->isHidden() && !head.Min()->isHidden() && !head.Close()->isHidden());
        QCOMPARE(head.Close()->toolTip(), QStringLiteral("Exit"));
    }

    void spinner()
    {
        QWidget parent;
        WLoad load(&parent, 80, 9, 14, QColor(QStringLiteral("#0c2c96")), QColor(Qt::black));
        QCOMPARE(load.size(), QSize(91, 91));
        QVERIFY(load.isHidden());
        QCOMPARE(load.Label(), QString());

        load.SetProgress(0.5);
        QVERIFY(!load.isHidden());
        QVERIFY(load.Turning());
        QCOMPARE(load.Label(), QStringLiteral("50%"));
        // The percentage is drawn in white in the middle of the black square.
        const QImage image = load.grab().toImage();
        bool white = false;
        for (int y = 35; y < 56 && !white; ++y) {
            for (int x = 25; x < 66 && !white; ++x)
                white = qGray(image.pixel(x, y)) > 200;
        }
        QVERIFY(white);

        load.SetProgress(1.0);
        QVERIFY(load.isHidden());
        QVERIFY(!load.Turning());
        load.SetProgress(0);
        QVERIFY(load.Turning());
        QCOMPARE(load.Label(), QString());
    }

    // The arc breathes between 45 and 315 degrees and its two halves meet without a jump.
    void arc_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("span");
        QTest::newRow("begin") << 0.0 << 0 << 0 << -720;
        QTest::newRow("middle") << 1.0 << 1000 << -500 - 3600 << -5040;
        QTest::newRow("end") << 2.0 << 2000 << -1000 - 11520 << -720;
    }

    void arc()
    {
        QFETCH(double, value);
        QFETCH(int, time);
        QFETCH(int, start);
        QFETCH(int, span);
        QCOMPARE(WLoad::StartAngle(value, time), start);
        QCOMPARE(WLoad::SpanAngle(value), span);
    }
};

VARNIO_TEST_MAIN(TestMainArea)
#include "tst_mainarea.moc"
