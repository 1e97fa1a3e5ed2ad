// The program's log file: lines of every thread whole and capped in size, FFmpeg's messages in the
// engine's category, what the network and the downloads met written down without anything that
// grants access, and the settings pane's way to the folder that holds it.
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/EngineProbe.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Database.h"
#include "app/Log.h"
#include "app/Win.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <thread>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString OlderFile()
{
    return Database::StorageFolder() + QStringLiteral("varnio.1.log");
}

// The test's own output stays readable: what the log passes on goes nowhere.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Installs the log for one test function and puts Qt Test's handler back afterwards.
class Installed {
public:
    Installed() : previous_(qInstallMessageHandler(&Quiet)) { Log::Install(Database::StorageFolder()); }
    ~Installed()
    {
        Log::Uninstall();
        qInstallMessageHandler(previous_);
    }
    QByteArray Text() const { return Read(Database::StorageFolder() + QStringLiteral("varnio.log")); }

private:
    QtMessageHandler previous_;
};

} // namespace

// Takes what the settings pane asks the desktop to open.
class Opener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void linesWholeAndCapped();
    void mediaMessages();
    void engineAndDatabase();
    void nothingThatGrantsAccess();
    void settingsOpenTheFolder();

private:
    std::unique_ptr<TempStorage> storage_;
};

void TestLog::init()
{
    storage_ = std::make_unique<TempStorage>();
}

// Four threads write at once, far past the cap: the file and its one older copy stay under the
// cap, and every line in them is one whole line of one thread.
void TestLog::linesWholeAndCapped()
{
    Installed log;
    const QByteArray filler(200, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &filler] {
            for (int n = 0; n < 8000; ++n) {
                if (t % 2)
                    qCInfo(Log::Downloads, "t%d n%d %s", t, n, filler.constData());
                else
                    qCInfo(Log::Network, "t%d n%d %s", t, n, filler.constData());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    qCWarning(Log::Database, "last line");

    const QByteArray now = log.Text();
    const QByteArray older = Read(OlderFile());
    QVERIFY(now.endsWith("warning varnio.database: last line\n"));
    QVERIFY(!older.isEmpty());
    QVERIFY2(now.size() <= Log::Cap && older.size() <= Log::Cap, qPrintable(QString::number(older.size())));
    const QRegularExpression line(
        QStringLiteral("^\\S+ info varnio\\.(network|downloads): t\\d n\\d+ x{200}$"));
    int lines = 0;
    for (const QByteArray& text : {older, now}) {
        QList<QByteArray> all = text.split('\n');
        QVERIFY(all.takeLast().isEmpty()); // every line ends
        for (const QByteArray& l : all) {
            if (l.endsWith("last line"))
                continue;
            QVERIFY2(line.match(QString::fromUtf8(l)).hasMatch(), l.constData());
            ++lines;
        }
    }
    // Rotated more than once: the older copy holds the latest lines before the file's own.
    QVERIFY(lines > 0 && lines < 4 * 8000);
}

// A filter graph FFmpeg cannot configure: its own complaint arrives in the engine's category.
void TestLog::mediaMessages()
{
    Installed log;
    Log::RouteMedia();
    AVFilterGraph* graph = avfilter_graph_alloc();
    QVERIFY(graph);
    AVFilterContext* filter = avfilter_graph_alloc_filter(graph, avfilter_get_by_name("anull"), "lonely");
    QVERIFY(filter && avfilter_init_str(filter, nullptr) >= 0);
    QVERIFY(avfilter_graph_config(graph, nullptr) < 0);
    avfilter_graph_free(&graph);
    QVERIFY2(log.Text().contains("warning varnio.engine: ffmpeg: ") && log.Text().contains("lonely"),
             log.Text().constData());
}

// One line for an open (container, codecs, duration), one for an engine error, one for a write
// the database did not take.
void TestLog::engineAndDatabase()
{
    QVERIFY(storage_->OpenDatabase());
    Installed log;
    QTemporaryDir folder;
    const QByteArray id = QByteArray::fromHex("5f0c1a2b3c4d5e6f70819203");
    const MediaItem item = TestMedia::CachedItem(folder.path(), TestMedia::Movie, id);
    QVERIFY2(item.id == id, qPrintable(TestMedia::Error()));
    {
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder.path()), QString());
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            log.Text().contains(
                "info varnio.engine: opened 5f0c1a2b3c4d5e6f70819203: mov,mp4,m4a,3gp,3g2,mj2, "
                "h264,aac, 12 s"),
            30000);
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        MediaItem wrong = item;
        wrong.id.chop(1);
        decoder.PlayItem(wrong, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(log.Text().contains("warning varnio.engine: error 11-"), 30000);
    }
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO nowhere (x) VALUES (?)"));
    insert.addBindValue(1);
    QVERIFY(!Database::Write(insert));
    QVERIFY2(log.Text().contains("warning varnio.database: write failed: no such table: nowhere"),
             log.Text().constData());
}

// An activation the server first refuses with 500, a picture it answers with 404 and a download
// the content network answers with 503 are all in the log, by category and status; the code, the
// access segment and the learner id are nowhere in it, in any spelling.
void TestLog::nothingThatGrantsAccess()
{
    QVERIFY(storage_->OpenDatabase());
    Installed log;
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    DevServer& server = fx.Server();
    const DevServer::Course c = fx.AddSampleCourse();
    server.ScriptService(DevServer::Service::Activation, {DevServer::Fault::Status(500)});
    server.ScriptService(DevServer::Service::Picture, {DevServer::Fault::Status(404)});
    {
        Win win;
        win.Activate(c.code);
        QTRY_VERIFY_WITH_TIMEOUT(log.Text().contains("answered 500"), 20000);
        win.Activate(c.code);
        QTRY_VERIFY_WITH_TIMEOUT(win.IsCourseOpen() && !win.IsOpening() &&
                                     CourseRows::Read(c.lid, c.cid).last.toLongLong() > 0,
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(log.Text().contains("/img/") && log.Text().contains("answered 404"), 20000);

        const QByteArray mid = DevServer::RandomId();
        const QString name = CacheFile::FileName(mid, false);
        server.AddMedia(c.lid, c.cid, name, QByteArray(5000, 'm'));
        server.ScriptMedia(name, {DevServer::Fault::Status(503)});
        SDownloads* downloads = win.Side()->Downloads();
        downloads->SetWindow(0, 24);
        downloads->Add(c.lid, c.cid, mid, 0, 5000, QStringLiteral("lesson"));
        QTRY_VERIFY2_WITH_TIMEOUT(log.Text().contains("varnio.downloads: list: host 0 answered 503"),
                                  log.Text().constData(), 20000);
    }
    const QByteArray text = log.Text();
    QVERIFY(text.contains("varnio.network: "));
    for (const QByteArray& secret : {c.code.toUtf8(), c.access.toUtf8(), c.lid})
        for (const QByteArray& spelling :
             {secret, secret.toHex(), secret.toBase64(), secret.toPercentEncoding(), secret.toUpper()})
            QVERIFY2(!text.contains(spelling), spelling.constData());
}

// The settings pane's button hands the desktop the folder that holds the log.
void TestLog::settingsOpenTheFolder()
{
    QVERIFY(storage_->OpenDatabase());
    Installed log;
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open");
    SDownloads downloads;
    SSettings settings(&downloads);
    settings.resize(400, 600);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    QPushButton* button = settings.LogButton();
    QVERIFY(button);
    // As the settings tests press the pane's buttons: the pane's kinetic scrolling holds back a
    // synthetic press for a moment to tell it from a drag.
    button->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(QFileInfo(opener.opened.first().toLocalFile()).canonicalFilePath(),
             QFileInfo(Database::StorageFolder()).canonicalFilePath());
    QVERIFY(QFileInfo::exists(opener.opened.first().toLocalFile() + QStringLiteral("/varnio.log")));
}

VARNIO_TEST_MAIN(TestLog)
#include "tst_log.moc"
