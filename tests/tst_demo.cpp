// The demo command as a developer runs it: its stand-in server stays while any program runs on
// the demo's data folder, across a restart the program does itself, and stops after the last.
// ctest: platform=xcb
// ctest: timeout=600
// ctest: labels=slow
// ctest: system=linux
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/Holds.h"
#include "support/TestMain.h"
#include "support/Wine.h"
#include "support/XWindows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kWait = 240000; // the first start of the stand-in server makes its demo media

// The programs running from this build on a data folder, found as the demo finds them.
QList<qint64> ProgramsOn(const QString& program, const QString& data)
{
    QList<qint64> found;
    const QString target = QFileInfo(program).canonicalFilePath();
    const QByteArray marker = "XDG_DATA_HOME=" + data.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != target)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

bool Alive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void serverStaysOverRestart();
};

// The program resets its unreadable database, which restarts it: a new program on the same
// folder starts before the old one ends. The demo's server must still be there for it.
void TestDemo::serverStaysOverRestart()
{
    VARNIO_SKIP_WITHOUT_HOST_TOOL("xdotool");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run scripts/services.sh first");
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).canonicalPath();
    // A database file that is no database: the program reports it and offers its reset.
    QVERIFY(QDir(data).mkpath(QStringLiteral("Varnio")));
    {
        QFile junk(data + QStringLiteral("/Varnio/kl5.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'Z'));
    }

    QProcess demo;
    QProcessEnvironment environment = BuiltProgram::OnScreen();
    environment.remove(QStringLiteral("VARNIO_DATA_HOME"));
    environment.insert(QStringLiteral("VARNIO_BUILD_DIR"), QFileInfo(program).absolutePath());
    environment.insert(QStringLiteral("VARNIO_DEMO_PREBUILT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VARNIO_DEMO_DATA"), data);
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::ForwardedChannels);
    demo.start(QStringLiteral("bash"), {BuiltProgram::SourceDir() + QStringLiteral("/scripts/demo.sh")});
    QVERIFY(demo.waitForStarted(30000));
    ChildGuard::Watch(demo);

    QList<qint64> first;
    QVERIFY(QTest::qWaitFor(
        [&] {
            first = ProgramsOn(program, data);
            return first.size() == 1 || demo.state() == QProcess::NotRunning;
        },
        kWait));
    QCOMPARE(first.size(), 1);
    QFile pidFile(data + QStringLiteral("/devserver.pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 server = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(Alive(server));

    // A report of the database (the course list and the link each gave one; a few hundred pixels
    // wide, where the main window is 900), and Return on its default button: "Reset the Program".
    // They come one after the other, each modal over the one before, so Return goes to the one
    // on top (the last listed) once no more come.
    const QString report = QStringLiteral("Geometry: 3");
    QString seen;
    QString window;
    const QDeadlineTimer settling(120000);
    do {
        window = XWindows::Find(first.first(), report, 60000, &seen);
    } while (!window.isEmpty() && !settling.hasExpired() &&
             !Holds(
                 [&] {
                     QString now;
                     XWindows::Find(first.first(), report, 0, &now);
                     return now == seen;
                 },
                 2000));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no dialog; windows: ") + seen));
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::Drawn(window), 30000);
    // The keyboard focus a window manager would give it (this X server has none), then the key.
    XWindows::Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XWindows::Key(window, QStringLiteral("Return"));

    // The next program takes over the folder, and the server stays for it.
    QList<qint64> next;
    QVERIFY(QTest::qWaitFor(
        [&] {
            next = ProgramsOn(program, data);
            return !next.isEmpty() && !next.contains(first.first());
        },
        60000));
    QVERIFY(Holds([&] { return Alive(server) && demo.state() == QProcess::Running; }, 3000));

    // Once the last program ends, so do the server and the demo.
    for (qint64 pid : qAsConst(next))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    QVERIFY(demo.waitForFinished(60000));
    QTRY_VERIFY_WITH_TIMEOUT(!Alive(server), 30000);
}

VARNIO_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
