// Captions carried in the media, through the real window on the X display: a learner adds a
// course whose videos carry text subtitles (mov_text in MP4, SubRip and ASS in Matroska, WebVTT),
// turns captions on with the key, sees each caption while its stretch plays (also after seeks
// and at double rate), switches streams from the button's menu, and finds the choice again after
// a restart. With VARNIO_SCREENS set, a caption over the video is saved in English and Farsi.
// ctest: platform=xcb
// ctest: timeout=900
// ctest: labels=slow;e2e
#include "support/BuiltProgram.h"
#include "support/DevServerFixture.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/Screens.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/MError.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCourse.h"
#include "player/CacheFile.h"
#include "player/Captions.h"
#include "player/Decoder.h"
#include "player/MCaption.h"
#include "player/Subtitles.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "tools/devserver/DevServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>

namespace {

void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

QString StoredCcap()
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    query.addBindValue(QStringLiteral("ccap"));
    return query.exec() && query.next() ? QString::fromUtf8(query.value(0).toByteArray()) : QString();
}

// Light text on a dark box: the caption's grab holds near-white and near-black pixels.
bool DrawnOnScreen(Win* win, MCaption* caption)
{
    const QImage image = win->grab(QRect(caption->mapTo(win, QPoint(0, 0)), caption->size())).toImage();
    int white = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() > 230)
                ++white;
            else if (c.lightness() < 60)
                ++dark;
        }
    return white > 20 && dark > 100;
}

WDialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<WDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    TempStorage storage_;
    QTranslator translator_;
    bool translated_ = false;
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course course_;
    QByteArray mp4_, mkv_, vtt_, plain_;
    std::unique_ptr<Win> win_;
    QList<QByteArray> started_;

    void Language(const QString& language) { Learner::Language(&translator_, &translated_, language); }

    void NewWindow() { QVERIFY(Learner::NewWindow(&win_, &started_)); }

    MCaption* Caption() { return win_->Main()->Caption(); }
    BButton* CcButton() { return win_->Main()->Foot()->CaptionButton(); }
    int Position() { return win_->Main()->Foot()->Slider()->value(); }
    // What the learner reads under the picture: nothing while the caption is hidden.
    QString Shown() { return Caption()->isVisible() ? Caption()->Text() : QString(); }

    WContent* Row(const QByteArray& id)
    {
        SCourse* content = win_->Side()->Content();
        if (!content)
            return nullptr;
        for (WContent* row : content->Content()->findChildren<WContent*>())
            if (row->id == id && row->isVisible())
                return row;
        return nullptr;
    }

    void Play(const QByteArray& id)
    {
        QTRY_VERIFY_WITH_TIMEOUT(Row(id), 10000);
        started_.clear();
        Click(Row(id));
        QTRY_VERIFY_WITH_TIMEOUT(
            started_.contains(id) && win_->CurrentItem() && win_->CurrentItem()->id == id, 30000);
        QVERIFY(!win_->Main()->Error()->isVisible());
        win_->activateWindow();
    }

    void OpenCourse()
    {
        QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Courses()->isVisible(), 10000);
        for (WCourse* row : win_->Side()->Courses()->findChildren<WCourse*>())
            if (row->cid == course_.cid)
                Click(row);
        QTRY_VERIFY_WITH_TIMEOUT(
            win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    }

    // Watches one run of the item from where it is until its end and checks that every cue came
    // up in order, each while the position lay in its stretch, and nothing else showed.
    void Follow(bool persian)
    {
        const QList<TestMedia::Cue> cues = TestMedia::Cues();
        int next = 0;
        QString wrong;
        bool drawn = true;
        const bool done = QTest::qWaitFor(
            [&] {
                const QString text = Shown();
                if (text.isEmpty())
                    return next == cues.size() && Position() >= 11;
                const int at = Position() * 1000;
                for (int i = 0; i < cues.size(); ++i) {
                    if (text != (persian ? cues[i].persian : cues[i].text))
                        continue;
                    // The reported position runs up to a second ahead of what is heard.
                    if (at < cues[i].start - 2000 || at > cues[i].end + 1500)
                        wrong = QStringLiteral("%1 at %2 ms").arg(text).arg(at);
                    if (i == next) {
                        drawn = drawn && DrawnOnScreen(win_.get(), Caption());
                        ++next;
                    }
                    return false;
                }
                wrong = QStringLiteral("unknown caption %1").arg(text);
                return false;
            },
            40000);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(done, qPrintable(QStringLiteral("saw %1 of %2 captions").arg(next).arg(cues.size())));
        QVERIFY(drawn);
    }

    void TurnOn()
    {
        QTRY_VERIFY_WITH_TIMEOUT(CcButton()->isVisibleTo(win_->Main()->Foot()), 10000);
        if (CcButton()->IconName() == QLatin1String("cc"))
            QTest::keyClick(win_.get(), Qt::Key_C);
        QCOMPARE(CcButton()->IconName(), QStringLiteral("cc_on"));
    }

    // Picks an entry of the CC button's menu by its text, once the menu is up.
    bool MenuChoice(const QString& entry)
    {
        win_->Main()->Activity(true);
        // A right click on the button's window, taken in as the display's events are (the
        // press makes the context menu event); not through the shared X display, where
        // other tests' windows may lie over the button.
        QWidget* top = CcButton()->window();
        QWindow* handle = top->windowHandle();
        if (!handle)
            return false;
        const QPoint at = CcButton()->mapTo(top, CcButton()->rect().center());
        return Menus::Choose([&] { QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, at); }, entry);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void plainText_data();
    void plainText();
    void followsTheSound_data();
    void followsTheSound();
    void afterSeeks();
    void atDoubleRate();
    void buttonMenuAndSetting();
    void openGlView();
    void screens();
};

void TestCaptions::initTestCase()
{
    VARNIO_SKIP_WITHOUT_SINK();
    QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
    QVERIFY2(sink_.Ok(), qPrintable(sink_.Error()));
    Learner::StartUp();
    QVERIFY(storage_.OpenDatabase());
    Language(QStringLiteral("English"));
    sink_.Choose();

    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    DevServer& server = fx_->Server();
    course_.lid = DevServer::RandomId();
    course_.cid = DevServer::RandomId();
    course_.access = DevServer::RandomAccess();
    course_.code = QStringLiteral("CAP-") + QString::fromLatin1(course_.cid.toHex()).left(8).toUpper();
    course_.info = QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(course_.cid.toHex())},
                               {QStringLiteral("name"), QStringLiteral("Captioned course")}};
    const struct {
        QByteArray* id;
        TestMedia::Kind kind;
        const char* name;
    } items[] = {{&mp4_, TestMedia::CaptionMp4, "MP4 with timed text"},
                 {&mkv_, TestMedia::CaptionMkv, "Matroska in two languages"},
                 {&vtt_, TestMedia::CaptionWebVtt, "WebVTT"},
                 {&plain_, TestMedia::Movie, "Without captions"}};
    QJsonArray data;
    for (const auto& item : items) {
        const QByteArray bytes = TestMedia::Bytes(item.kind);
        QVERIFY2(!bytes.isEmpty(), qPrintable(TestMedia::Error()));
        *item.id = DevServer::RandomId();
        data.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(item.id->toHex())},
                                {QStringLiteral("type"), QStringLiteral("vid")},
                                {QStringLiteral("name"), QLatin1String(item.name)},
                                {QStringLiteral("stat"), 1},
                                {QStringLiteral("time"), 12000},
                                {QStringLiteral("size"), QJsonArray{bytes.size(), 0}},
                                {QStringLiteral("cdn"), QJsonArray{1, 0}}});
        server.AddMedia(course_.lid, course_.cid, CacheFile::FileName(*item.id, false), bytes);
    }
    course_.data = data;
    server.AddCourse(course_);

    NewWindow();
    SWelcome* welcome = win_->Side()->Welcome();
    QVERIFY(welcome && welcome->isVisible());
    QTest::mouseClick(welcome->CodeField(), Qt::LeftButton);
    QTest::keyClicks(welcome->CodeField(), course_.code);
    Click(welcome->AddButton());
    QTRY_VERIFY_WITH_TIMEOUT(
        win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    sink_.Start();
}

void TestCaptions::cleanupTestCase()
{
    win_.reset();
    fx_.reset();
    if (translated_)
        QApplication::removeTranslator(&translator_);
}

void TestCaptions::plainText_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "0,0,Default,,0,0,0,,Hello"
                           << "Hello";
    QTest::newRow("commas in the text") << "3,0,Default,,0,0,0,,One, two, three"
                                        << "One, two, three";
    QTest::newRow("override tags") << "0,0,Default,,0,0,0,,{\\b1}Bold{\\b0} and {\\i1}it{\\i0}"
                                   << "Bold and it";
    QTest::newRow("position tag") << "0,0,Default,,0,0,0,,{\\an8\\pos(160,20)}Top"
                                  << "Top";
    QTest::newRow("hard breaks") << "0,0,Default,,0,0,0,,One\\NTwo\\nThree"
                                 << "One\nTwo\nThree";
    QTest::newRow("hard space") << "0,0,Default,,0,0,0,,a\\hb"
                                << "a b";
    QTest::newRow("empty lines go") << "0,0,Default,,0,0,0,,\\N\\NOnly\\N"
                                    << "Only";
    QTest::newRow("unclosed brace stays") << "0,0,Default,,0,0,0,,a {b"
                                          << "a {b";
    QTest::newRow("right to left") << QStringLiteral("0,0,Default,,0,0,0,,{\\b1}سلام{\\b0}\\Nدنیا")
                                   << QStringLiteral("سلام\nدنیا");
    QTest::newRow("too few fields") << "Hello"
                                    << "Hello";
}

void TestCaptions::plainText()
{
    QFETCH(QString, event);
    QFETCH(QString, shown);
    QCOMPARE(Subtitles::PlainText(Subtitles::DialogueText(event)), shown);
}

void TestCaptions::followsTheSound_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("mov_text in MP4") << 0;
    QTest::newRow("SubRip in Matroska") << 1;
    QTest::newRow("WebVTT in Matroska") << 2;
}

void TestCaptions::followsTheSound()
{
    QFETCH(int, item);
    const QByteArray id = item == 0 ? mp4_ : item == 1 ? mkv_ : vtt_;
    Play(id);
    TurnOn();
    Follow(false);
}

void TestCaptions::afterSeeks()
{
    Play(mkv_);
    TurnOn();
    const QList<TestMedia::Cue> cues = TestMedia::Cues();
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), cues[2].text, 30000);
    // Back to the start with the key: the first caption again, though its packet came long ago.
    QTest::keyClick(win_.get(), Qt::Key_Left);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), cues[0].text, 20000);
    QVERIFY(Position() <= 4);
    // A click two thirds along the bar: the stretch of the third caption.
    WSlider* slider = win_->Main()->Foot()->Slider();
    QTRY_COMPARE_WITH_TIMEOUT(slider->Available(), 1.0, 30000);
    win_->Main()->Activity(true);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider->width() * 8 / 12 + 2, slider->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), cues[2].text, 20000);
    QVERIFY2(Position() >= 7 && Position() <= 11, qPrintable(QString::number(Position())));
    // While paused the caption stays.
    QTest::keyClick(win_.get(), Qt::Key_Space);
    // A position report already on its way when the key came may still arrive.
    const int paused = Position();
    QVERIFY(Holds([&] { return Shown() == cues[2].text && Position() <= paused + 1; }, 1500));
    QTest::keyClick(win_.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(Shown().isEmpty(), 20000);
}

void TestCaptions::atDoubleRate()
{
    QLabel* rate = win_->Main()->Foot()->RateControl()->Label();
    QTest::keyClick(win_.get(), Qt::Key_BracketRight);
    // The first rate above normal brings its notice; the learner acknowledges it.
    WDialog* notice = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(notice = OpenDialog(), 10000);
    const QList<QPushButton*> buttons = notice->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    Click(buttons.first());
    QTRY_VERIFY(!OpenDialog());
    win_->activateWindow();
    for (int i = 1; i < 10; ++i)
        QTest::keyClick(win_.get(), Qt::Key_BracketRight);
    QVERIFY(!OpenDialog());
    QCOMPARE(rate->text(), QStringLiteral("2.0x"));
    Play(mp4_);
    TurnOn();
    Follow(false);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(win_.get(), Qt::Key_BracketLeft);
    QCOMPARE(rate->text(), QStringLiteral("1.0x"));
}

void TestCaptions::buttonMenuAndSetting()
{
    const QList<TestMedia::Cue> cues = TestMedia::Cues();
    Play(mkv_);
    TurnOn();
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), cues[0].text, 20000);
    QCOMPARE(StoredCcap(), QStringLiteral("eng"));

    // A click on the button turns captions off, and the setting says so.
    win_->Main()->Activity(true);
    Click(CcButton());
    QCOMPARE(Shown(), QString());
    QCOMPARE(CcButton()->IconName(), QStringLiteral("cc"));
    QCOMPARE(StoredCcap(), QStringLiteral("off"));
    // The key brings back the language shown before.
    QTest::keyClick(win_.get(), Qt::Key_C);
    QCOMPARE(StoredCcap(), QStringLiteral("eng"));
    QTRY_VERIFY_WITH_TIMEOUT(!Shown().isEmpty(), 20000);

    // The menu names both streams by their tags; the Persian one shows Persian text.
    QVERIFY(MenuChoice(QStringLiteral("فارسی")));
    QCOMPARE(StoredCcap(), QStringLiteral("per"));
    QTRY_VERIFY_WITH_TIMEOUT(!Shown().isEmpty(), 20000);
    bool persian = false;
    for (const TestMedia::Cue& cue : cues)
        persian = persian || Shown() == cue.persian;
    QVERIFY2(persian, qPrintable(Shown()));
    QCOMPARE(Caption()->layoutDirection() == Qt::RightToLeft || Shown().isRightToLeft(), true);

    // An item without a Persian stream starts without captions and keeps the choice.
    Play(mp4_);
    QTRY_VERIFY_WITH_TIMEOUT(CcButton()->isVisibleTo(win_->Main()->Foot()), 10000);
    QCOMPARE(CcButton()->IconName(), QStringLiteral("cc"));
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 1, 20000);
    QCOMPARE(Shown(), QString());
    QCOMPARE(StoredCcap(), QStringLiteral("per"));
    // An item without subtitles has no button; the key does nothing there.
    Play(plain_);
    QTRY_VERIFY_WITH_TIMEOUT(!CcButton()->isVisibleTo(win_->Main()->Foot()), 10000);
    QTest::keyClick(win_.get(), Qt::Key_C);
    QCOMPARE(StoredCcap(), QStringLiteral("per"));

    // After a restart the Persian stream comes up by itself.
    win_.reset();
    Config::Load();
    Config::Get().adevice = sink_.Sink();
    NewWindow();
    OpenCourse();
    Play(mkv_);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), cues[0].persian, 20000);
    QVERIFY(DrawnOnScreen(win_.get(), Caption()));
}

void TestCaptions::openGlView()
{
    // The OpenGL view is built at the next course opening; the caption sits over it all the same.
    Config::Get().vgpu = true;
    win_.reset();
    NewWindow();
    OpenCourse();
    Play(mkv_);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Main()->VideoWidget() && win_->Main()->VideoWidget()->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!Shown().isEmpty(), 20000);
    QVERIFY(DrawnOnScreen(win_.get(), Caption()));
    QVERIFY(win_->Main()->VideoWidget()->geometry().contains(Caption()->geometry().center()));
    Config::Get().vgpu = false;
}

void TestCaptions::screens()
{
    const QString folder = Screens::Folder();
    if (folder.isEmpty())
        QSKIP("VARNIO_SCREENS is not set");
    const QList<TestMedia::Cue> cues = TestMedia::Cues();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Farsi")}) {
        win_.reset();
        Language(language);
        const bool english = language == QLatin1String("English");
        Config::Get().ccap = english ? QStringLiteral("eng") : QStringLiteral("per");
        NewWindow();
        OpenCourse();
        Play(mkv_);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), english ? cues[2].text : cues[2].persian, 30000);
        QTest::keyClick(win_.get(), Qt::Key_Space);
        win_->Main()->Activity(true);
        QTest::qWait(400); // repaints after the last change
        QVERIFY(win_->grab().save(folder + QStringLiteral("/captions-") + (english ? "en" : "fa") +
                                  QStringLiteral(".png")));
    }
    win_.reset();
    Language(QStringLiteral("English"));
}

VARNIO_TEST_MAIN(TestCaptions)
#include "tst_captions.moc"
