// The main window against a course server that misbehaves as broken or hostile servers do:
// headers and then silence, a byte now and then, bodies without end, redirects where data was
// expected. The program stays up, ends what it started, keeps its records and stores nothing
// that is not what it asked for.
// ctest: platform=xcb
// ctest: timeout=600
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Holds.h"
#include "support/Pictures.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/Wine.h"

#include "app/Backoff.h"
#include "app/PictureQueue.h"
#include "app/Win.h"
#include "course/MError.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "player/WMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

using Service = DevServer::Service;
using Fault = DevServer::Fault;

constexpr int kWait = 20000;

QString ErrorText(Win& win)
{
    MError* error = win.Main()->Error();
    return error->isVisible() ? error->MessageLabel()->text() : QString();
}

int StoredUploads()
{
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM uploads"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Counts the program's finished requests to one path ("/": the posts to the course server).
class Finished {
public:
    Finished(Win& win, const QString& path)
    {
        QObject::connect(win.Network(), &QNetworkAccessManager::finished, &guard_,
                         [this, path](QNetworkReply* reply) {
                             const QString asked = reply->url().path();
                             if (path == QLatin1String("/") ? asked == path : asked.startsWith(path)) {
                                 ++count_;
                                 if (reply->error() != QNetworkReply::NoError)
                                     ++failed_;
                             }
                         });
    }
    int Count() const { return count_; }
    int Failed() const { return failed_; }

private:
    QObject guard_;
    int count_ = 0;
    int failed_ = 0;
};

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void silentRefreshEndsOpening_data();
    void silentRefreshEndsOpening();
    void tricklingRefreshEndsAtOverallLimit();
    void openingCanceled_data();
    void openingCanceled();
    void oversizedRefreshNotStored();
    void endlessRepliesCapped_data();
    void endlessRepliesCapped();
    void uploadRedirectKeepsRecords();
    void pictureRedirectNotStored_data();
    void pictureRedirectNotStored();
    void manyPicturesFewAtOnce();

private:
    // The sample course in the library; stored: with its document, as after an earlier opening.
    void AddCourse(bool stored);

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course course_;
    QString folder_;
};

void TestHostile::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    course_ = fx_->AddSampleCourse();
    fx_->Server().SetPicture(QStringLiteral("cover.png"), Pictures::Png(Qt::red));
    fx_->Server().SetPicture(QStringLiteral("pic.png"), Pictures::Png(Qt::blue));
}

void TestHostile::cleanup()
{
    Backoff::SetDelays(30000, 600000);
    fx_.reset();
    storage_.reset();
}

void TestHostile::AddCourse(bool stored)
{
    folder_ = CourseRows::Add(course_.lid, course_.cid, course_.info, stored ? &course_.data : nullptr,
                              stored ? course_.sync : 0);
}

void TestHostile::silentRefreshEndsOpening_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored course") << true;
    QTest::newRow("new course") << false;
}

void TestHostile::silentRefreshEndsOpening()
{
    // Headers, then nothing: the idle limit ends the refresh while its handlers run.
    QFETCH(bool, stored);
    AddCourse(stored);
    fx_->Server().ScriptService(Service::Refresh, {Fault::Silent()});
    Win win;
    win.SetNetworkLimits(500, 60000);
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
    // A stored course opens from what is stored; a new one shows why it cannot open.
    QCOMPARE(win.IsCourseOpen(), stored);
    QCOMPARE(ErrorText(win), stored ? QString() : QStringLiteral("App Net Reason Net Timeout.."));
    // Whatever the opening left queued has run, and the window still answers.
    QTRY_VERIFY(win.Side()->isEnabled());
    QTest::qWait(0);
    QVERIFY(win.isVisible());
    // A second opening gets a real answer and shows the course.
    if (!stored) {
        QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
        QVERIFY(win.IsCourseOpen());
        QCOMPARE(ErrorText(win), QString());
    }
}

void TestHostile::tricklingRefreshEndsAtOverallLimit()
{
    // One byte every 300 ms keeps the idle limit of 5 s from ever firing.
    AddCourse(false);
    fx_->Server().ScriptService(Service::Refresh, {Fault::Trickle(300)});
    Win win;
    win.SetNetworkLimits(5000, 2000);
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
    QVERIFY(!win.IsCourseOpen());
    QCOMPARE(ErrorText(win), QStringLiteral("App Net Reason Net Timeout.."));
}

void TestHostile::openingCanceled_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("Escape") << false;
    QTest::newRow("click on the course list") << true;
}

void TestHostile::openingCanceled()
{
    QFETCH(bool, click);
    AddCourse(true);
    fx_->Server().ScriptService(Service::Refresh, {Fault::Silent()});
    Win win;
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    win.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&win));
    const int before = fx_->Server().Refreshes().size();
    win.Course(course_.lid, course_.cid, false);
    QTRY_COMPARE(fx_->Server().Refreshes().size(), before + 1);
    QVERIFY(win.IsOpening());
    QVERIFY(!win.Side()->isEnabled());
    if (click) {
        WCourse* row = win.Side()->Courses()->findChild<WCourse*>();
        QVERIFY(row);
        QVERIFY(row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
    } else {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &win, Qt::Key_Escape);
    }
    QTRY_VERIFY(!win.IsOpening());
    QTRY_VERIFY(win.Side()->isEnabled());
    QVERIFY(!win.IsCourseOpen());
    QCOMPARE(ErrorText(win), QString());
    // The click that cancelled did not open the course again.
    QTest::qWait(0);
    QVERIFY(!win.IsOpening());
    QCOMPARE(fx_->Server().Refreshes().size(), before + 1);
}

void TestHostile::oversizedRefreshNotStored()
{
    // A well-formed document far beyond what a course needs: refused before it is stored.
    AddCourse(true);
    DevServer::Course big = course_;
    big.sync = course_.sync + 1;
    big.info.insert(QStringLiteral("desc"), QString(40 * 1024 * 1024, QLatin1Char('x')));
    fx_->Server().AddCourse(big);
    Win win;
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
    QVERIFY(win.IsCourseOpen()); // from what was stored
    const CourseRows::Row row = CourseRows::Read(course_.lid, course_.cid);
    QCOMPARE(row.sync.toLongLong(), course_.sync);
    QVERIFY(row.info.size() < 1024 * 1024);
}

void TestHostile::endlessRepliesCapped_data()
{
    QTest::addColumn<int>("service");
    QTest::newRow("refresh") << int(Service::Refresh);
    QTest::newRow("picture") << int(Service::Picture);
    QTest::newRow("update check") << int(Service::Update);
}

void TestHostile::endlessRepliesCapped()
{
    // Bodies without end keep the idle limit from firing: each kind of reply stops at its cap.
    QFETCH(int, service);
    if (service == int(Service::Refresh)) {
        // The refresh ends only once its whole cap (32 MiB) has arrived, at the pace of the
        // system's loopback.
        VARNIO_SKIP_UNDER_WINE("a loopback fast enough for the refresh's 32 MiB cap (0.25 to 0.5 MB/s "
                               "between two threads of one process: 1 to 5 minutes)");
    }
    AddCourse(true);
    fx_->Server().ScriptService(Service(service), {Fault::Endless()});
    const QString path = service == int(Service::Refresh)   ? QStringLiteral("/")
                         : service == int(Service::Picture) ? QStringLiteral("/img/")
                                                            : QStringLiteral("/player/");
    Win win;
    Finished finished(win, path);
    if (service == int(Service::Update)) {
        QTRY_COMPARE_WITH_TIMEOUT(finished.Failed(), 1, kWait);
        return;
    }
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(finished.Failed() >= 1, kWait);
    if (service == int(Service::Picture)) {
        // The fetch that failed wrote nothing; the one that succeeded wrote its picture.
        QTRY_COMPARE_WITH_TIMEOUT(finished.Count(), 2, kWait);
        const QDir data(QDir(folder_).filePath(QStringLiteral("data")));
        QCOMPARE(int(data.exists(QStringLiteral("cover.png"))) + int(data.exists(QStringLiteral("pic.png"))),
                 1);
    } else {
        QVERIFY(win.IsCourseOpen()); // from what was stored
        QCOMPARE(CourseRows::Read(course_.lid, course_.cid).sync.toLongLong(), course_.sync);
    }
}

void TestHostile::uploadRedirectKeepsRecords()
{
    // Qt reports no error for a redirect: the records stay until a 2xx answer takes them.
    Backoff::SetDelays(200, 1000);
    QList<QByteArray> records;
    for (int i = 0; i < 3; ++i) {
        QByteArray record;
        record.append(char(110)).append(char(1)).append(course_.lid).append(course_.cid);
        record.append(DevServer::RandomId())
            .append(char(0))
            .append(char(i))
            .append(char(0))
            .append(char(i + 3));
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
        insert.addBindValue(record);
        QVERIFY(insert.exec());
        records << record;
    }
    Fault moved = Fault::Status(302);
    moved.times = 3;
    fx_->Server().ScriptService(Service::Upload, {moved});
    Win win;
    const auto delivered = [this] {
        const QList<QByteArray> taken = fx_->Server().Uploads();
        return QSet<QByteArray>(taken.begin(), taken.end());
    };
    QTRY_COMPARE_WITH_TIMEOUT(delivered(), QSet<QByteArray>(records.begin(), records.end()), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(StoredUploads(), 0, kWait);
    QVERIFY(fx_->Server().UploadAttempts().size() >= 6);
}

void TestHostile::pictureRedirectNotStored_data()
{
    // 0: a page of text answered with 200 in the pictures' place.
    QTest::addColumn<int>("status");
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
    QTest::newRow("500") << 500;
    QTest::newRow("not a picture") << 0;
}

void TestHostile::pictureRedirectNotStored()
{
    QFETCH(int, status);
    AddCourse(true);
    if (status != 0) {
        Fault fault = Fault::Status(status);
        fault.times = 2; // both pictures of the first opening
        fx_->Server().ScriptService(Service::Picture, {fault});
    } else {
        fx_->Server().SetPicture(QStringLiteral("cover.png"), "<html><body>Moved</body></html>");
        fx_->Server().SetPicture(QStringLiteral("pic.png"), QByteArray());
    }
    const QDir data(QDir(CourseRows::Read(course_.lid, course_.cid).path).filePath(QStringLiteral("data")));
    Win win;
    {
        Finished finished(win, QStringLiteral("/img/"));
        QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
        QTRY_COMPARE_WITH_TIMEOUT(finished.Count(), 2, kWait);
        QTest::qWait(0);
        QVERIFY(!data.exists(QStringLiteral("cover.png")));
        QVERIFY(!data.exists(QStringLiteral("pic.png")));
    }
    // The next opening fetches them again and keeps real pictures.
    fx_->Server().SetPicture(QStringLiteral("cover.png"), Pictures::Png(Qt::red));
    fx_->Server().SetPicture(QStringLiteral("pic.png"), Pictures::Png(Qt::blue));
    win.CloseCourse();
    Finished finished(win, QStringLiteral("/img/"));
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
    QTRY_COMPARE_WITH_TIMEOUT(finished.Count(), 2, kWait);
    QTRY_VERIFY(data.exists(QStringLiteral("pic.png")));
    QTRY_VERIFY(data.exists(QStringLiteral("cover.png")));
    QVERIFY(!QImage(data.filePath(QStringLiteral("pic.png"))).isNull());
}

// A document naming 2,000 pictures whose answers trickle in: the cover and a few of them are
// asked for at a time, the rest wait in the program instead of as requests.
void TestHostile::manyPicturesFewAtOnce()
{
    QJsonArray names;
    for (int i = 0; i < 2000; ++i)
        names.append(QStringLiteral("p%1.png").arg(i));
    course_.data.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("txt")},
                                    {QStringLiteral("name"), QStringLiteral("gallery")},
                                    {QStringLiteral("imgs"), names}});
    fx_->Server().AddCourse(course_);
    AddCourse(true);
    Fault trickling = Fault::Trickle(1000);
    trickling.overrun = 600;
    trickling.times = -1;
    fx_->Server().ScriptService(Service::Picture, {trickling});
    const auto asked = [this] {
        int n = 0;
        for (const DevServer::ServiceRequest& r : fx_->Server().ServiceRequests())
            n += r.path.startsWith(QLatin1String("/img/")) ? 1 : 0;
        return n;
    };
    Win win;
    QVERIFY(CourseRows::Open(win, course_.lid, course_.cid));
    QTRY_COMPARE_WITH_TIMEOUT(asked(), 1 + PictureQueue::AtOnce, kWait);
    QVERIFY(Holds([&] { return asked() == 1 + PictureQueue::AtOnce; }, 1500));
}

VARNIO_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
