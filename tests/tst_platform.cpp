// The operating-system layer on Linux: the MPRIS2 player on the session bus, sleep and
// screen-saver inhibition, and always-on-top.
// ctest: system=linux
// ctest: platform=xcb
// ctest: bus=own
#include "support/Holds.h"

#include "platform/MediaKeys.h"
#include "platform/Power.h"
#include "platform/WindowStack.h"
#include "support/FakeInhibitor.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kPlayer = "org.mpris.MediaPlayer2.Player";

// A client of its own, so that every call really travels through the bus daemon.
QDBusConnection Client()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
}

// Calls without blocking: the service answers from this thread's event loop.
QDBusMessage Call(const QString& service, const QString& iface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, QLatin1String(kPath), iface, method);
    message.setArguments(arguments);
    QDBusPendingCall call = Client().asyncCall(message, 10000);
    if (!call.isFinished()) {
        QDBusPendingCallWatcher watcher(call);
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        finished.wait(15000);
    }
    return call.reply();
}

QVariant Property(const QString& service, const QString& iface, const QString& name)
{
    const QDBusMessage reply = Call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {iface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("error: ") + reply.errorMessage();
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace

// Records PropertiesChanged signals seen by the client.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    QList<QPair<QString, QVariantMap>> changes;
public slots:
    void Changed(const QString& iface, const QVariantMap& changed, const QStringList&)
    {
        changes.append({iface, changed});
    }
};

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mprisRegistered();
    void mprisMethods_data();
    void mprisMethods();
    void mprisStatus();
    void mprisRoot();
    void mprisRelease();
    void inhibitWithoutService();
    void inhibitRefused();
    void inhibitWhileUnanswered();
    void inhibit();
    void onTop_data();
    void onTop();
    void withoutSessionBus();
};

void TestPlatform::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run scripts/services.sh (varnio_start_services) first");
    QVERIFY(Client().isConnected());
}

void TestPlatform::mprisRegistered()
{
    MediaKeys keys;
    QVERIFY(keys.ServiceName().isEmpty());
    QVERIFY(keys.Claim(nullptr));
    // The bus is this test's own (ctest: bus=own): no player of another test holds the name.
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.varnio");
    QCOMPARE(keys.ServiceName(), base);
    QVERIFY(Client().interface()->isServiceRegistered(keys.ServiceName()));
    QVERIFY(keys.Claim(nullptr)); // claiming twice keeps the one name

    // A second running copy takes an instance name.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNIO_PLATFORM_SECOND"), QStringLiteral("1"));
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(second.waitForStarted(60000));
    const qint64 pid = second.processId();
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
             QStringLiteral("org.mpris.MediaPlayer2.varnio.instance") + QString::number(pid));
}

void TestPlatform::mprisMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("signal"); // index into PlayPause, Play, Pause, Stop
    QTest::newRow("PlayPause") << "PlayPause" << 0;
    QTest::newRow("Play") << "Play" << 1;
    QTest::newRow("Pause") << "Pause" << 2;
    QTest::newRow("Stop") << "Stop" << 3;
    QTest::newRow("Next does nothing") << "Next" << -1;
}

void TestPlatform::mprisMethods()
{
    QFETCH(QString, method);
    QFETCH(int, signal);
    MediaKeys keys;
    QVERIFY(keys.Claim(nullptr));
    QSignalSpy playPause(&keys, &MediaKeys::PlayPause);
    QSignalSpy play(&keys, &MediaKeys::Play);
    QSignalSpy pause(&keys, &MediaKeys::Pause);
    QSignalSpy stop(&keys, &MediaKeys::Stop);
    const QDBusMessage reply = Call(keys.ServiceName(), QLatin1String(kPlayer), method);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QList<int> counts = {int(playPause.count()), int(play.count()), int(pause.count()),
                               int(stop.count())};
    QList<int> expected = {0, 0, 0, 0};
    if (signal >= 0)
        expected[signal] = 1;
    QCOMPARE(counts, expected);
}

void TestPlatform::mprisStatus()
{
    MediaKeys keys;
    QVERIFY(keys.Claim(nullptr));
    const QString service = keys.ServiceName();
    ChangeRecorder recorder;
    QVERIFY(Client().connect(service, QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), &recorder,
                             SLOT(Changed(QString, QVariantMap, QStringList))));
    QCOMPARE(Property(service, QLatin1String(kPlayer), QStringLiteral("PlaybackStatus")).toString(),
             QStringLiteral("Stopped"));
    QCOMPARE(Property(service, QLatin1String(kPlayer), QStringLiteral("CanPause")).toBool(), true);

    const QList<std::pair<int, QString>> steps = {
        {1, "Playing"}, {0, "Paused"}, {-1, "Stopped"}, {1, "Playing"}};
    for (const auto& [state, status] : steps) {
        if (state < 0)
            keys.SetStopped();
        else
            keys.SetPlaying(state == 1);
        keys.SetPlaying(state == 1); // a repeat publishes nothing new
        if (state < 0)
            keys.SetStopped();
        QCOMPARE(keys.Status(), status);
        QTRY_COMPARE(Property(service, QLatin1String(kPlayer), QStringLiteral("PlaybackStatus")).toString(),
                     status);
    }
    // One signal per change, each naming the player interface and the new status. A stop
    // preceded by a repeated pause shows up as its own change.
    QStringList seen;
    for (const auto& change : recorder.changes) {
        QCOMPARE(change.first, QLatin1String(kPlayer));
        seen << change.second.value(QStringLiteral("PlaybackStatus")).toString();
    }
    QCOMPARE(seen, (QStringList{"Playing", "Paused", "Stopped", "Paused", "Stopped", "Playing"}));
}

void TestPlatform::mprisRoot()
{
    MediaKeys keys;
    QVERIFY(keys.Claim(nullptr));
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    QCOMPARE(Property(keys.ServiceName(), root, QStringLiteral("Identity")).toString(),
             QCoreApplication::applicationName());
    QCOMPARE(Property(keys.ServiceName(), root, QStringLiteral("CanRaise")).toBool(), true);
    QCOMPARE(Property(keys.ServiceName(), root, QStringLiteral("CanQuit")).toBool(), false);
    QSignalSpy raise(&keys, &MediaKeys::Raise);
    QCOMPARE(Call(keys.ServiceName(), root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(raise.count(), 1);
}

void TestPlatform::mprisRelease()
{
    QString name;
    {
        MediaKeys keys;
        QVERIFY(keys.Claim(nullptr));
        name = keys.ServiceName();
        keys.Release();
        QVERIFY(keys.ServiceName().isEmpty());
        QTRY_VERIFY(!Client().interface()->isServiceRegistered(name));
        QVERIFY(keys.Claim(nullptr));
        name = keys.ServiceName();
        QVERIFY(Client().interface()->isServiceRegistered(name));
    }
    // Destruction gives the name back too.
    QTRY_VERIFY(!Client().interface()->isServiceRegistered(name));
    // Without a service the status is still kept for later.
    MediaKeys idle;
    idle.SetPlaying(true);
    QCOMPARE(idle.Status(), QStringLiteral("Playing"));
    QVERIFY(!idle.NativeEvent("xcb_generic_event_t", nullptr));
}

void TestPlatform::inhibitWithoutService()
{
    QVERIFY(!Client().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver")));
    Platform::KeepAwake(true);
    Platform::KeepAwake(false);
    Platform::AllowSleep();
    // The bus answers one connection's calls in order: once a later call came back, the
    // absent services' errors are in, and their handlers run before the next test.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.ScreenSaver")));
    QCoreApplication::sendPostedEvents();
}

// A desktop that refuses is asked once per request, not again at every refusal for as long as
// the video plays.
void TestPlatform::inhibitRefused()
{
    FakeDesktop desktop;
    QVERIFY(desktop.Ok());
    desktop.screen.refuse = true;
    desktop.power.refuse = true;
    Platform::KeepAwake(true);
    QTRY_COMPARE(desktop.screen.calls, QStringList{"Inhibit 1 1"});
    QTRY_COMPARE(desktop.power.calls, QStringList{"Inhibit 1 1"});
    // Each round trip on the bus lets a refusal and a renewed request through, so asking again
    // at every refusal would show here many times over.
    for (int round = 0; round < 20; ++round) {
        QVERIFY(Client().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver")));
        QCoreApplication::processEvents();
    }
    QCOMPARE(desktop.screen.calls.size(), 1);
    QCOMPARE(desktop.power.calls.size(), 1);
    // The next request asks again.
    Platform::KeepAwake(true);
    QTRY_COMPARE(desktop.screen.calls.size(), 2);
    Platform::AllowSleep();
}

// A video started while an earlier request is still on its way to a desktop that was not there
// yet: that answer must not cancel the new request.
void TestPlatform::inhibitWhileUnanswered()
{
    Platform::KeepAwake(true);
    FakeDesktop desktop;
    QVERIFY(desktop.Ok());
    Platform::KeepAwake(true);
    QTRY_COMPARE(desktop.screen.calls, QStringList{"Inhibit 1 1"});
    QTRY_COMPARE(desktop.power.calls, QStringList{"Inhibit 1 1"});
    Platform::AllowSleep();
    QTRY_COMPARE(desktop.screen.calls.size(), 2);
    QTRY_COMPARE(desktop.power.calls.size(), 2);
}

void TestPlatform::inhibit()
{
    QDBusConnection fake = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    FakeScreenSaver screen;
    FakePowerManagement power;
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screen,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"), &power,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.PowerManagement")));

    // A video plays: display and system; asked twice, as the window's check does.
    Platform::KeepAwake(true);
    QTRY_VERIFY(!screen.calls.isEmpty() && !power.calls.isEmpty());
    Platform::KeepAwake(true);
    // Paused or audio: the screen may blank, the system stays awake.
    Platform::KeepAwake(false);
    QTRY_COMPARE(screen.calls, (QStringList{"Inhibit 1 1", "UnInhibit 100"}));
    QCOMPARE(power.calls, QStringList{"Inhibit 1 1"});

    Platform::KeepAwake(true);
    QTRY_COMPARE(screen.calls.size(), 3);
    Platform::AllowSleep();
    QTRY_COMPARE(power.calls, (QStringList{"Inhibit 1 1", "UnInhibit 200"}));
    QTRY_COMPARE(screen.calls, (QStringList{"Inhibit 1 1", "UnInhibit 100", "Inhibit 1 1", "UnInhibit 101"}));

    fake.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    fake.unregisterService(QStringLiteral("org.freedesktop.PowerManagement"));
    fake.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    fake.unregisterObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"));
}

void TestPlatform::onTop_data()
{
    QTest::addColumn<bool>("fromChild");
    QTest::newRow("window") << false;
    QTest::newRow("child of the window") << true;
}

void TestPlatform::onTop()
{
    QFETCH(bool, fromChild);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* child = new QWidget(&window);
    window.setGeometry(120, 90, 500, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect geometry = window.geometry();
    const WId id = window.winId();
    QWidget* target = fromChild ? child : &window;

    for (bool on : {true, false, true}) {
        Platform::SetOnTop(target, on);
        QCOMPARE(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), on);
        QCOMPARE(bool(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint), on);
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(child->windowFlags() & Qt::WindowStaysOnTopHint));
        // The same native window, in place and still shown.
        QCOMPARE(window.winId(), id);
        QVERIFY(window.isVisible());
        QVERIFY(Holds([&] { return window.geometry() == geometry; }, 100));
    }

    // Before the window exists the hint waits for the first show.
    QWidget later;
    Platform::SetOnTop(&later, true);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QVERIFY(later.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

void TestPlatform::withoutSessionBus()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    environment.insert(QStringLiteral("VARNIO_PLATFORM_NO_BUS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// The child of withoutSessionBus: everything keeps working when there is no bus to talk to.
static int RunWithoutBus()
{
    if (QDBusConnection::sessionBus().isConnected())
        return 10;
    MediaKeys keys;
    if (keys.Claim(nullptr))
        return 11;
    keys.SetPlaying(true);
    if (keys.Status() != QLatin1String("Playing"))
        return 12;
    Platform::KeepAwake(true);
    Platform::KeepAwake(false);
    Platform::AllowSleep();
    QWidget window;
    window.show();
    Platform::SetOnTop(&window, true);
    if (!(window.windowFlags() & Qt::WindowStaysOnTopHint))
        return 13;
    return 0;
}

// The child of mprisRegistered: claims while the parent holds the plain name.
static int RunSecondCopy()
{
    MediaKeys keys;
    if (!keys.Claim(nullptr))
        return 20;
    printf("%s\n", qPrintable(keys.ServiceName()));
    return 0;
}

int main(int argc, char** argv)
{
    // No OpenGL here; the GL driver's own leaks would only cloud the sanitizer runs.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VARNIO_PLATFORM_NO_BUS"))
        return RunWithoutBus();
    if (qEnvironmentVariableIsSet("VARNIO_PLATFORM_SECOND"))
        return RunSecondCopy();
    TestPlatform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
