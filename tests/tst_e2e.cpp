// The built program as a learner meets it: started with an activation code on the real X
// display against the stand-in servers, a course link handed to the running copy by a second
// start, a video played with the mouse, its sound on a null sink of this test, the system's
// media control pausing and resuming it over the session bus, and the window closed with its
// own button, after which the server holds the watch report. SIGTERM or SIGHUP while a video
// plays ends the program as that close does, keeping the position and the watch report.
// ctest: timeout=600
// ctest: labels=slow;e2e
// ctest: display=own
// ctest: platform=xcb
// ctest: system=linux
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/Holds.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XWindows.h"

#include "app/Build.h"
#include "app/Config.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <csignal>

namespace {

const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kPlayer = "org.mpris.MediaPlayer2.Player";

QString Program()
{
    return BuiltProgram::Path(QStringLiteral("varnio"));
}

int Count(const QList<DevServer::ServiceRequest>& requests, char kind,
          const QByteArray& inBody = QByteArray())
{
    int n = 0;
    for (const DevServer::ServiceRequest& r : requests)
        if (r.method == QLatin1String("POST") && r.body.startsWith(kind) &&
            (inBody.isEmpty() || r.body.contains(inBody)))
            ++n;
    return n;
}

QList<QByteArray> Reports(DevServer& server, const QByteArray& item)
{
    QList<QByteArray> found;
    for (const QByteArray& u : server.Uploads())
        if (u.startsWith(char(110)) && u.mid(26, 12) == item)
            found << u;
    return found;
}

// The MPRIS name the process owns on the session bus, or empty.
QString PlayerName(qint64 pid)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames().value();
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1String("org.mpris.MediaPlayer2.varnio")))
            continue;
        // A name whose owner left between the two questions has no pid: not this process's.
        const QDBusReply<uint> owner = bus->servicePid(name);
        if (owner.isValid() && owner.value() == uint(pid))
            return name;
    }
    return QString();
}

QString Status(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QLatin1String(kPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QLatin1String(kPlayer) << QStringLiteral("PlaybackStatus");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

bool PlayPause(const QString& service)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, QLatin1String(kPath), QLatin1String(kPlayer), QStringLiteral("PlayPause"));
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

// Waits until the sink has heard this many seconds of sound since the call.
bool Heard(SinkRecorder& sink, double seconds, int timeoutMs = 30000)
{
    sink.Take();
    return sink.WaitForSound(seconds, timeoutMs);
}

// True when the sink hears (next to) nothing over a stretch of time that starts now.
bool StaysQuiet(SinkRecorder& sink, int ms)
{
    sink.Take();
    double loud = 0;
    return Holds(
        [&] {
            loud += SinkRecorder::LoudSeconds(sink.Take());
            return loud < 0.05;
        },
        ms);
}

void Click(const QString& window, const QPoint& at)
{
    XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                       QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                       QStringLiteral("1")});
}

// The program under test with its own data folder (a first run that chose English and the output
// device the test listens to) and the stand-in servers with the course, started with the
// course's activation code.
struct Journey {
    SinkRecorder sink;
    TempStorage storage;
    DevServerFixture fx;
    E2eCourse e;
    QProcess varnio;
    QString window; // the program's 900x600 main window (Qt keeps a few small helper windows too)

    ~Journey()
    {
        if (varnio.state() != QProcess::NotRunning) {
            varnio.kill();
            varnio.waitForFinished(10000);
        }
    }

    // Empty once the main window shows; else what failed.
    QString Begin()
    {
        if (!sink.Ok())
            return sink.Error();
        if (!storage.OpenDatabase())
            return QStringLiteral("no database");
        Config::Get().SetLanguage(QStringLiteral("English"));
        Config::Get().Write(QStringLiteral("adevice"), sink.Sink().toUtf8());
        storage.CloseDatabase();
        QString error;
        if (!fx.Ok())
            return fx.Server().ErrorString();
        if (!E2eCourse::Install(fx.Server(), &e, &error))
            return error;
        QProcessEnvironment environment = BuiltProgram::OnScreen();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        varnio.setProcessEnvironment(environment);
        varnio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        varnio.start(Program(), {e.course.code});
        if (!varnio.waitForStarted(30000))
            return varnio.errorString();
        ChildGuard::Watch(varnio);
        QString seen;
        window = XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 60000, &seen);
        return window.isEmpty() ? QStringLiteral("no main window; windows: ") + seen : QString();
    }
};

bool PicturesAsked(DevServer& server)
{
    for (const DevServer::ServiceRequest& r : server.ServiceRequests())
        if (r.path == QLatin1String("/img/cover.png"))
            return true;
    return false;
}

} // namespace

class TestE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void learnerJourney();
    void endedBySignal_data();
    void endedBySignal();
};

void TestE2e::initTestCase()
{
    // The data folder is named after the application, so this process prepares the
    // program's own.
    QCoreApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    QVERIFY2(QFileInfo(Program()).isExecutable(), qPrintable(Program()));
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "no X display: run scripts/services.sh (varnio_start_services) first");
    // The window's pixels are read from the X server.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run scripts/services.sh first");
    QVERIFY2(!XWindows::Xdotool({QStringLiteral("version")}).isEmpty(),
             "xdotool is missing (scripts/install-deps.sh)");
}

void TestE2e::learnerJourney()
{
    // The window shows; the code went to the course server and the first refresh followed.
    Journey journey;
    const QString failed = journey.Begin();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    SinkRecorder& sink = journey.sink;
    const E2eCourse& e = journey.e;
    DevServer& server = journey.fx.Server();
    const DevServer::Course second = journey.fx.AddSampleCourse();
    QProcess& varnio = journey.varnio;
    const QString window = journey.window;
    QTRY_VERIFY_WITH_TIMEOUT(Count(server.ServiceRequests(), 12, e.course.code.toUtf8()) == 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Count(server.ServiceRequests(), 11, e.course.cid) >= 1, 30000);
    // The pictures of the course are fetched once it is open.
    QTRY_VERIFY_WITH_TIMEOUT(PicturesAsked(server), 30000);
    const QString screens = qEnvironmentVariable("VARNIO_SCREENS");
    if (!screens.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), window, screens + QStringLiteral("/e2e-program.png")});

    // The video is the course's first row, at the top of the sidebar on the right; a click
    // there plays it, which the content network sees. The click goes once the row is drawn:
    // the listing is laid out and painted a moment after the course opened.
    const QPoint firstRow(725, 77);
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::ShowsLight(window, QRect(560, 68, 180, 18)), 30000);
    sink.Start();
    Click(window, firstRow);
    QTRY_VERIFY_WITH_TIMEOUT(E2eCourse::Requested(server, E2eCourse::File(e.video)), 30000);
    QVERIFY2(E2eCourse::Requested(server, E2eCourse::File(e.video)),
             "a click on the first row played nothing");

    // Sound reaches the sink while it plays, and the program tells the session bus.
    QVERIFY(Heard(sink, 1.0));
    QString player;
    const qint64 pid = varnio.processId();
    QTRY_VERIFY_WITH_TIMEOUT(!(player = PlayerName(pid)).isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(Status(player), QStringLiteral("Playing"), 20000);

    // The media key pauses: the status says so and the sink falls silent.
    QVERIFY(PlayPause(player));
    QTRY_COMPARE_WITH_TIMEOUT(Status(player), QStringLiteral("Paused"), 20000);
    QVERIFY(sink.FallsQuiet());
    QVERIFY(StaysQuiet(sink, 1500));
    // And resumes.
    QVERIFY(PlayPause(player));
    QTRY_COMPARE_WITH_TIMEOUT(Status(player), QStringLiteral("Playing"), 20000);
    // A watched run longer than the shortest one reported.
    QVERIFY(Heard(sink, 8.0, 60000));
    sink.Stop();

    // A later start hands a course link to the running copy and ends; the running one adds
    // the course and opens it.
    {
        QProcess later;
        later.setProcessEnvironment(varnio.processEnvironment());
        later.start(Program(), {QStringLiteral("varnio:add?code=") + second.code});
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(Count(server.ServiceRequests(), 12, second.code.toUtf8()) == 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Count(server.ServiceRequests(), 11, second.cid) >= 1, 30000);
    QCOMPARE(varnio.state(), QProcess::Running);
    // Opening the second course closed the video: its position and watched stretch went up.
    QTRY_VERIFY_WITH_TIMEOUT(!Reports(server, e.video).isEmpty(), 30000);
    const QByteArray report = Reports(server, e.video).first();
    QCOMPARE(report.mid(2, 12), e.course.lid);
    QCOMPARE(report.mid(14, 12), e.course.cid);
    QVERIFY(report.size() >= 42 && (report.size() - 38) % 4 == 0);

    // The close button of the head bar, which shows when the pointer moves over the main
    // area, ends the program normally. The pointer rests on the button, which keeps the bar
    // up, and clicks once the button is drawn.
    const QPoint close(520, 30);
    XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("300"),
                       QStringLiteral("300")});
    XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                       QString::number(close.x()), QString::number(close.y())});
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::ShowsLight(window, QRect(close - QPoint(8, 8), QSize(16, 16))), 30000);
    Click(window, close);
    QVERIFY(varnio.waitForFinished(60000));
    QCOMPARE(varnio.state(), QProcess::NotRunning);
    QCOMPARE(varnio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(varnio.exitCode(), 0);
    // The bus lets the name go once it has seen the connection close.
    QTRY_VERIFY_WITH_TIMEOUT(PlayerName(pid).isEmpty(), 20000);
}

void TestE2e::endedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A shutdown or a service manager (SIGTERM), the terminal or session gone (SIGHUP), while a
// video plays: the program ends normally, and kl5.db holds the position and the watch report.
void TestE2e::endedBySignal()
{
    QFETCH(int, signal);
    Journey journey;
    const QString failed = journey.Begin();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    SinkRecorder& sink = journey.sink;
    const E2eCourse& e = journey.e;
    DevServerFixture& fx = journey.fx;
    QProcess& varnio = journey.varnio;
    const QString window = journey.window;
    // The first row plays once the course is open and the row drawn.
    QTRY_VERIFY_WITH_TIMEOUT(PicturesAsked(fx.Server()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::ShowsLight(window, QRect(560, 68, 180, 18)), 30000);
    sink.Start();
    Click(window, QPoint(725, 77));
    QTRY_VERIFY_WITH_TIMEOUT(E2eCourse::Requested(fx.Server(), E2eCourse::File(e.video)), 30000);
    // Longer than the shortest run a report keeps, and past the first seconds of the position.
    QVERIFY(sink.WaitForSound(6.0, 60000));

    ::kill(pid_t(varnio.processId()), signal);
    QVERIFY(varnio.waitForFinished(60000));
    QCOMPARE(varnio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(varnio.exitCode(), 0);

    QVERIFY(journey.storage.OpenDatabase());
    QSqlQuery position;
    position.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    position.addBindValue(e.video);
    QVERIFY(position.exec());
    QVERIFY2(position.next(), "no position stored");
    QVERIFY2(position.value(0).toInt() >= 4, qPrintable(position.value(0).toString()));
    // The watch report waits in the queue for the next start (or reached the server already).
    QList<QByteArray> reports = Reports(fx.Server(), e.video);
    QSqlQuery queued(QStringLiteral("SELECT body FROM uploads"));
    while (queued.next())
        if (queued.value(0).toByteArray().startsWith(char(110)) &&
            queued.value(0).toByteArray().mid(26, 12) == e.video)
            reports << queued.value(0).toByteArray();
    QVERIFY2(!reports.isEmpty(), "no watch report");
    journey.storage.CloseDatabase();
}

VARNIO_TEST_MAIN(TestE2e)
#include "tst_e2e.moc"
