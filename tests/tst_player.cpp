// Playing items in the real window one after another, across windows, as a learner does: rows
// clicked, the play key, the window closed with its own button; what is heard on the test's
// own null sink and what the position shows.
// ctest: platform=xcb
// ctest: timeout=600
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/Learner.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/MError.h"
#include "course/WContent.h"
#include "player/Decoder.h"
#include "player/Player.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WSlider.h"

#include <QTest>

#include <memory>

using Learner::Click;

class TestPlayer : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;

    void NewWindow()
    {
        QVERIFY(Learner::NewWindow(&win_));
        Learner::OpenCourse(*win_, e_.course.cid);
    }

    int Position() { return win_->Main()->Foot()->Slider()->value(); }

    // The item is the window's, its position has moved on by two seconds and nothing failed.
    bool Advances(const QByteArray& id)
    {
        if (!win_->CurrentItem() || win_->CurrentItem()->id != id)
            return false;
        const int from = Position();
        return QTest::qWaitFor([&] { return Position() >= from + 2 || win_->Main()->Error()->isVisible(); },
                               30000) &&
               !win_->Main()->Error()->isVisible();
    }

    void PlayVideo()
    {
        Learner::ClickRow(*win_, e_.video);
        QVERIFY(Advances(e_.video));
        sink_.Take();
        QVERIFY2(sink_.WaitForSound(1.0), "the video's sound never reached the sink");
    }

    // Closes the window with the head bar's close button, as a learner ends the program.
    void CloseWindow()
    {
        win_->Main()->Activity(true);
        Click(win_->Main()->Head()->Close());
        QTRY_VERIFY_WITH_TIMEOUT(!win_->isVisible(), 10000);
        win_.reset();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void audioAfterVideo_data();
    void audioAfterVideo();
};

void TestPlayer::initTestCase()
{
    VARNIO_SKIP_WITHOUT_SINK();
    QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
    QVERIFY2(sink_.Ok(), qPrintable(sink_.Error()));
    Learner::StartUp();
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    sink_.Choose();
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    QString error;
    QVERIFY2(E2eCourse::Install(fx_->Server(), &e_, &error), qPrintable(error));
    CourseRows::Add(e_.course.lid, e_.course.cid, e_.course.info, &e_.course.data, e_.course.sync);
    sink_.Start();
}

void TestPlayer::cleanupTestCase()
{
    win_.reset();
    fx_.reset();
}

void TestPlayer::audioAfterVideo_data()
{
    QTest::addColumn<bool>("earlierWindow"); // a window played the video and was closed before
    QTest::addColumn<bool>("paused");        // the video is paused before the audio row's click
    QTest::newRow("first window, video playing") << false << false;
    QTest::newRow("first window, video paused") << false << true;
    QTest::newRow("after a closed window, video playing") << true << false;
    QTest::newRow("after a closed window, video paused") << true << true;
}

// A lecture clicked while a video plays or stands paused starts at once and is heard, whatever
// windows came before.
void TestPlayer::audioAfterVideo()
{
    QFETCH(bool, earlierWindow);
    QFETCH(bool, paused);
    if (earlierWindow) {
        NewWindow();
        PlayVideo();
        CloseWindow();
    }
    NewWindow();
    PlayVideo();
    if (paused) {
        QTest::keyClick(win_.get(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!win_->Engine()->Presenter()->playing, 10000);
        QVERIFY2(sink_.FallsQuiet(), "the paused video is still heard");
    }

    // Where the lecture starts, as the engine reports it to the window. Positions of the video
    // still queued when the row is clicked come before the engine's -1 that opens the lecture.
    int first = -1;
    bool opened = false;
    QObject hear;
    connect(
        win_->Engine(), &Decoder::Playing, &hear,
        [&first, &opened](int seconds) {
            if (seconds == -1)
                opened = true;
            else if (opened && first < 0 && seconds >= 0)
                first = seconds;
        },
        Qt::QueuedConnection);
    sink_.Take();
    Learner::ClickRow(*win_, e_.audio);
    // The video may play on for a while after the click; only once the lecture's first
    // position has come is every later one the lecture's.
    QTRY_VERIFY2_WITH_TIMEOUT(first >= 0, "the lecture never reported a position", 30000);
    QVERIFY2(first <= 1, qPrintable(QStringLiteral("the lecture started at %1 s").arg(first)));
    QVERIFY2(Advances(e_.audio), qPrintable(QStringLiteral("the lecture stands at %1 s").arg(Position())));
    QVERIFY2(sink_.WaitForSound(1.0), "the lecture is not heard");
    QVERIFY(win_->Engine()->Presenter()->playing);
    CloseWindow();
}

VARNIO_TEST_MAIN(TestPlayer)
#include "tst_player.moc"
