// The error overlay's kind table, its buttons and help links, and the loading overlay.
#include "app/Shell.h"
#include "course/MError.h"
#include "course/MLoad.h"
#include "player/WLoad.h"
#include "support/Browser.h"
#include "support/Screens.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Something like a paused video frame for the overlays to sit on.
QPixmap Backdrop(const QSize& size)
{
    // A pixmap made from a size alone starts with undefined pixels, so the gradient has to cover
    // its whole rectangle before anything else is drawn on it.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x2a, 0x6f, 0x97));
    gradient.setColorAt(1, QColor(0xe0, 0x8e, 0x45));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::NoPen);
    // An alpha of 70 out of 255 lets the gradient shine through, so the discs lighten the backdrop
    // instead of covering it.
    painter.setBrush(QColor(255, 255, 255, 70));
    // The centres follow the size but the radii are fixed: at 640 x 360 this disc sits at (160,
    // 120) and the next at (480, 240), whose radius of 120 just reaches the bottom edge.
    painter.drawEllipse(QPoint(size.width() / 4, size.height() / 3), 90, 90);
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() * 2 / 3), 120, 120);
    return pixmap;
}

// Folds the overlay's buttons into one number that can be compared with a mask such as help |
// retry. This works only while each button value is a bit of its own. It asks isHidden() rather
// than isVisible(), so the answer depends on what the overlay did to the button and not on whether
// the windows around it are shown.
int VisibleButtons(const MError& error)
{
    int flags = 0;
    for (MError::Button b : {MError::HelpButton, MError::SupportButton, MError::RetryButton,
                             MError::RedownloadButton, MError::ExamButton})
        if (!error.ButtonOf(b)->isHidden())
            flags |= b;
    return flags;
}
} // namespace

// QTest calls initTestCase first and then the other slots in the order declared here; kinds_data
// fills the table from which kinds runs once per row. The tests that need a parent build a fresh
// overlay on host_, so no message, button or anchor passes from one test to the next.
class TestOverlays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void kindZeroHides();
    void icons();
    void buttonSignals();
    void helpOpensAnchor();
    void helpAnchorStays();
    void loading();
    void networkHelp();
    void screens();

private:
    // Parent of overlays that live on the stack of a test function. Being a member, it outlives
    // them; each overlay leaves its parent when the function returns, so nothing is deleted twice.
    QWidget host_;
};

void TestOverlays::initTestCase()
{
    // Help addresses are built from this base. The tests below read it back through
    // Shell::HelpBase() instead of spelling it out, so it must be set before any link is opened.
    Shell::SetHelpBase(QStringLiteral("English"));
    host_.resize(800, 500);
    // A child widget counts as visible only while its parents are shown; without this, every
    // isVisible() check on an overlay would fail.
    host_.show();
}

void TestOverlays::kinds_data()
{
    // The first three columns are what goes into Show(), the other four what must come out. The
    // values of each row follow this order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("anchor");

    // QTest checks the type of each value against its column, and the buttons column holds int, so
    // the enum values are copied into ints first.
    const int help = MError::HelpButton, support = MError::SupportButton, retry = MError::RetryButton,
              redl = MError::RedownloadButton, exam = MError::ExamButton;
    // U+200E is the left-to-right mark. The row that uses this volume expects the mark to reach
    // the message along with the drive letter.
    const QString volume = QChar(0x200E) + QStringLiteral("D:");
    // No translator is installed, so the keys show with their numbers filled in.
    QTest::newRow("1 new version") << 1 << 0 << ""
                                   << "App UpNew." << help << "App DL"
                                   << "../#p1";
    // The code ends up in two places: 5 gives both the number in the message and the end of the
    // anchor, net5.
    QTest::newRow("3 network") << 3 << 5 << ""
                               << "App Net 5." << help << "Net Help"
                               << "errors#net5";
    QTest::newRow("4 audio") << 4 << 2 << ""
                             << "App Aduio 2." << help << "Err Help"
                             << "settings#aud-err";
    QTest::newRow("5 exam") << 5 << 0 << ""
                            << "App Exam." << exam << ""
                            << "";
    QTest::newRow("6 course unread") << 6 << 0 << ""
                                     << "Course Unread." << 0 << ""
                                     << "";
    // A text takes the place of the number in the message, but the anchor is still made from the
    // code: 6 gives net6.
    QTest::newRow("3 network in words")
        << 3 << 6 << "the server's certificate has expired"
        << "App Net Reason the server's certificate has expired." << help << "Net Help"
        << "errors#net6";
    QTest::newRow("11 open") << 11 << 2 << ""
                             << "File Open 2." << (help | retry) << "Err Help"
                             << "errors#fopen";
    QTest::newRow("12 read") << 12 << 5 << ""
                             << "File Read 5." << (help | retry) << "Err Help"
                             << "errors#fread";
    QTest::newRow("13 write") << 13 << 28 << ""
                              << "File Write 28." << (help | retry) << "Err Help"
                              << "errors#fwrite";
    QTest::newRow("14 space") << 14 << 120 << volume << "File Space " + volume + " < 120." << (help | retry)
                              << "Err Help"
                              << "errors#fspace";
    // A volume that looks like placeholders must come through untouched. Were the values filled in
    // one after the other, the 7 would land in the volume's own %1.
    QTest::newRow("14 percent in volume") << 14 << 7 << "%2%1"
                                          << "File Space %2%1 < 7." << (help | retry) << "Err Help"
                                          << "errors#fspace";
    QTest::newRow("15 parse") << 15 << 0 << ""
                              << "File Parse." << (help | retry | redl) << "Err Help"
                              << "errors#fparse";
    QTest::newRow("16 damaged") << 16 << 0 << ""
                                << "File Damaged." << redl << ""
                                << "";
    // Here the text is the entire message, so it appears exactly as passed, including its two full
    // stops.
    QTest::newRow("17 needs the network") << 17 << 0 << "DL Not Stored 127.0.0.1 Net Refused.."
                                          << "DL Not Stored 127.0.0.1 Net Refused.." << retry << ""
                                          << "";
    // Kind and code decide together: with this code, 602 and 603 read like kind 16 and offer only
    // the new download, while 602 with -22 and 600 with this same code, further down, are play
    // errors that offer a retry too.
    QTest::newRow("602 unreadable media") << 602 << -1094995529 << ""
                                          << "File Damaged." << redl << ""
                                          << "";
    QTest::newRow("603 unreadable media") << 603 << -1094995529 << ""
                                          << "File Damaged." << redl << ""
                                          << "";
    // 550 and 580 to 584 have messages of their own, so they must be matched before the general
    // 5xx case, which would offer a retry for each of them.
    QTest::newRow("550 update required") << 550 << 0 << ""
                                         << "App UpReq." << help << "App DL"
                                         << "../#p1";
    QTest::newRow("580 unknown") << 580 << 0 << ""
                                 << "DL Unknown." << 0 << ""
                                 << "";
    QTest::newRow("581 newer player") << 581 << 0 << ""
                                      << "DL UpReq." << help << "App DL"
                                      << "../#p1";
    QTest::newRow("582 incomplete") << 582 << 0 << ""
                                    << "DL Incomplete." << 0 << ""
                                    << "";
    QTest::newRow("583 expired") << 583 << 0 << ""
                                 << "DL Expired." << support << ""
                                 << "";
    QTest::newRow("584 limited") << 584 << 0 << ""
                                 << "DL Limited." << support << ""
                                 << "";
    // Any other 5xx of the content network is passing trouble of a host: the learner may retry.
    QTest::newRow("503 busy host") << 503 << 0 << ""
                                   << "App Net 503." << retry << ""
                                   << "";
    QTest::newRow("599 other 5xx") << 599 << 0 << ""
                                   << "App Net 599." << retry << ""
                                   << "";
    // The message has a single dash: 602 and -22 read 602-22. The unknown error keeps the sign
    // besides its dash, so -3 and -4 read -3--4 below.
    QTest::newRow("602 play") << 602 << -22 << ""
                              << "App Play 602-22." << (retry | redl) << ""
                              << "";
    QTest::newRow("600 play") << 600 << -1094995529 << ""
                              << "App Play 600-1094995529." << (retry | redl) << ""
                              << "";
    QTest::newRow("20 unknown") << 20 << 9 << ""
                                << "Unknown Error 20-9." << 0 << ""
                                << "";
    // For a kind without an entry, a text replaces the message with the numbers. The tags must
    // show as typed, which the text format check in kinds() backs up.
    QTest::newRow("20 with text") << 20 << 9 << "Disk <b>gone</b>"
                                  << "Disk <b>gone</b>" << 0 << ""
                                  << "";
    QTest::newRow("negative kind") << -3 << -4 << ""
                                   << "Unknown Error -3--4." << 0 << ""
                                   << "";
    // A gap between the listed kinds 1 and 3 must fall through to the unknown error, not to a
    // neighbour.
    QTest::newRow("2 not listed") << 2 << 1 << ""
                                  << "Unknown Error 2-1." << 0 << ""
                                  << "";
}

void TestOverlays::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, buttons);
    QFETCH(QString, caption);
    QFETCH(QString, anchor);

    // A new overlay for each row, so a button or anchor left by the row before cannot make this
    // one pass.
    MError error(&host_);
    error.resize(host_.size()); // the main area gives its overlays the full size
    error.Show(kind, code, text);
    QVERIFY(error.isVisible());
    QCOMPARE(error.MessageLabel()->text(), message);
    // Outside texts are never read as markup.
    QCOMPARE(error.MessageLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(VisibleButtons(error), buttons);
    // With no button to show, the whole foot goes, as for 580 or 582.
    QCOMPARE(error.Foot()->isHidden(), buttons == 0);
    // Caption and anchor belong to the help button. In rows without it, such as 584, the empty
    // strings are fillers and are not compared.
    if (buttons & MError::HelpButton) {
        QCOMPARE(error.ButtonOf(MError::HelpButton)->text(), caption);
        QCOMPARE(error.Anchor(), anchor);
    }
}

void TestOverlays::kindZeroHides()
{
    MError error(&host_);
    error.resize(host_.size());
    // Shown first, because the last check would prove nothing on an overlay that had never been
    // visible.
    error.Show(580, 0, QString());
    QVERIFY(error.isVisible());
    error.Show(0, 0, QString());
    QVERIFY(error.isHidden());
}

void TestOverlays::icons()
{
    MError error(&host_);
    error.resize(host_.size());
    error.Show(1, 0, QString());
    QVERIFY(error.IsWarning());
    // Copies of one pixmap share their cache key, so different keys mean that another pixmap was
    // set; the pixels themselves are not compared.
    const qint64 warning = error.IconLabel()->pixmap(Qt::ReturnByValue).cacheKey();
    error.Show(3, 1, QString());
    QVERIFY(!error.IsWarning());
    const QPixmap icon = error.IconLabel()->pixmap(Qt::ReturnByValue);
    QVERIFY(icon.cacheKey() != warning);
    // The size is checked only if the image is among the program's resources. Dividing by the
    // device pixel ratio gives the logical size: 160 pixels at a ratio of 2 are still 80.
    if (QFile::exists(QStringLiteral(":/img/error.svg")))
        QCOMPARE(icon.size() / icon.devicePixelRatio(), QSize(80, 80));
}

void TestOverlays::buttonSignals()
{
    MError error(&host_);
    error.resize(host_.size());
    // Kind 15 offers retry and redownload at once, so one Show() serves two clicks. The exam and
    // support buttons belong to other kinds, hence the calls before their clicks.
    error.Show(15, 0, QString());
    QSignalSpy retry(&error, &MError::Retry);
    QSignalSpy redownload(&error, &MError::Redownload);
    QSignalSpy exam(&error, &MError::GoToExam);
    QSignalSpy support(&error, &MError::Support);
    QTest::mouseClick(error.ButtonOf(MError::RetryButton), Qt::LeftButton);
    QTest::mouseClick(error.ButtonOf(MError::RedownloadButton), Qt::LeftButton);
    error.Show(5, 0, QString());
    QTest::mouseClick(error.ButtonOf(MError::ExamButton), Qt::LeftButton);
    error.Show(584, 0, QString());
    QTest::mouseClick(error.ButtonOf(MError::SupportButton), Qt::LeftButton);
    // Counted after all four clicks: exactly one each also shows that no button sent another
    // button's signal.
    QCOMPARE(retry.count(), 1);
    QCOMPARE(redownload.count(), 1);
    QCOMPARE(exam.count(), 1);
    QCOMPARE(support.count(), 1);
}

void TestOverlays::helpOpensAnchor()
{
    // Must exist before the first click, since the addresses are collected in its opened list.
    Browser browser;
    MError error(&host_);
    error.resize(host_.size());
    error.Show(3, 7, QString());
    QTest::mouseClick(error.ButtonOf(MError::HelpButton), Qt::LeftButton);
    error.Show(550, 0, QString());
    QTest::mouseClick(error.ButtonOf(MError::HelpButton), Qt::LeftButton);
    QCOMPARE(browser.opened.size(), 2);
    QCOMPARE(browser.opened.at(0), QUrl(Shell::HelpUrl(QStringLiteral("errors#net7"))));
    // Compared as a string to show that the ../ of the anchor is passed on as it stands and not
    // resolved beforehand.
    QCOMPARE(browser.opened.at(1).toString(),
             QStringLiteral("https://") + Shell::HelpBase() + QStringLiteral("/player/help/../#p1"));
}

void TestOverlays::helpAnchorStays()
{
    MError error(&host_);
    error.resize(host_.size());
    // Kind 11 sets the anchor that the plain message after it must leave alone.
    error.Show(11, 2, QString());
    error.Message(QStringLiteral("Something else."), MError::HelpButton | MError::RetryButton);
    // The plain message hides the help button even with bit 0 set, and keeps the old anchor.
    QCOMPARE(VisibleButtons(error), int(MError::RetryButton));
    QVERIFY(!error.Foot()->isHidden());
    QCOMPARE(error.Anchor(), QStringLiteral("errors#fopen"));
}

void TestOverlays::loading()
{
    MLoad load(&host_);
    load.resize(host_.size());
    QVERIFY(load.isHidden());
    // Two states are followed here: isHidden() is the widget's own, IsHidden() is what the overlay
    // remembers. They agree until the last step of this test, where they part.
    QVERIFY(load.IsHidden());

    // Any progress below 1 brings up the overlay with its spinner; with an empty text, the message
    // and the help button stay away.
    load.Progress(0.5, QString());
    QVERIFY(load.isVisible());
    QVERIFY(!load.IsHidden());
    QVERIFY(load.Spinner()->isVisible());
    QVERIFY(load.MessageLabel()->isHidden());
    QVERIFY(load.HelpButton()->isHidden());

    // Progress may fall, here from 0.5 to 0.25. The text is what brings in the message and the
    // help button.
    load.Progress(0.25, QStringLiteral("Waiting for the network"));
    QVERIFY(load.MessageLabel()->isVisible());
    QCOMPARE(load.MessageLabel()->text(), QStringLiteral("Waiting for the network"));
    QVERIFY(load.HelpButton()->isVisible());

    // Reaching 1 ends the loading: the overlay hides itself without a call to Hide().
    load.Progress(1.0, QString());
    QVERIFY(load.isHidden());
    QVERIFY(load.IsHidden());
    QVERIFY(load.Spinner()->isHidden());

    // A second hide leaves alone whatever showed the overlay in between.
    load.show();
    load.Hide();
    QVERIFY(load.isVisible());
    QVERIFY(load.IsHidden());
}

void TestOverlays::networkHelp()
{
    Browser browser;
    MLoad load(&host_);
    load.resize(host_.size());
    // A progress of 0 still shows the overlay, and the text is needed because the help button
    // appears only with a message.
    load.Progress(0, QStringLiteral("Slow"));
    QTest::mouseClick(load.HelpButton(), Qt::LeftButton);
    // Comparing the whole list also checks that one click opens one page only.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://") + Shell::HelpBase() + "/player/")});
}

// Pictures for the documentation, made only when VARNIO_SCREENS names a folder.
void TestOverlays::screens()
{
    const QString folder = Screens::Folder();
    if (folder.isEmpty())
        QSKIP("VARNIO_SCREENS is not set");
    const Screens::Look look;
    for (const QString& name : {QStringLiteral("English"), QStringLiteral("Farsi")}) {
        const Screens::Language language(name);
        // Part of each file name, so the pictures of the second language do not overwrite those of
        // the first.
        const QString suffix = language.Suffix();
        {
            // The label is declared before its overlay, so the overlay is destroyed first. The
            // other way round, the label would try to delete a child that lives on the stack. The
            // block ends both before the next picture.
            QLabel back;
            back.setPixmap(Backdrop(QSize(640, 360)));
            back.resize(640, 360);
            MError error(&back);
            // The label has no layout to stretch its child, so the overlay is given the full size
            // by hand.
            error.resize(back.size());
            error.Show(15, 0, QString());
            back.show();
            QVERIFY(back.grab().save(folder + "/exam-error-" + suffix + ".png"));
        }
        {
            QLabel back;
            back.setPixmap(Backdrop(QSize(640, 360)));
            back.resize(640, 360);
            MLoad load(&back);
            load.resize(back.size());
            // Any value below 1 keeps the overlay up for the picture; 0.42 leaves the arc partly
            // drawn.
            load.Progress(0.42, language.English() ? QStringLiteral("Waiting for the network")
                                                   : QStringLiteral("در انتظار شبکه"));
            back.show();
            QTest::qWait(700); // let the arc turn into a typical pose; pictures only, no check
            QVERIFY(back.grab().save(folder + "/exam-loading-" + suffix + ".png"));
        }
    }
}

VARNIO_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
