// What the learner reads when something fails, on the real window with the English catalogue:
// a damaged download offers a new one, a download that fails says why in words with the
// server's whole name at once, a refused certificate says what is wrong with it, a course
// that cannot be read ends its opening with a message; notices come when the learner acts (the
// rate notice on a rise) and count right ("1 file").
// ctest: platform=xcb
// ctest: timeout=600
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/E2eCourse.h"
#include "support/EnvVar.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "app/CourseStore.h"
#include "app/Win.h"
#include "course/MError.h"
#include "course/MLoad.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Downloader.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

constexpr int kWait = 30000;

int VisibleButtons(const MError* error)
{
    int flags = 0;
    for (MError::Button b : {MError::HelpButton, MError::SupportButton, MError::RetryButton,
                             MError::RedownloadButton, MError::ExamButton})
        if (error->ButtonOf(b)->isVisible())
            flags |= b;
    return flags;
}

QString ErrorText(Win& win)
{
    MError* error = win.Main()->Error();
    return error->isVisible() ? error->MessageLabel()->text() : QString();
}

QString LoadText(Win& win)
{
    QLabel* label = win.Main()->LoadOverlay()->MessageLabel();
    return label->isVisible() ? label->text() : QString();
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loopback port nothing listens on: taken and given back.
QByteArray ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QByteArray::number(port);
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    QString folder_;
    std::unique_ptr<Win> win_;
    QTranslator translator_;
    bool translated_ = false;

    // The stand-in servers with the test course stored in the library (stored: with its
    // document, as after an earlier opening; else only its folder, as before the first).
    void Serve(bool stored, const DevServer::Options& options = DevServer::Options())
    {
        fx_ = std::make_unique<DevServerFixture>(options);
        QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
        QString error;
        QVERIFY2(E2eCourse::Install(fx_->Server(), &e_, &error), qPrintable(error));
        if (stored) {
            folder_ = CourseRows::Add(e_.course.lid, e_.course.cid, e_.course.info, &e_.course.data,
                                      e_.course.sync);
        } else {
            folder_ = QDir(storage_->Root()).filePath(QStringLiteral("course"));
            QVERIFY(CourseRows::AddFolder(e_.course, folder_));
        }
    }

    WCourse* CourseRow()
    {
        for (WCourse* row : win_->Side()->Courses()->findChildren<WCourse*>())
            if (row->cid == e_.course.cid && row->isVisible())
                return row;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
        Learner::StartUp();
    }
    void init()
    {
        storage_ = std::make_unique<TempStorage>();
        QVERIFY(storage_->OpenDatabase());
        Learner::Language(&translator_, &translated_, QStringLiteral("English"));
        QVERIFY(translated_);
    }
    void cleanup()
    {
        Dialogs::CloseAll();
        win_.reset();
        fx_.reset();
        storage_.reset();
    }

    void damagedDownload_data();
    void damagedDownload();
    void downloadFailureInWords_data();
    void downloadFailureInWords();
    void certificateFault_data();
    void certificateFault();
    void unreadableCourseEndsOpening_data();
    void unreadableCourseEndsOpening();
    void rateNoticeOnRise_data();
    void rateNoticeOnRise();
    void deleteQuestionCountsFiles_data();
    void deleteQuestionCountsFiles();
};

void TestMessages::damagedDownload_data()
{
    QTest::addColumn<bool>("header"); // the header is sound, the media behind it is not
    QTest::newRow("no known header") << false;
    QTest::newRow("media unreadable") << true;
}

// A cache file that cannot be read is a damaged download: the message says so and its one
// button downloads it anew, after which the lesson plays.
void TestMessages::damagedDownload()
{
    QFETCH(bool, header);
    Serve(true);
    const QString path = QDir(folder_).filePath(E2eCourse::File(e_.audio));
    const QByteArray whole = fx_->Server().FileBytes(E2eCourse::File(e_.audio));
    QVERIFY(whole.size() > 400);
    {
        // As long as the whole file, so that nothing is asked of the network first.
        QByteArray damaged(whole.size(), '\x7f');
        if (header)
            damaged.replace(0, 184, whole.left(184));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    QList<QByteArray> started;
    QVERIFY(Learner::NewWindow(&win_, &started));
    Learner::OpenCourse(*win_, e_.course.cid);
    Learner::ClickRow(*win_, e_.audio);
    QTRY_VERIFY_WITH_TIMEOUT(!ErrorText(*win_).isEmpty(), kWait);
    QCOMPARE(ErrorText(*win_), QStringLiteral("The downloaded file is damaged. Redownload it to play it."));
    MError* error = win_->Main()->Error();
    QCOMPARE(VisibleButtons(error), int(MError::RedownloadButton));
    QCOMPARE(error->ButtonOf(MError::RedownloadButton)->text(), QStringLiteral("Redownload"));

    Learner::Click(error->ButtonOf(MError::RedownloadButton));
    QTRY_VERIFY_WITH_TIMEOUT(started.contains(e_.audio), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Read(path), whole, kWait);
    QVERIFY(!error->isVisible());
}

void TestMessages::downloadFailureInWords_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("reason");
    QTest::newRow("HTTP 400") << false << "the server answered with HTTP status 400";
    QTest::newRow("offline") << true << "the server refused the connection";
}

// A lesson never downloaded whose download fails says so at once, in words, with the content
// server's whole name (not Qt's error number after half a minute of spinner).
void TestMessages::downloadFailureInWords()
{
    QFETCH(bool, offline);
    QFETCH(QString, reason);
    Serve(true);
    std::unique_ptr<EnvVar> service, cdn;
    QString port = QString::number(fx_->Server().CdnPort());
    if (offline) {
        // Neither server answers: the course opens from its stored document, with the access
        // segment an earlier opening stored.
        CourseStore::SetAccess(e_.course.lid, e_.course.cid, e_.course.access);
        const QByteArray closed = ClosedPort();
        service = std::make_unique<EnvVar>("VARNIO_SERVICE_HOST", "127.0.0.1:" + closed);
        cdn = std::make_unique<EnvVar>("VARNIO_CDN_DOMAIN", "1:" + closed);
        port = QString::fromLatin1(closed);
    } else {
        DevServer::Fault fault = DevServer::Fault::Status(400);
        fault.times = -1;
        fx_->Server().ScriptMedia(E2eCourse::File(e_.audio), {fault});
    }
    QVERIFY(Learner::NewWindow(&win_));
    Learner::OpenCourse(*win_, e_.course.cid);
    Learner::ClickRow(*win_, e_.audio);
    QTRY_VERIFY_WITH_TIMEOUT(!LoadText(*win_).isEmpty(), kWait);
    // Before the point where the old code first spoke, ten rounds of every host.
    Downloader* fetcher = win_->Engine()->Fetcher();
    QVERIFY2(fetcher->attempt < 10 * fetcher->Servers().size() || fetcher->Servers().isEmpty(),
             qPrintable(QString::number(fetcher->attempt)));
    const QString text = LoadText(*win_);
    const QRegularExpression expected(
        QStringLiteral(
            "^This lesson has not been downloaded yet, and downloading it from 127\\.0\\.\\d+\\.1:%1 "
            "failed: %2\\.$")
            .arg(port, QRegularExpression::escape(reason)));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    QVERIFY(win_->Main()->LoadOverlay()->HelpButton()->isVisible());
}

void TestMessages::certificateFault_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong name") << "wrongname"
                                << "the server's certificate is made out to another name";
    QTest::newRow("expired") << "expired"
                             << "the server's certificate has expired";
    QTest::newRow("not yet valid")
        << "early"
        << "the server's certificate is not valid yet: check the computer's date and "
           "clock";
}

// The course server presents a certificate of the trusted CA with one flaw; the first opening
// of a course says which, not "error 6".
void TestMessages::certificateFault()
{
    QFETCH(QString, certificate);
    QFETCH(QString, reason);
    DevServer::Options options;
    options.certificate = certificate;
    Serve(false, options);
    QVERIFY(Learner::NewWindow(&win_));
    QTRY_VERIFY_WITH_TIMEOUT(CourseRow(), kWait);
    Learner::Click(CourseRow());
    QTRY_VERIFY_WITH_TIMEOUT(!ErrorText(*win_).isEmpty(), kWait);
    QCOMPARE(ErrorText(*win_), QStringLiteral("Could not connect to the course server: %1.").arg(reason));
    QVERIFY(win_->Main()->LoadOverlay()->IsHidden());
}

void TestMessages::unreadableCourseEndsOpening_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("rowStays");
    QTest::newRow("row gone") << "DELETE FROM courses" << false;
    QTest::newRow("read error") << "ALTER TABLE courses RENAME TO gone" << true;
}

// The course's row is gone or cannot be read when the learner clicks it: the spinner ends in
// a message, and the course list is there to go on with.
void TestMessages::unreadableCourseEndsOpening()
{
    QFETCH(QString, statement);
    QFETCH(bool, rowStays);
    Serve(true);
    QVERIFY(Learner::NewWindow(&win_));
    QTRY_VERIFY_WITH_TIMEOUT(CourseRow(), kWait);
    QSqlQuery query;
    QVERIFY(query.exec(statement));
    Learner::Click(CourseRow());
    QTRY_VERIFY_WITH_TIMEOUT(!ErrorText(*win_).isEmpty(), kWait);
    QCOMPARE(ErrorText(*win_),
             QStringLiteral("This course could not be read from the library. Choose it again "
                            "in the course list, or add it again with its activation code."));
    QVERIFY(win_->Main()->LoadOverlay()->IsHidden());
    QVERIFY(!win_->IsOpening());
    QVERIFY(!win_->IsCourseOpen());
    QVERIFY(win_->Side()->isEnabled());
    QVERIFY(win_->Side()->Courses()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(CourseRow() != nullptr, rowStays, kWait);
}

void TestMessages::rateNoticeOnRise_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("stored 1.0x") << 5;
    QTest::newRow("stored 1.4x") << 9;
}

// The notice about a faster rate comes when the learner raises it, never by itself at a start,
// whatever rate was stored.
void TestMessages::rateNoticeOnRise()
{
    QFETCH(int, stored);
    Config::Get().pratea = false;
    Config::Get().prate = stored;
    Config::Get().Write(QStringLiteral("prate"), stored);
    // A course in the library: an empty one gives its code field the first focus, which takes
    // "]" as text.
    Serve(true);
    QVERIFY(Learner::NewWindow(&win_));
    QTRY_VERIFY_WITH_TIMEOUT(CourseRow(), kWait);
    const QString notice = QStringLiteral("Increasing the playback speed proportionally increases the "
                                          "processing load and in devices with a weak processor, it can "
                                          "cause an interruption in the playback.");
    QVERIFY(Holds([] { return Dialogs::Visible().isEmpty(); }, 1000));
    QCOMPARE(win_->Main()->Foot()->RateControl()->Label()->text(), WRate::Text(stored));

    // "]" where the keyboard focus is raises the rate.
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight);
    QTRY_VERIFY_WITH_TIMEOUT(Dialogs::Texts().contains(notice), kWait);
    QCOMPARE(Config::Get().prate, stored + 1);
    QVERIFY(Dialogs::Click(QStringLiteral("Understand")));
    QTRY_VERIFY(Dialogs::Visible().isEmpty());
    QVERIFY(Config::Get().pratea);
}

void TestMessages::deleteQuestionCountsFiles_data()
{
    QTest::addColumn<bool>("low"); // the low variant is there beside the full one
    QTest::addColumn<QString>("files");
    QTest::newRow("one file") << false << "1 file";
    QTest::newRow("both variants") << true << "2 files";
}

// "Delete File" on a row asks about as many files as it will delete, in the singular for one.
void TestMessages::deleteQuestionCountsFiles()
{
    QFETCH(bool, low);
    QFETCH(QString, files);
    Serve(true);
    for (bool variant : {false, true}) {
        if (variant && !low)
            continue;
        const QString name = E2eCourse::File(e_.video, variant);
        QFile file(QDir(folder_).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fx_->Server().FileBytes(name));
    }
    QVERIFY(Learner::NewWindow(&win_));
    Learner::OpenCourse(*win_, e_.course.cid);
    WContent* row = Learner::Row(*win_, e_.video);
    QVERIFY(row);
    QVERIFY(Menus::Choose([&] { Learner::ClickRow(*win_, e_.video, Qt::RightButton); },
                          QStringLiteral("Delete File")));
    const QString question = QStringLiteral("Are you sure you want to delete %1 of %2?")
                                 .arg(files, static_cast<WMedia*>(row)->name);
    QTRY_VERIFY_WITH_TIMEOUT(Dialogs::Texts().contains(question), kWait);
}

VARNIO_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
