// The built program ended by the system while a video plays: SIGTERM (a shutdown, a service
// manager) and SIGHUP (the terminal or session gone) close it as the learner's close does, so
// the playing item's position and its watch report are in kl5.db afterwards.
// ctest: timeout=600
// ctest: labels=slow;e2e
// ctest: display=own
// ctest: platform=xcb
// ctest: system=linux
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XWindows.h"

#include "app/Build.h"
#include "app/Config.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <csignal>

class TestEnding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signalEndsLikeClose_data();
    void signalEndsLikeClose();
};

void TestEnding::initTestCase()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    QVERIFY2(QFileInfo(BuiltProgram::Path(QStringLiteral("varnio"))).isExecutable(), "build varnio first");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!XWindows::Xdotool({QStringLiteral("version")}).isEmpty(),
             "xdotool is missing (scripts/install-deps.sh)");
}

void TestEnding::signalEndsLikeClose_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestEnding::signalEndsLikeClose()
{
    QFETCH(int, signal);
    SinkRecorder sink;
    QVERIFY2(sink.Ok(), qPrintable(sink.Error()));
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(QStringLiteral("English"));
    Config::Get().Write(QStringLiteral("adevice"), sink.Sink().toUtf8());
    storage.CloseDatabase();
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    E2eCourse e;
    QString error;
    QVERIFY2(E2eCourse::Install(fx.Server(), &e, &error), qPrintable(error));

    QProcess varnio;
    QProcessEnvironment environment = BuiltProgram::OnScreen();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    varnio.setProcessEnvironment(environment);
    varnio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    varnio.start(BuiltProgram::Path(QStringLiteral("varnio")), {e.course.code});
    QVERIFY(varnio.waitForStarted(30000));
    ChildGuard::Watch(varnio);
    const auto kill = qScopeGuard([&varnio] {
        if (varnio.state() != QProcess::NotRunning) {
            varnio.kill();
            varnio.waitForFinished(10000);
        }
    });
    QString seen;
    const QString window = XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 60000, &seen);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; windows: ") + seen));

    // The video is the first row of the course; the learner clicks it once the course is open
    // (its pictures are asked for) and the row is drawn.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const DevServer::ServiceRequest& r : fx.Server().ServiceRequests())
                if (r.path == QLatin1String("/img/cover.png"))
                    return true;
            return false;
        }(),
        30000);
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::ShowsLight(window, QRect(560, 68, 180, 18)), 30000);
    sink.Start();
    XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("725"),
                       QStringLiteral("77"), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(E2eCourse::Requested(fx.Server(), E2eCourse::File(e.video)), 30000);
    // Longer than the shortest run a report keeps, and past the first seconds of the position.
    QVERIFY(sink.WaitForSound(6.0, 60000));

    ::kill(pid_t(varnio.processId()), signal);
    QVERIFY(varnio.waitForFinished(60000));
    QCOMPARE(varnio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(varnio.exitCode(), 0);

    QVERIFY(storage.OpenDatabase());
    QSqlQuery position;
    position.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    position.addBindValue(e.video);
    QVERIFY(position.exec());
    QVERIFY2(position.next(), "no position stored");
    QVERIFY2(position.value(0).toInt() >= 4, qPrintable(position.value(0).toString()));
    // The watch report waits in the queue for the next start (or reached the server already).
    bool reported = false;
    QSqlQuery queued(QStringLiteral("SELECT body FROM uploads"));
    while (queued.next())
        reported |= queued.value(0).toByteArray().startsWith(char(110)) &&
                    queued.value(0).toByteArray().mid(26, 12) == e.video;
    for (const QByteArray& u : fx.Server().Uploads())
        reported |= u.startsWith(char(110)) && u.mid(26, 12) == e.video;
    QVERIFY2(reported, "no watch report");
    storage.CloseDatabase();
}

VARNIO_TEST_MAIN(TestEnding)
#include "tst_ending.moc"
