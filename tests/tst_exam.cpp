// The exam view: its page, starting (with the server's check for online exams), the exam
// timer, scoring, the wait before a retake and the result record. The clock and the timers are
// driven by the test; nothing sleeps. The learner's clicks go through the X server.
// ctest: platform=xcb
#include "app/Config.h"
#include "app/ServiceReply.h"
#include "app/Shell.h"
#include "course/BLoad.h"
#include "course/MExam.h"
#include "course/WContent.h"
#include "course/WQuestion.h"
#include "support/DevServerFixture.h"
#include "support/Screens.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// The learner's texts, as the page must show them.
const QString RulesOpen =
    QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>\u200F");
const QString RulePassed =
    QStringLiteral("<span style='white-space: nowrap; color: #098;'>\uE004 گذرانده شده</span>");
const QString RulePreq =
    QStringLiteral("<span style='white-space: nowrap; color: #B05;'>\uE001 پیش نیاز مطالب بعدی</span>");
// The number goes in through arg(), so RuleMark.arg(70) gives the rule for a pass mark of 70
// percent.
const QString RuleMark =
    QStringLiteral("<span style='white-space: nowrap'>\uE002 حداقل درصد صحیح: %1</span>");
const QString RuleMinutes =
    QStringLiteral("<span style='white-space: nowrap'>\uE000 مدت آزمون: %1 دقیقه</span>");
// Unlike RuleMinutes, whose unit is part of the text, this placeholder takes the number together
// with its unit, because the unit changes with the length of the wait.
const QString RuleWait = QStringLiteral("<span style='white-space: nowrap'>\uE003 شرکت مجدد: %1</span>");
const QString WaitCountdown = QStringLiteral("› شرکت مجدد در آزمون پس از: %1");
// The arguments go in as correct answers first, then the number of questions: arg() fills the
// lowest placeholder left, so swapping the calls would swap the two numbers.
const QString ResultPassed =
    QStringLiteral("<div style='color:#098'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</div>");
const QString ResultFailed =
    QStringLiteral("<div style='color:#B05'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</div>");

// Course JSON carries ids as hex text, while the view, the record and the database work with raw
// bytes. A 12-byte id becomes 24 digits here.
QString Hex(const QByteArray& id)
{
    return QString::fromLatin1(id.toHex());
}

// Fresh random ids keep the tests apart: they share one database, and a wait stored for one exam
// must not be found for another.
QByteArray NewId()
{
    QByteArray id(12, '\0');
    // The upper bound is exclusive, so the bytes range over 0 to 255, zero included. Code that
    // handles ids must therefore go by length and not stop at a zero byte.
    for (char& c : id)
        c = char(QRandomGenerator::global()->bounded(256));
    return id;
}

// Zero switches a rule off: no pass mark, no time limit, an immediate retake, no server check and
// no "required" note. Both minutes and wait are in minutes, so a wait of 90 counts down from 5400
// seconds.
struct Rules {
    int mark = 0;
    int minutes = 0;
    int wait = 0;
    int online = 0;
    int preq = 0;
};

// The first entry of opts is the right answer. The page shows the options in shuffled places, but
// the button ids in the question's group keep the order given here, so id 0 is right wherever it
// is drawn.
QJsonObject Question(int n, const QJsonArray& opts)
{
    return QJsonObject{{QStringLiteral("_id"), Hex(NewId())},
                       {QStringLiteral("desc"), QStringLiteral("Question %1?").arg(n)},
                       {QStringLiteral("opts"), opts}};
}

// Builds the course element that a WExam row is made from. All its questions have four options
// with the right one first, so an answer of 0 is correct and 1 to 3 are wrong.
QJsonObject ExamElement(int questions, const Rules& r, const QString& name = QStringLiteral("Final Exam"))
{
    QJsonArray items;
    // Counting starts at 1 to match the numbers the page prints. With no questions the items array
    // is still there, just empty.
    for (int i = 1; i <= questions; ++i)
        items.append(Question(i, QJsonArray{"right", "wrong A", "wrong B", "wrong C"}));
    return QJsonObject{{QStringLiteral("_id"), Hex(NewId())},
                       {QStringLiteral("type"), QStringLiteral("exm")},
                       {QStringLiteral("stat"), 1},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), r.mark},
                                                            {QStringLiteral("time"), r.minutes},
                                                            {QStringLiteral("wait"), r.wait},
                                                            {QStringLiteral("preq"), r.preq},
                                                            {QStringLiteral("online"), r.online}}},
                       {QStringLiteral("items"), items}};
}

// Fires a timer's timeout as if a second had passed.
void Tick(QTimer* timer, int times = 1)
{
    // QTimer::timeout is a private signal that outside code cannot emit, so it is raised by name
    // through the meta-object system. This works on a stopped timer too, which untimed() relies
    // on. A failed QVERIFY here leaves only this helper; the calling test runs on, marked as
    // failed.
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// Pictures set their height from their width, so layouts take a few rounds to come to rest.
void Settle()
{
    // One round handles the events already waiting, and a resize handled in it can post new layout
    // requests for the next round. processEvents() does not wait for time to pass, so the ten
    // rounds cost little.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Reads the time stored for an exam, in the seconds of the view's clock. The return value is 0
// when there is no row, so callers must look at found, which also turns false when the query
// fails; found must not be null.
qint64 StoredTime(const QByteArray& id, bool* found)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.addBindValue(id);
    *found = query.exec() && query.next();
    return *found ? query.value(0).toLongLong() : 0;
}

// One exam view in a window of its own, with a clock, a server check and a report sink that
// the test controls.
struct Env {
    // The hooks capture this, so an Env has to stay where it was built; its QWidget member already
    // rules out copies and moves. They are set before any Show(), so the page is built with the
    // test's clock.
    explicit Env(const QDir& data)
    {
        host.resize(700, 900);
        view = new MExam(&host);
        view->resize(host.size());
        view->SetDir(data);
        // The clock is read afresh at each call, so a test moves time by changing now. Tick() does
        // not touch now: ticks and clock are two separate controls.
        view->SetClock([this] { return now; });
        // The passed flag is copied at the moment of the report. That lets scoring() prove that
        // the view updates the row before it reports.
        view->SetReport([this](WExam* exam, const QByteArray& record) {
            reports.append(record);
            reportedPassed.append(exam->passed);
        });
        // Nothing is answered here: the callback is kept until the test calls Reply(), which
        // leaves the view in its busy state for as long as the test wants. A second check would
        // replace the kept callback.
        view->SetCheck([this](const QByteArray& id, std::function<void(int, int)> reply) {
            checked.append(id);
            pending = std::move(reply);
        });
        host.show();
    }

    // The caller owns the row and the view gets a plain pointer to it. Building a second row from
    // the same element gives the same id, which is how a test imitates closing and reopening the
    // course.
    std::unique_ptr<WExam> Row(const QJsonObject& element, bool passed = false)
    {
        return std::make_unique<WExam>(1, element, nullptr, nullptr, passed);
    }
    // Takes one entry per question: the option's id, or -1 to leave the question as it is. It does
    // not clear an earlier choice, so {0, 1} followed by {-1, 0} ends as 0 and 0. The list must
    // not be longer than the page's questions.
    void Answer(const QList<int>& options)
    {
        for (int i = 0; i < options.size(); ++i)
            if (options.at(i) >= 0)
                view->Questions().at(i)->Group()->button(options.at(i))->click();
    }
    // The press and release are sent to the widget inside the process, so no exposed window is
    // needed. Tests that need the real path through the window system use XInput::Click instead.
    void Click(BLoad* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
    void Reply(int error, int wait)
    {
        // The callback is taken out and pending cleared before the call, so a check started from
        // within the reply would be kept and not wiped afterwards. The explicit nullptr is needed
        // because a moved-from std::function has no defined content. An empty reply means the view
        // never asked.
        auto reply = std::move(pending);
        pending = nullptr;
        QVERIFY(reply);
        reply(error, wait);
    }

    // Declared first and therefore destroyed last: the view, a child of host, is deleted when the
    // lists and pending are already gone, so its teardown must not call the hooks.
    QWidget host;
    MExam* view = nullptr;
    // In seconds. Any fixed start will do, since the tests look only at differences from it.
    qint64 now = 1'800'000'000;
    QList<QByteArray> reports;
    QList<bool> reportedPassed;
    QList<QByteArray> checked;
    std::function<void(int, int)> pending;
};
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first, and
// calls a slot once per row of its _data partner. The database, the picture folder and the Farsi
// texts made at the start serve all the tests, while each test builds its own views.
class TestExam : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void page();
    void rules_data();
    void rules();
    void countdownText_data();
    void countdownText();
    void percent_data();
    void percent();
    void scoring_data();
    void scoring();
    void record();
    void recordIds_data();
    void recordIds();
    void waitCountdown();
    void countdownEnds();
    void waitZero();
    void untimed();
    void timed();
    void sameExamAgain();
    void timerPlace();
    void busyIgnoresClicks();
    void onlineReplies_data();
    void onlineReplies();
    void staleReply();
    void againstServer();
    void unreadableWaitIsTheLongest();
    void networkRequestHook();
    void questionWithoutOptions();
    void optionPlaces_data();
    void optionPlaces();
    void shuffleCoversAll_data();
    void shuffleCoversAll();
    void answerByText();
    void direction_data();
    void direction();
    void questionPicture();
    void questionHtml();
    void pageLanguage_data();
    void pageLanguage();
    void screens();

private:
    // The folder sits one level below the temporary course folder. questionPicture() uses that
    // upper level as a place outside the data folder that is still removed with the rest.
    QDir Data() const { return QDir(QDir(course_.path()).filePath(QStringLiteral("data"))); }

    TempStorage storage_;
    QTemporaryDir course_;
    // A member, because the application keeps only a pointer to an installed translator and these
    // texts must last through all the tests.
    QTranslator farsi_;
};

void TestExam::initTestCase()
{
    // The page's texts in the product's own wording, the Farsi one; tests of other languages
    // install theirs over it.
    QVERIFY(farsi_.load(QStringLiteral(":/qm/Farsi")));
    qApp->installTranslator(&farsi_);
    QVERIFY(storage_.OpenDatabase());
    QVERIFY(QDir(course_.path()).mkpath(QStringLiteral("data")));
    // The size matters to questionPicture(): at 200 by 100 the height is half the width, so a
    // label 400 wide must become 200 high. The shapes serve the pictures made by screens().
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x90, 0x60));
    painter.drawRect(25, 20, 60, 60);
    painter.setBrush(QColor(0xC0, 0x50, 0x30));
    painter.drawEllipse(QPoint(150, 50), 30, 30);
    // Painting has to be finished before the image is saved.
    painter.end();
    QVERIFY(picture.save(Data().filePath(QStringLiteral("q.png"))));
}

void TestExam::page()
{
    Env env(Data());
    Rules r;
    r.mark = 70;
    r.minutes = 10;
    r.wait = 90;
    r.preq = 1;
    // The angle brackets in the name prove that course text is escaped in the title, and the
    // capitals that it is shown in lower case. The row counts as passed already, which adds the
    // first rule.
    auto exam = env.Row(ExamElement(3, r, QStringLiteral("Final <Exam>")), true);
    env.view->Show(exam.get());
    MExam* view = env.view;

    QVERIFY(view->isVisible());
    QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(view->styleSheet(),
             QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}"));
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(view->widgetResizable());
    // Only the start and the end of the style sheet are pinned, so the rules between them can
    // change without touching this test.
    QVERIFY(view->widget()->styleSheet().startsWith(QLatin1String("QLabel {color: #333; font-size: 15px;}")));
    QVERIFY(
        view->widget()->styleSheet().endsWith(QLatin1String("#head {background: #EEE; border-radius: 3px}")));

    auto* head = view->widget()->findChild<QWidget*>(QStringLiteral("head"));
    QVERIFY(head);
    const auto labels = head->findChildren<QLabel*>();
    QCOMPARE(labels.first()->text(),
             QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>final "
                            "&lt;exam&gt;</div>"));
    QCOMPARE(view->RulesLabel()->objectName(), QStringLiteral("feature"));
    const QString gap = QStringLiteral("     ");
    // The order of the rules is fixed: passed, required, pass mark, time limit, retake. The 90
    // minutes appear as 2 hours, since 90 / 60 = 1.5 is rounded up.
    QCOMPARE(view->RulesLabel()->text(),
             RulesOpen + RulePassed + gap + RulePreq + gap + RuleMark.arg(70) + gap + RuleMinutes.arg(10) +
                 gap + RuleWait.arg(QStringLiteral("2 ساعت")) + QStringLiteral("</div>"));

    QCOMPARE(view->Questions().size(), 3);
    // The first question has no object name, so a style rule for #question applies from the second
    // question on.
    QCOMPARE(view->Questions().at(0)->objectName(), QString());
    QCOMPARE(view->Questions().at(1)->objectName(), QStringLiteral("question"));
    QVERIFY(view->QuestionsBox()->isHidden());
    QCOMPARE(view->StartButton()->Caption(), QStringLiteral("شروع آزمون"));
    QCOMPARE(view->EndButton()->Caption(), QStringLiteral("پایان آزمون"));
    QVERIFY(view->StartButton()->isVisible());
    QVERIFY(view->EndButton()->isHidden());
    // These labels exist from the start and are merely hidden, so their fixed texts can be checked
    // below before anything has gone wrong.
    for (QLabel* label :
         {view->ErrorLabel(), view->TimeOverLabel(), view->ResultLabel(), view->WaitLabel()}) {
        QVERIFY(label->isHidden());
        QVERIFY(label->wordWrap());
    }
    QCOMPARE(view->ErrorLabel()->objectName(), QStringLiteral("error"));
    QCOMPARE(view->ErrorLabel()->text(), QStringLiteral("› ارتباط با سرور برقرار نشد."));
    QCOMPARE(view->TimeOverLabel()->text(), QStringLiteral("› زمان آزمون پایان یافت."));
    QCOMPARE(view->ResultLabel()->objectName(), QStringLiteral("result"));
    QCOMPARE(view->WaitLabel()->objectName(), QStringLiteral("error"));
    QCOMPARE(view->TimerLabel()->objectName(), QStringLiteral("timer"));
    QCOMPARE(view->TimerLabel()->text(), QStringLiteral("00:00:00"));
    QCOMPARE(view->TimerLabel()->height(), 34);
    QVERIFY(view->TimerLabel()->isHidden());
}

// The unit changes only above its limit: up to 60 stays in minutes, up to 1440 in hours, more in
// days. The number is rounded to the nearest whole, halves upward: 61 gives 1 hour, 90 gives 2,
// 1441 gives 1 day and 2160 gives 2.
void TestExam::rules_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("rules"); // empty: no rules label
    QTest::newRow("none") << 0 << 0 << 0 << QString();
    QTest::newRow("mark only") << 50 << 0 << 0 << RuleMark.arg(50);
    QTest::newRow("minutes only") << 0 << 45 << 0 << RuleMinutes.arg(45);
    QTest::newRow("wait 60 in minutes") << 0 << 0 << 60 << RuleWait.arg(QStringLiteral("60 دقیقه"));
    QTest::newRow("wait 61 in hours") << 0 << 0 << 61 << RuleWait.arg(QStringLiteral("1 ساعت"));
    QTest::newRow("wait 90 rounds up") << 0 << 0 << 90 << RuleWait.arg(QStringLiteral("2 ساعت"));
    QTest::newRow("wait 1440 in hours") << 0 << 0 << 1440 << RuleWait.arg(QStringLiteral("24 ساعت"));
    QTest::newRow("wait 1441 in days") << 0 << 0 << 1441 << RuleWait.arg(QStringLiteral("1 روز"));
    QTest::newRow("wait 2160 rounds up") << 0 << 0 << 2160 << RuleWait.arg(QStringLiteral("2 روز"));
}

void TestExam::rules()
{
    QFETCH(int, mark);
    QFETCH(int, minutes);
    QFETCH(int, wait);
    QFETCH(QString, rules);
    Env env(Data());
    Rules r;
    r.mark = mark;
    r.minutes = minutes;
    r.wait = wait;
    auto exam = env.Row(ExamElement(1, r));
    env.view->Show(exam.get());
    // With no rule to show the label is not created at all, so RulesLabel() returns null and
    // callers must check it.
    if (rules.isEmpty()) {
        QVERIFY(!env.view->RulesLabel());
        QVERIFY(!env.view->widget()->findChild<QLabel*>(QStringLiteral("feature")));
    } else {
        QCOMPARE(env.view->RulesLabel()->text(), RulesOpen + rules + QStringLiteral("</div>"));
    }
}

// Units above the largest one needed are left out, those below it are shown even when zero, and
// nothing is padded. 90061 is 86400 + 3600 + 60 + 1, hence 1d/1:1:1, while 3600 gives 1:0:0 and 59
// is just 59.
void TestExam::countdownText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << qint64(90061) << "1d/1:1:1";
    QTest::newRow("minutes") << qint64(75) << "1:15";
    QTest::newRow("90 minutes") << qint64(5400) << "1:30:0";
    QTest::newRow("seconds") << qint64(59) << "59";
    QTest::newRow("a whole minute") << qint64(60) << "1:0";
    QTest::newRow("a whole hour") << qint64(3600) << "1:0:0";
    QTest::newRow("a whole day") << qint64(86400) << "1d/0:0:0";
}

void TestExam::countdownText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(MExam::CountdownText(seconds), text);
}

// Rounding is to the nearest percent with halves upward: 2 of 3 is 66.7 and gives 67, 1 of 8 is
// 12.5 and gives 13. An exam without questions gives 0 and must not divide by zero.
void TestExam::percent_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("percent");
    QTest::newRow("two of three") << 2 << 3 << 67;
    QTest::newRow("one of three") << 1 << 3 << 33;
    QTest::newRow("half up") << 1 << 8 << 13;
    QTest::newRow("all") << 4 << 4 << 100;
    QTest::newRow("no questions") << 0 << 0 << 0;
}

void TestExam::percent()
{
    QFETCH(int, correct);
    QFETCH(int, count);
    QFETCH(int, percent);
    QCOMPARE(MExam::Percent(correct, count), percent);
}

// Here passes speaks of this attempt alone and passedBefore of the row. A report is due for a
// first pass, and for a failure only if the exam is online; a row that had passed already reports
// nothing, whatever the result.
void TestExam::scoring_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("passedBefore");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("correct");
    QTest::addColumn<bool>("reported");

    using L = QList<int>;
    QTest::newRow("mark 0, no answers") << 3 << L{-1, -1, -1} << 0 << false << false << true << 0 << true;
    // The mark is compared with the rounded percent, and reaching it is enough: 2 of 3 gives 67,
    // which passes at 67 and fails at 68 in the next row.
    QTest::newRow("two of three, mark 67") << 3 << L{0, 0, 1} << 67 << false << false << true << 2 << true;
    QTest::newRow("two of three, mark 68") << 3 << L{0, 2, 0} << 68 << false << false << false << 2 << false;
    QTest::newRow("online failure is reported")
        << 3 << L{0, 0, 3} << 68 << true << false << false << 2 << true;
    QTest::newRow("passed before: failure") << 2 << L{1, 1} << 50 << true << true << false << 0 << false;
    QTest::newRow("passed before: pass") << 2 << L{0, 0} << 50 << false << true << true << 2 << false;
    // The percent of an empty exam is 0, so it passes only where the mark is 0 as well.
    QTest::newRow("no questions, mark 0") << 0 << L{} << 0 << false << false << true << 0 << true;
    QTest::newRow("no questions, mark 50") << 0 << L{} << 50 << false << false << false << 0 << false;
}

void TestExam::scoring()
{
    QFETCH(int, questions);
    QFETCH(QList<int>, answers);
    QFETCH(int, mark);
    QFETCH(bool, online);
    QFETCH(bool, passedBefore);
    QFETCH(bool, passes);
    QFETCH(int, correct);
    QFETCH(bool, reported);

    Env env(Data());
    Rules r;
    r.mark = mark;
    r.online = online;
    auto exam = env.Row(ExamElement(questions, r), passedBefore);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    // A row that has passed starts without asking the server, even if it is online. Nothing would
    // be pending then, and Reply() would fail.
    if (online && !passedBefore)
        env.Reply(0, 0);
    QVERIFY(exam->running);
    QVERIFY(env.view->QuestionsBox()->isVisible());
    env.Answer(answers);
    env.Click(env.view->EndButton());

    QVERIFY(!exam->running);
    // A failed retake does not take an earlier pass away.
    QCOMPARE(exam->passed, passedBefore || passes);
    QCOMPARE(env.view->ResultLabel()->text(),
             (passes ? ResultPassed : ResultFailed).arg(correct).arg(questions));
    QVERIFY(env.view->ResultLabel()->isVisible());
    QVERIFY(env.view->EndButton()->isHidden());
    // After a pass the questions stay on view with the right options coloured through #answer.
    // After a failure they are hidden and the style sheet stays empty, so a retake does not give
    // the answers away.
    QCOMPARE(env.view->QuestionsBox()->isVisible(), passes);
    QCOMPARE(env.view->QuestionsBox()->styleSheet(),
             passes ? QStringLiteral("#answer {color: #098}") : QString());
    QCOMPARE(env.view->StartButton()->isVisible(), !passes);
    QCOMPARE(env.reports.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(env.reportedPassed.first(), passes);
        QCOMPARE(env.reports.first().mid(0, 12), exam->id);
        QCOMPARE(int(env.reports.first().at(12)), correct);
    }
}

// The record is the exam's 12-byte id, one byte with the number of correct answers, then 13 bytes
// for each answered question: its id and the chosen option. Question two is left unanswered here
// and does not appear.
void TestExam::record()
{
    Env env(Data());
    auto exam = env.Row(ExamElement(3, Rules()));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Answer({0, -1, 2});
    env.Click(env.view->EndButton());

    QCOMPARE(env.reports.size(), 1);
    const QByteArray record = env.reports.first();
    // Two answered questions give 12 + 1 + 2 * 13 = 39 bytes.
    QCOMPARE(record.size(), 39);
    const QList<WQuestion*>& q = env.view->Questions();
    QCOMPARE(record.mid(0, 12), exam->id);
    QCOMPARE(int(record.at(12)), 1);
    QCOMPARE(record.mid(13, 12), q.at(0)->Id());
    QCOMPARE(int(record.at(25)), 0);
    QCOMPARE(record.mid(26, 12), q.at(2)->Id());
    QCOMPARE(int(record.at(38)), 2);
    // Record() reads the answers from the question widgets, so the same bytes come out again after
    // the attempt has ended: ending it must not clear the answers.
    QCOMPARE(MExam::Record(exam->id, q), record);
}

// An id that is not exactly 24 hex digits cannot become 12 bytes. A bad question id drops just
// that question, leaving 39 bytes for the other two, while a bad exam id drops the whole record.
void TestExam::recordIds_data()
{
    QTest::addColumn<QString>("examId");
    QTest::addColumn<QString>("questionId");
    QTest::addColumn<int>("size"); // of the record; 0: none is queued
    QTest::newRow("question id short") << Hex(NewId()) << QStringLiteral("abc") << 39;
    QTest::newRow("question id of 32 digits")
        << Hex(NewId()) << QStringLiteral("0123456789abcdef0123456789abcdef") << 39;
    QTest::newRow("question id not hex") << Hex(NewId()) << QStringLiteral("0123456789abcdef0123456z") << 39;
    QTest::newRow("exam id short") << QStringLiteral("abcd") << Hex(NewId()) << 0;
    QTest::newRow("exam id missing") << QString() << Hex(NewId()) << 0;
}

void TestExam::recordIds()
{
    // Three answered questions, the middle one with the id under test: a record the server can
    // split into 12-byte ids, or none.
    QFETCH(QString, examId);
    QFETCH(QString, questionId);
    QFETCH(int, size);
    Env env(Data());
    QJsonObject element = ExamElement(3, Rules());
    element.insert(QStringLiteral("_id"), examId);
    QJsonArray items = element.value(QStringLiteral("items")).toArray();
    QJsonObject middle = items.at(1).toObject();
    middle.insert(QStringLiteral("_id"), questionId);
    // Qt's JSON values are copies, so the changed question has to be put back into the array, and
    // the array into the element, for the change to count.
    items.replace(1, middle);
    element.insert(QStringLiteral("items"), items);
    auto exam = env.Row(element);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Answer({0, 0, 0});
    env.Click(env.view->EndButton());
    // The attempt still runs and passes with a bad exam id; only the report is left out.
    if (size == 0) {
        QVERIFY(env.reports.isEmpty());
        return;
    }
    QCOMPARE(env.reports.size(), 1);
    const QByteArray record = env.reports.first();
    QCOMPARE(record.size(), size);
    QCOMPARE(record.mid(0, 12), exam->id);
    // All three answers were right, yet the count is 2: the dropped question is missing from the
    // count as well, so the number agrees with the questions listed after it.
    QCOMPARE(int(record.at(12)), 2);
    const QList<WQuestion*>& q = env.view->Questions();
    QCOMPARE(record.mid(13, 12), q.at(0)->Id());
    QCOMPARE(record.mid(26, 12), q.at(2)->Id());
}

void TestExam::waitCountdown()
{
    Env env(Data());
    Rules r;
    r.mark = 100;
    r.wait = 90;
    // Kept so that later rows can be built with the same id, by which the stored time is found.
    const QJsonObject element = ExamElement(2, r);
    auto exam = env.Row(element);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Click(env.view->EndButton());

    bool found = false;
    // What is stored is the moment the attempt ended, not the moment the wait will be over. The
    // end is worked out from the exam's own wait rule each time a page is built.
    QCOMPARE(StoredTime(exam->id, &found), env.now);
    QVERIFY(found);
    QVERIFY(env.view->StartButton()->isHidden());
    QVERIFY(env.view->WaitLabel()->isVisible());
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("1:30:0")));
    QVERIFY(env.view->WaitTimer()->isActive());
    QCOMPARE(env.view->WaitTimer()->interval(), 1000);
    // The clock has not moved, yet the label goes down by one second: once running, the countdown
    // goes by ticks.
    Tick(env.view->WaitTimer());
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("1:29:59")));

    // The course is closed and opened again 100 s later: a new row and a new page.
    QWidget* oldPage = env.view->widget();
    exam.reset();
    // A new page works from the clock instead: 5400 - 100 = 5300 seconds, which reads 1:28:20. The
    // one tick made above has no influence on that.
    env.now += 100;
    exam = env.Row(element);
    env.view->Show(exam.get());
    QVERIFY(env.view->widget() != oldPage);
    QVERIFY(env.view->StartButton()->isHidden());
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("1:28:20")));

    // So does a view of a later run of the program.
    Env later(Data());
    // This view has seen nothing of the attempt, so the remaining time can come only from the
    // database: 5300 - 3600 = 1700 seconds, or 28:20.
    later.now = env.now + 3600;
    auto again = later.Row(element);
    later.view->Show(again.get());
    QCOMPARE(later.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("28:20")));
}

void TestExam::countdownEnds()
{
    Env env(Data());
    Rules r;
    r.mark = 100;
    r.wait = 1;
    const QJsonObject element = ExamElement(1, r);
    auto exam = env.Row(element);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Click(env.view->EndButton());
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("1:0")));
    // The wait of one minute starts at 60, so 57 ticks leave 3. Two more reach 1, which makes 59
    // ticks for the whole wait.
    Tick(env.view->WaitTimer(), 57);
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("3")));
    Tick(env.view->WaitTimer(), 2);
    // The tick that reaches 1 ends the wait; the label never stays on 1.
    QVERIFY(!env.view->WaitTimer()->isActive());
    QVERIFY(env.view->WaitLabel()->isHidden());
    // The failed result goes together with the countdown, and the page is ready for a retake.
    QVERIFY(env.view->ResultLabel()->isHidden());
    QVERIFY(env.view->StartButton()->isVisible());

    // A page built with one second left ends its wait at once.
    exam.reset();
    // 60 - 59 leaves one second, which a new page treats just as a running countdown does: as
    // over.
    env.now += 59;
    exam = env.Row(element);
    env.view->Show(exam.get());
    QVERIFY(!env.view->WaitTimer()->isActive());
    QVERIFY(env.view->WaitLabel()->isHidden());
    QVERIFY(env.view->StartButton()->isVisible());
}

void TestExam::waitZero()
{
    Env env(Data());
    Rules r;
    r.mark = 100;
    auto exam = env.Row(ExamElement(2, r));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Click(env.view->EndButton());
    QVERIFY(env.view->StartButton()->isVisible());
    QVERIFY(env.view->WaitLabel()->isHidden());
    QVERIFY(!env.view->WaitTimer()->isActive());
    // Preset to true so that the check below can succeed only if StoredTime() really set it to
    // false.
    bool found = true;
    StoredTime(exam->id, &found);
    QVERIFY(!found);
    // And the retake starts at once.
    env.Click(env.view->StartButton());
    QVERIFY(exam->running);
    QVERIFY(env.view->ResultLabel()->isHidden());
}

void TestExam::untimed()
{
    Env env(Data());
    auto exam = env.Row(ExamElement(2, Rules()));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QVERIFY(exam->running);
    QVERIFY(env.view->TimerLabel()->isHidden());
    QVERIFY(!env.view->ExamTimer()->isActive());
    // With no limit the timer's ticks have no effect. Firing them by hand proves more than the
    // stopped timer does: even a stray timeout cannot end an untimed attempt.
    Tick(env.view->ExamTimer(), 5000);
    QVERIFY(exam->running);
    env.Click(env.view->EndButton());
    QVERIFY(!exam->running);
}

void TestExam::timed()
{
    Env env(Data());
    Rules r;
    r.minutes = 10;
    r.mark = 100;
    auto exam = env.Row(ExamElement(2, r));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QLabel* timer = env.view->TimerLabel();
    QVERIFY(timer->isVisible());
    QCOMPARE(timer->text(), QStringLiteral("00:10:00"));
    QVERIFY(env.view->ExamTimer()->isActive());
    QCOMPARE(env.view->ExamTimer()->interval(), 1000);
    env.Answer({0, -1});

    // The first tick repeats the full time. From then on tick n shows 601 - n seconds: 1 after
    // tick 600, and 0 after tick 601.
    Tick(env.view->ExamTimer());
    QCOMPARE(timer->text(), QStringLiteral("00:10:00"));
    Tick(env.view->ExamTimer(), 599);
    QCOMPARE(timer->text(), QStringLiteral("00:00:01"));
    QVERIFY(exam->running);
    QVERIFY(env.view->TimeOverLabel()->isHidden());

    // Tick 601 shows 00:00:00 and ends the attempt.
    Tick(env.view->ExamTimer());
    QCOMPARE(timer->text(), QStringLiteral("00:00:00"));
    QVERIFY(!exam->running);
    QVERIFY(!env.view->ExamTimer()->isActive());
    QVERIFY(timer->isHidden());
    QVERIFY(env.view->TimeOverLabel()->isVisible());
    // Answers given before the time ran out are scored as usual: 1 of 2 is 50 percent, below the
    // mark of 100.
    QCOMPARE(env.view->ResultLabel()->text(), ResultFailed.arg(1).arg(2));

    // The retake gets the full time again, counted by one connection only.
    env.Click(env.view->StartButton());
    QVERIFY(env.view->TimeOverLabel()->isHidden());
    QCOMPARE(timer->text(), QStringLiteral("00:10:00"));
    // Tick two shows 601 - 2 = 599 seconds, or 09:59. Had the retake connected the timer a second
    // time, each tick would count twice and the label would be at 09:57.
    Tick(env.view->ExamTimer(), 2);
    QCOMPARE(timer->text(), QStringLiteral("00:09:59"));
}

void TestExam::sameExamAgain()
{
    Env env(Data());
    auto exam = env.Row(ExamElement(2, Rules()));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    env.Answer({1, 2});
    // Showing the row that is already on the page keeps the page, so the running attempt goes on.
    // The pointer is remembered to tell this from a page built anew.
    QWidget* page = env.view->widget();
    env.view->hide();
    env.view->Show(exam.get());
    QVERIFY(env.view->isVisible());
    QCOMPARE(env.view->widget(), page);
    // Only the answers are cleared, and -1 means that no option is chosen.
    for (WQuestion* q : env.view->Questions())
        QCOMPARE(q->Answer(), -1);
    QVERIFY(env.view->EndButton()->isVisible());
    // One answer per question: the group stays exclusive after clearing.
    env.Answer({1, 2});
    // Choosing other options must replace the earlier ones; if the buttons had stopped excluding
    // each other, several could stay checked and the answer would be unclear.
    env.Answer({3, 0});
    QCOMPARE(env.view->Questions().at(0)->Answer(), 3);
}

void TestExam::timerPlace()
{
    Env env(Data());
    env.view->show();
    env.view->resize(640, 480);
    // The label keeps 18 pixels from the left and starts 48 above the bottom edge: 480 - 48 = 432
    // here, 300 - 48 = 252 below. With its height of 34 that leaves 14 pixels under it.
    QCOMPARE(env.view->TimerLabel()->pos(), QPoint(18, 432));
    env.view->resize(500, 300);
    QCOMPARE(env.view->TimerLabel()->pos(), QPoint(18, 252));
}

void TestExam::busyIgnoresClicks()
{
    Env env(Data());
    Rules r;
    r.online = 1;
    auto exam = env.Row(ExamElement(2, r));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    // The hook gets the raw id, not its hex text, and the exam does not run until the reply
    // arrives.
    QCOMPARE(env.checked, QList<QByteArray>{exam->id});
    QVERIFY(env.view->StartButton()->IsBusy());
    QVERIFY(env.view->StartButton()->isVisible());
    env.Click(env.view->StartButton());
    env.Click(env.view->StartButton());
    QCOMPARE(env.checked.size(), 1);
    QVERIFY(!exam->running);
    env.Reply(0, 0);
    QVERIFY(!env.view->StartButton()->IsBusy());
    QVERIFY(exam->running);
}

// An error decides alone, so a wait that comes with it is ignored and no countdown appears.
// Without an error a wait of zero or less starts the exam, and a positive one is a countdown in
// seconds: 120 gives 2:0.
void TestExam::onlineReplies_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("wait");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("countdown"); // empty: none
    QTest::newRow("may start") << 0 << 0 << true << QString();
    QTest::newRow("negative wait starts") << 0 << -30 << true << QString();
    QTest::newRow("network error") << int(QNetworkReply::ConnectionRefusedError) << 0 << false << QString();
    QTest::newRow("error with a wait") << int(QNetworkReply::TimeoutError) << 50 << false << QString();
    QTest::newRow("x-wait 120") << 0 << 120 << false << WaitCountdown.arg(QStringLiteral("2:0"));
}

void TestExam::onlineReplies()
{
    QFETCH(int, error);
    QFETCH(int, wait);
    QFETCH(bool, starts);
    QFETCH(QString, countdown);

    Env env(Data());
    Rules r;
    r.online = 1;
    r.wait = 30;
    const QJsonObject element = ExamElement(2, r);
    auto exam = env.Row(element);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QVERIFY(env.view->ErrorLabel()->isHidden());
    env.Reply(error, wait);

    QVERIFY(!env.view->StartButton()->IsBusy());
    QCOMPARE(exam->running, starts);
    // A wait from the server is an answer and not a failure, so the error label stays hidden for
    // it.
    QCOMPARE(env.view->ErrorLabel()->isVisible(), error != 0);
    QCOMPARE(env.view->StartButton()->isVisible(), !starts && countdown.isEmpty());
    QCOMPARE(env.view->WaitLabel()->isVisible(), !countdown.isEmpty());
    bool found = false;
    const qint64 stored = StoredTime(exam->id, &found);
    QCOMPARE(found, !countdown.isEmpty());
    if (!countdown.isEmpty()) {
        QCOMPARE(env.view->WaitLabel()->text(), countdown);
        // The stored time must look like the end of an attempt, so it is dated back: with the
        // exam's own wait of 1800 seconds and 120 still to go it is now - 1680. Adding 1800 to it
        // later gives the end the server asked for.
        QCOMPARE(stored, env.now - (30 * 60 - wait));
        // A page built later counts on from the stored time.
        exam.reset();
        // After 20 of the 120 seconds, 100 are left, or 1:40.
        env.now += 20;
        exam = env.Row(element);
        env.view->Show(exam.get());
        QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("1:40")));
    }
    if (error != 0) {
        // The learner may try again; the label goes while the next check runs.
        env.Click(env.view->StartButton());
        QCOMPARE(env.checked.size(), 2);
        QVERIFY(env.view->ErrorLabel()->isHidden());
    }
}

void TestExam::staleReply()
{
    Env env(Data());
    Rules r;
    r.online = 1;
    auto first = env.Row(ExamElement(2, r));
    auto second = env.Row(ExamElement(1, Rules()));
    env.view->Show(first.get());
    env.Click(env.view->StartButton());
    // A copy, not a move, so the callback can still be called after the view has turned to another
    // exam.
    auto reply = env.pending;
    env.view->Show(second.get());
    // The late answer belongs to an exam that is no longer shown. It must start neither that one
    // nor the one now on the page.
    reply(0, 0);
    QVERIFY(!first->running);
    QVERIFY(!second->running);
    QVERIFY(env.view->StartButton()->isVisible());
    QCOMPARE(env.view->Questions().size(), 1);

    // The view itself may be gone too.
    env.view->Show(first.get());
    env.Click(env.view->StartButton());
    reply = env.pending;
    // host drops the deleted child from its list, so it will not be deleted twice. The callback
    // outlives the view and must notice that the view is gone.
    delete env.view;
    reply(0, 0);
    QVERIFY(!first->running);
}

// The exam check as the main window sends it: POST to the service address, the answer in the
// "x-wait" header.
static MExam::CheckHook NetworkCheck(QNetworkAccessManager* network, QByteArray lid)
{
    // Both captures are copies, but network is a plain pointer: the manager must live as long as
    // the hook may be called.
    return [network, lid](const QByteArray& id, std::function<void(int, int)> callback) {
        QNetworkRequest request{QUrl(Shell::ServiceUrl())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        // The length is given so that the two leading bytes are taken exactly as written; the ids
        // follow them without separators.
        QNetworkReply* reply = network->post(request, QByteArray("\x32\x01", 2) + lid + id);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, callback] {
            // The reply is still sending its signal, so it cannot be deleted on the spot.
            // deleteLater() waits for the event loop, which keeps the reply valid for the next
            // line.
            reply->deleteLater();
            callback(reply->error(), ServiceReply::Take(reply).Wait());
        });
    };
}

// The online exam of the sample course.
static QJsonObject OnlineExam(const DevServer::Course& course)
{
    // Returns the first exam in the course, or an empty object if there is none, which the caller
    // can test for.
    for (const QJsonValue v : course.data)
        if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("exm"))
            return v.toObject();
    return {};
}

void TestExam::againstServer()
{
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    const DevServer::Course course = fx.AddSampleCourse();
    const QJsonObject element = OnlineExam(course);
    QVERIFY(!element.isEmpty());

    QNetworkAccessManager network;
    Env env(Data());
    env.view->SetCheck(NetworkCheck(&network, course.lid));
    auto exam = env.Row(element);
    QVERIFY(exam->online);

    // Set before the click, because the server answers the check with whatever wait it holds at
    // that moment.
    fx.Server().SetExamWait(exam->id, 45);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QVERIFY(env.view->StartButton()->IsBusy());
    // The reply arrives through the event loop, so the test has to keep it turning until the
    // button is free again.
    QTRY_VERIFY(!env.view->StartButton()->IsBusy());
    QVERIFY(env.view->ErrorLabel()->isHidden());
    QVERIFY(!exam->running);
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("45")));

    fx.Server().SetExamWait(exam->id, 0);
    // 45 seconds take 44 ticks, since the wait ends when it reaches 1. The server's wait was
    // cleared first, so the check made by the next click lets the exam start.
    Tick(env.view->WaitTimer(), 44);
    QVERIFY(env.view->StartButton()->isVisible());
    env.Click(env.view->StartButton());
    QTRY_VERIFY(exam->running);

    // The server gone: the connection error shows and the exam does not start.
    env.Click(env.view->EndButton());
    QVERIFY(!exam->running);
    fx.Server().Stop();
    env.Click(env.view->StartButton());
    QTRY_VERIFY(!env.view->StartButton()->IsBusy());
    QVERIFY(env.view->ErrorLabel()->isVisible());
    QVERIFY(!exam->running);
}

// An "x-wait" that is no wait holds the exam for the longest wait; it never starts at once.
void TestExam::unreadableWaitIsTheLongest()
{
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    const DevServer::Course course = fx.AddSampleCourse();
    QNetworkAccessManager network;
    Env env(Data());
    env.view->SetCheck(NetworkCheck(&network, course.lid));
    auto exam = env.Row(OnlineExam(course));
    fx.Server().SetExamWaitText(exam->id, "soon");
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QTRY_VERIFY(!env.view->StartButton()->IsBusy());
    QVERIFY(!exam->running);
    QVERIFY(env.view->StartButton()->isHidden());
    // A reply came, so this is not a connection error: the page shows a countdown, and the Start
    // button is hidden until it ends.
    QVERIFY(env.view->ErrorLabel()->isHidden());
    // The longest wait is seven days, 7 * 86400 = 604800 seconds.
    QCOMPARE(env.view->WaitLabel()->text(), WaitCountdown.arg(QStringLiteral("7d/0:0:0")));
}

void TestExam::networkRequestHook()
{
    // A listener that takes the connection and drops it without an answer.
    QTcpServer server;
    // No port is named, so the system picks a free one and parallel runs do not collide.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        // abort() closes the connection at once, so the client's request ends with a network error
        // and not with an empty reply.
        while (QTcpSocket* socket = server.nextPendingConnection())
            socket->abort();
    });
    QNetworkAccessManager network;
    Env env(Data());
    // References are enough here: server and network are declared before env and so outlive the
    // view that holds the hook.
    env.view->SetCheck([&](const QByteArray&, std::function<void(int, int)> callback) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        QNetworkReply* reply = network.post(request, QByteArray("\x32\x01", 2));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, callback] {
            reply->deleteLater();
            // A missing header reads as an empty value, which toInt() turns into 0, the same as
            // "may start". It is the error passed beside it that keeps the exam from starting.
            callback(reply->error(), reply->rawHeader("x-wait").toInt());
        });
    });
    Rules r;
    r.online = 1;
    auto exam = env.Row(ExamElement(1, r));
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QTRY_VERIFY(!env.view->StartButton()->IsBusy());
    QVERIFY(env.view->ErrorLabel()->isVisible());
    QVERIFY(!exam->running);
}

void TestExam::questionWithoutOptions()
{
    const QJsonObject question{{QStringLiteral("_id"), Hex(NewId())},
                               {QStringLiteral("desc"), QStringLiteral("Say it")}};
    WQuestion q(1, question, Data());
    // Without options the group is still there, only empty, so code that goes through the
    // questions needs no null check.
    QCOMPARE(q.Group()->buttons().size(), 0);
    QCOMPARE(q.Answer(), -1);
    QVERIFY(!q.findChild<QLabel*>(QStringLiteral("answer")));
    QVERIFY(!q.findChild<QLabel*>(QStringLiteral("image")));
}

void TestExam::optionPlaces_data()
{
    QTest::addColumn<int>("count");
    // One option, odd counts and more than four are included because the last row of the grid is
    // then half full or the grid grows beyond two rows.
    for (int count : {1, 2, 3, 4, 5, 7})
        QTest::newRow(qPrintable(QStringLiteral("%1 options").arg(count))) << count;
}

// Every option is kept, each in a place of its own, and the places taken are the first ones:
// no hole in the grid of two columns.
void TestExam::optionPlaces()
{
    QFETCH(int, count);
    QJsonArray opts{"right"};
    for (int k = 1; k < count; ++k)
        opts.append(QStringLiteral("wrong %1").arg(k));
    const QJsonObject question = Question(7, opts);
    WQuestion q(7, question, Data());
    QCOMPARE(q.objectName(), QStringLiteral("question"));
    // The question's text is the first label. It begins with a left-to-right mark because the text
    // is English, which keeps the number and the question mark in their places.
    const auto labels = q.findChildren<QLabel*>();
    QCOMPARE(labels.first()->text(), QStringLiteral("<div>\u200E7. Question 7?</div>"));
    auto* answer = q.findChild<QLabel*>(QStringLiteral("answer"));
    QVERIFY(answer);
    QCOMPARE(answer->text(), QStringLiteral("<div>\u200Eright</div>"));
    // The label named answer is the right option's text, and it shares its row widget with button
    // 0. That ties the shown text to the id that counts as correct.
    QCOMPARE(q.Group()->button(0)->parentWidget(), answer->parentWidget());
    QCOMPARE(q.Group()->buttons().size(), count);
    QCOMPARE(q.findChild<QWidget*>(QStringLiteral("answers"))->findChildren<QLabel*>().size(), count);

    auto* grid = qobject_cast<QGridLayout*>(q.findChild<QWidget*>(QStringLiteral("answers"))->layout());
    QVERIFY(grid);
    QSet<int> places;
    for (int k = 0; k < count; ++k) {
        QVERIFY(q.Group()->button(k));
        QWidget* row = q.Group()->button(k)->parentWidget();
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(row), &r, &c, &rs, &cs);
        // Position() counts the places row by row in two columns, so place 3 is row 1, column 1.
        QCOMPARE(r * 2 + c, q.Position(k));
        QCOMPARE(q.Group()->button(k)->width(), 20);
        places.insert(q.Position(k));
    }
    // Comparing sets catches both kinds of mistake: two options in one place make the set smaller,
    // and a hole brings in a number that is too high.
    QSet<int> first;
    for (int p = 0; p < count; ++p)
        first.insert(p);
    QCOMPARE(places, first);
    // Rounded up to whole rows: 5 options need (5 + 1) / 2 = 3.
    QCOMPARE(grid->rowCount(), (count + 1) / 2);
}

// The number of orders is the factorial of the count: 2, 6 and 24.
void TestExam::shuffleCoversAll_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("orders");
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 6;
    QTest::newRow("4") << 4 << 24;
}

void TestExam::shuffleCoversAll()
{
    // Every order of the places comes up about equally often.
    QFETCH(int, count);
    QFETCH(int, orders);
    // A fixed seed makes the run repeatable, so the limits below cannot fail by chance on one run
    // and hold on the next.
    QRandomGenerator random(20261220);
    QHash<QString, int> seen;
    const int each = 1000;
    // For four places this makes 24000 shuffles, about 1000 for each order. A count from 801 to
    // 1199 is accepted, which a biased shuffle would miss.
    for (int i = 0; i < each * orders; ++i) {
        QString order;
        for (int p : WQuestion::Shuffle(random, count))
            order += QString::number(p);
        seen[order]++;
    }
    // Needed before the loop: an order that never came up has no entry in the hash, so the loop
    // alone would not notice it.
    QCOMPARE(seen.size(), orders);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() > each * 8 / 10 && it.value() < each * 12 / 10, qPrintable(it.key()));
}

// The learner chooses an answer with a click on its text as well as on its circle.
void TestExam::answerByText()
{
    const QString why = XInput::Unavailable();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    Env env(Data());
    auto exam = env.Row(ExamElement(1, Rules()));
    env.view->Show(exam.get());
    // Real clicks go to whatever the X server shows at that point, so the window must be on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&env.host));
    QVERIFY(XInput::Click(env.view->StartButton()));
    QTRY_VERIFY(env.view->QuestionsBox()->isVisible());
    WQuestion* q = env.view->Questions().first();
    // Each option differs from the one before it, so every click has to change the answer; a click
    // that is lost cannot pass unseen.
    for (int k : {2, 0, 3, 1}) {
        QAbstractButton* radio = q->Group()->button(k);
        auto* label = radio->parentWidget()->findChild<QLabel*>();
        QVERIFY(label);
        // On the text itself: a few letters in from where it starts.
        const int start =
            q->layoutDirection() == Qt::LeftToRight ? 0 : label->width() - label->sizeHint().width();
        // In a right-to-left question the text sits at the right end of the label, so its start is
        // the label's width less the text's own. If the text is wider than the label that turns
        // negative, and max() brings it back to the edge.
        QVERIFY(XInput::Click(label, QPoint(std::max(start, 0) + 8, label->height() / 2)));
        QTRY_COMPARE(q->Answer(), k);
        QVERIFY(radio->isChecked());
    }
    QVERIFY(XInput::Click(q->Group()->button(2)));
    QTRY_COMPARE(q->Answer(), 2);
    QVERIFY(XInput::Click(env.view->EndButton()));
    QTRY_VERIFY(env.view->ResultLabel()->isVisible());
    QCOMPARE(env.reports.size(), 1);
    // The record ends with the option chosen for the last answered question, which is the only one
    // here.
    QCOMPARE(env.reports.first().right(1), QByteArray(1, char(2)));
}

// Letters decide the direction; tags, digits and signs do not, as the rows with markup and with a
// leading sum show. Without any letter the question reads from right to left.
void TestExam::direction_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("English") << "Which tag starts a paragraph?" << false;
    QTest::newRow("English in markup") << "<b>Which</b> tag?" << false;
    QTest::newRow("Persian") << "کدام برچسب یک بند را آغاز می‌کند؟" << true;
    QTest::newRow("Persian after a number") << "2 + 2 = ? چند" << true;
    QTest::newRow("no letters") << "2 + 2 = ?" << true;
}

// Each question reads in the direction of its own text: an English question starts on the left,
// its question mark on the right; a Persian one the other way round, on the same page.
void TestExam::direction()
{
    QFETCH(QString, desc);
    QFETCH(bool, rightToLeft);
    Env env(Data());
    QJsonObject element = ExamElement(0, Rules());
    element.insert(QStringLiteral("items"),
                   QJsonArray{QJsonObject{{QStringLiteral("_id"), Hex(NewId())},
                                          {QStringLiteral("desc"), desc},
                                          {QStringLiteral("opts"), QJsonArray{"a", "b"}}}});
    auto exam = env.Row(element);
    env.view->Show(exam.get());
    env.Click(env.view->StartButton());
    QVERIFY(QTest::qWaitForWindowExposed(&env.host));
    WQuestion* q = env.view->Questions().first();
    QTRY_VERIFY(q->isVisible());
    QCOMPARE(q->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    auto* text = q->findChildren<QLabel*>().first();
    QVERIFY(text->text().startsWith(QStringLiteral("<div>") + QChar(rightToLeft ? 0x200F : 0x200E)));
    // Where its ink lies: against the left edge, or against the right.
    const QImage shot = text->grab().toImage();
    // The start values are the reverse of any real range, so an image without dark pixels leaves
    // right at -1 and fails below instead of passing as a text at the edge.
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(right >= 0);
    const QString ink = QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(shot.width());
    // Both sides are checked because a text that fills the label would touch both edges and say
    // nothing about the direction.
    if (rightToLeft)
        QVERIFY2(right > shot.width() - 20 && left > 20, qPrintable(ink));
    else
        QVERIFY2(left < 20 && right < shot.width() - 20, qPrintable(ink));
}

void TestExam::questionPicture()
{
    QWidget host;
    host.resize(500, 500);
    QJsonObject question = Question(1, QJsonArray{"a", "b"});
    question.insert(QStringLiteral("img"), QStringLiteral("q.png"));
    auto* q = new WQuestion(1, question, Data(), &host);
    q->resize(400, 400);
    host.show();
    auto* image = q->findChild<QLabel*>(QStringLiteral("image"));
    QVERIFY(image);
    QVERIFY(!image->pixmap(Qt::ReturnByValue).isNull());
    // The height asked for gives way to the picture's proportions: 400 wide means 200 high. The
    // minimum height follows, so a layout cannot squeeze the picture, and below it shrinks again
    // with the width, to 50 at 100.
    image->resize(400, 10);
    QCOMPARE(image->height(), 200);
    QCOMPARE(image->minimumHeight(), 200);
    image->resize(100, 200);
    QCOMPARE(image->height(), 50);

    question.insert(QStringLiteral("img"), QStringLiteral("missing.png"));
    auto* missing = new WQuestion(2, question, Data(), &host);
    // The label is made even though the file is missing; it stays empty with a minimum size of one
    // pixel, and the question keeps its options.
    auto* empty = missing->findChild<QLabel*>(QStringLiteral("image"));
    QVERIFY(empty);
    QVERIFY(empty->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(empty->minimumSize(), QSize(1, 1));
    missing->resize(300, 300);
    missing->show();
    QCOMPARE(missing->findChildren<QRadioButton*>().size(), 2);

    // A picture outside the data folder is never read, however the name reaches it.
    const QDir data = Data();
    QDir outside(data.absolutePath());
    QVERIFY(outside.cdUp());
    // QFile::copy() does not overwrite, so a file that is already there counts as success. With
    // the copy in place the first two names below lead to a real picture, and an empty label
    // cannot be put down to a missing file.
    QVERIFY(QFile::copy(data.filePath(QStringLiteral("q.png")),
                        outside.filePath(QStringLiteral("outside.png"))) ||
            QFile::exists(outside.filePath(QStringLiteral("outside.png"))));
    for (const QString& name :
         {QStringLiteral("../outside.png"), outside.absoluteFilePath(QStringLiteral("outside.png")),
          QStringLiteral("..\\outside.png")}) {
        question.insert(QStringLiteral("img"), name);
        auto* escaped = new WQuestion(3, question, data, &host);
        auto* label = escaped->findChild<QLabel*>(QStringLiteral("image"));
        QVERIFY(label);
        QVERIFY2(label->pixmap(Qt::ReturnByValue).isNull(), qPrintable(name));
    }
}

void TestExam::questionHtml()
{
    // The pictures in the question point to this local server, so an attempt to fetch one would
    // show up as a connection.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    QWidget host;
    host.resize(500, 500);
    const QJsonObject question{
        {QStringLiteral("_id"), Hex(NewId())},
        {QStringLiteral("desc"),
         QStringLiteral("<b>Bold</b> <a href='%1'>link</a><img src='%1x.png'>").arg(remote)},
        {QStringLiteral("opts"), QJsonArray{QStringLiteral("<i>x</i><img src='%1y.png'>").arg(remote)}}};
    auto* q = new WQuestion(3, question, Data(), &host);
    q->resize(500, 300);
    host.show();
    // Painted at once and not at the next event, so that anything the labels load when they are
    // drawn has been asked for before the checks.
    host.repaint();
    QCoreApplication::processEvents();
    // No label may open links or react to the mouse as text. The options are covered as well as
    // the question, since they too come from the course as HTML.
    for (QLabel* label : q->findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(!label->openExternalLinks());
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
    }
    QVERIFY(!server.hasPendingConnections());
    // With a time of 0 this does not wait: it looks once for a connection that has arrived but has
    // not been taken in by the event loop.
    QVERIFY(!server.waitForNewConnection(0));
}

// The rules are looked for as parts of the line, in no fixed order. With a wait of 90 minutes the
// rule says 2 hours, rounded, while the countdown is exact at 1:30:0.
void TestExam::pageLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("failed"); // 1 of 2 correct
    QTest::addColumn<QString>("retake"); // the countdown's caption
    QTest::newRow("English") << "English"
                             << QStringList{"Required for the next lessons", "Pass mark: 60% correct",
                                            "Time limit: 15 min", "Retake after: 2 h"}
                             << "1 of 2 answers correct: below the pass mark."
                             << "You can take the exam again in: 1:30:0";
    QTest::newRow("Farsi") << "Farsi"
                           << QStringList{"پیش نیاز مطالب بعدی", "حداقل درصد صحیح: 60", "مدت آزمون: 15 دقیقه",
                                          "شرکت مجدد: 2 ساعت"}
                           << "پاسخ صحیح به 1 از 2 سوال، حداقل نمره کسب نشد."
                           << "شرکت مجدد در آزمون پس از: 1:30:0";
    QTest::newRow("Arabic") << "Arabic"
                            << QStringList{"مطلوب للدروس التالية", "الحد الأدنى للإجابات الصحيحة: 60٪",
                                           "مدة الاختبار: 15 دقيقة", "إعادة الاختبار بعد: 2 ساعة"}
                            << "أجبت إجابة صحيحة عن 1 من 2 سؤالًا، ولم تحصل على الحد الأدنى من الدرجة."
                            << "يمكنك إعادة الاختبار بعد: 1:30:0";
    QTest::newRow("Kurdi") << "Kurdi"
                           << QStringList{"پێویستە بۆ وانەکانی دواتر", "کەمترین ڕێژەی وەڵامی دروست: 60٪",
                                          "ماوەی تاقیکردنەوە: 15 خولەک", "دووبارەکردنەوە دوای: 2 کاتژمێر"}
                           << "وەڵامی دروستت دایەوە بۆ 1 لە 2 پرسیار، کەمترین نمرەت بەدەست نەهێنا."
                           << "دەتوانیت دوای ئەم ماوەیە دووبارە تاقیکردنەوە بکەیتەوە: 1:30:0";
}

// The page's fixed texts read in the learner's language, and the page in its direction: the
// rules, the result and the wait before a retake.
void TestExam::pageLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, rules);
    QFETCH(QString, failed);
    QFETCH(QString, retake);
    const Screens::Language translation(language);
    // The view takes its direction while it is built, so the setting is changed just for that
    // moment. It is put back before the first check, because a failing check leaves the function
    // and later tests would inherit the changed value.
    const bool ltr = Config::Get().ltr;
    Config::Get().ltr = translation.English();
    Env env(Data());
    Config::Get().ltr = ltr;
    QCOMPARE(env.view->layoutDirection(), translation.English() ? Qt::LeftToRight : Qt::RightToLeft);
    Rules r;
    r.mark = 60;
    r.minutes = 15;
    r.wait = 90;
    r.preq = 1;
    auto exam = env.Row(ExamElement(2, r));
    env.view->Show(exam.get());
    QVERIFY(QTest::qWaitForWindowExposed(&env.host));
    // The document strips the markup and resolves entities, so the texts can be compared as the
    // learner reads them.
    QTextDocument shown;
    shown.setHtml(env.view->RulesLabel()->text());
    const QString line = shown.toPlainText();
    for (const QString& rule : rules)
        QVERIFY2(line.contains(rule), qPrintable(line));
    env.Click(env.view->StartButton());
    // One right of two is 50 percent, below the mark of 60, so the page shows the failure and the
    // wait.
    env.Answer({0, 1});
    env.Click(env.view->EndButton());
    QTRY_VERIFY(env.view->ResultLabel()->isVisible());
    shown.setHtml(env.view->ResultLabel()->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("› ") + failed);
    QVERIFY(env.view->WaitLabel()->isVisible());
    QCOMPARE(env.view->WaitLabel()->text(), QStringLiteral("› ") + retake);
}

// Pictures for the documentation, made only when VARNIO_SCREENS names a folder.
void TestExam::screens()
{
    const QString folder = Screens::Folder();
    if (folder.isEmpty())
        QSKIP("VARNIO_SCREENS is not set");
    const Screens::Look look;
    for (const QString& name : {QStringLiteral("English"), QStringLiteral("Farsi")}) {
        const Screens::Language language(name);
        const bool english = language.English();
        const QString suffix = language.Suffix();
        // Set before the Env, since the view reads the direction when it is built.
        Config::Get().ltr = english;

        Env env(Data());
        env.host.resize(560, 760);
        env.view->resize(env.host.size());
        Rules r;
        r.mark = 60;
        r.minutes = 15;
        r.wait = 90;
        r.preq = 1;
        QJsonObject element =
            ExamElement(0, r, english ? QStringLiteral("Chapter One Exam") : QStringLiteral("آزمون فصل اول"));
        QJsonArray items;
        const QStringList texts =
            english ? QStringList{"Which tag starts a paragraph?", "Which picture shows a square?"}
                    : QStringList{"کدام برچسب یک بند را آغاز می‌کند؟",
                                  "کدام تصویر مربع است؟"};
        // The options are shown as HTML, so the tags that the learner should read are written with
        // entities; bare tags would be taken as markup and vanish.
        items.append(
            QJsonObject{{"_id", Hex(NewId())},
                        {"desc", texts.at(0)},
                        {"opts", QJsonArray{"&lt;p&gt;", "&lt;br&gt;", "&lt;img&gt;", "&lt;pre&gt;"}}});
        items.append(QJsonObject{
            {"_id", Hex(NewId())},
            {"desc", texts.at(1)},
            {"img", "q.png"},
            {"opts", QJsonArray{english ? "The first" : "اولی", english ? "The second" : "دومی"}}});
        element.insert(QStringLiteral("items"), items);
        auto exam = env.Row(element);
        env.view->Show(exam.get());
        env.Click(env.view->StartButton());
        env.Answer({0, 1});
        // 15 minutes are 900 seconds, and tick 83 shows 901 - 83 = 818 of them, so the picture has
        // 00:13:38 on its timer.
        Tick(env.view->ExamTimer(), 83);
        Settle();
        QVERIFY(env.host.grab().save(folder + "/exam-running-" + suffix + ".png"));
        // The first answer stays at 0 and the second is corrected to 0. That makes 100 percent, so
        // the second picture shows a pass.
        env.Answer({-1, 0});
        env.Click(env.view->EndButton());
        QVERIFY(exam->passed);
        // The questions stay visible after a pass and the result is added, so the layout has to
        // come to rest again before the picture is taken.
        Settle();
        QVERIFY(env.host.grab().save(folder + "/exam-passed-" + suffix + ".png"));
    }
    Config::Get().ltr = false;
}

VARNIO_TEST_MAIN(TestExam)
#include "tst_exam.moc"
