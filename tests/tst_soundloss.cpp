// Playing without a sound device, and losing the sound server in the middle of playback: a
// video goes on silently, paced by its timestamps, with a notice in the main area; an audio
// item fails with code 4. This process never has a sound server; the players that lose theirs
// are children (the headless driver) on a PulseAudio server of the test's own, killed by its id.
// ctest: platform=xcb
// ctest: timeout=600
// ctest: labels=audio
// ctest: system=linux
#include "support/BuiltProgram.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "course/MediaItem.h"
#include "course/WContent.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/MVideo.h"
#include "player/Player.h"
#include "player/WMain.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kId = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babb");

std::unique_ptr<WMedia> Row(bool audio)
{
    const QJsonObject element{{QStringLiteral("_id"), QString::fromLatin1(kId.toHex())},
                              {QStringLiteral("name"), QStringLiteral("Lecture")}};
    auto row = std::make_unique<WMedia>(1, element, nullptr, nullptr, QDir(), nullptr);
    row->audio = audio;
    return row;
}

// The highest "playing N" a driver printed, -1 before any.
int LastPlaying(const QString& out)
{
    int last = -1;
    static const QRegularExpression line(QStringLiteral(" playing (\\d+)"));
    auto it = line.globalMatch(out);
    while (it.hasNext())
        last = std::max(last, it.next().captured(1).toInt());
    return last;
}

} // namespace

class TestSoundLoss : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTemporaryDir folder_;

    MediaItem Cache(TestMedia::Kind kind) { return TestMedia::CachedItem(folder_.path(), kind, kId); }

    // A sound server of this test's own with one null sink, in a folder of its own. Its
    // idle exit ends it should the test die before killing it.
    bool StartServer(QProcess& server, const QString& dir, QString& address)
    {
        QDir().mkpath(dir + "/home");
        QDir().mkpath(dir + "/pulse");
        address = "unix:" + dir + "/pulse/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir + "/home");
        env.insert("XDG_RUNTIME_DIR", dir);
        env.remove("PULSE_SERVER");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:"); // the session's sound server holds its name
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("pulseaudio",
                     {"-n", "--daemonize=no", "--exit-idle-time=30", "--use-pid-file=no",
                      "--log-target=stderr", "--log-level=error", "-L",
                      "module-native-protocol-unix socket=" + dir + "/pulse/native auth-anonymous=1", "-L",
                      "module-null-sink sink_name=lost rate=48000"});
        if (!server.waitForStarted(10000))
            return false;
        QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
        client.insert("PULSE_SERVER", address);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && server.state() == QProcess::Running) {
            QProcess info;
            info.setProcessEnvironment(client);
            info.start("pactl", {"info"});
            if (info.waitForFinished(10000) && info.exitStatus() == QProcess::NormalExit &&
                info.exitCode() == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // Plays kind in the headless driver on a server of its own, kills the server by its id once
    // the driver reported second 2, and returns everything the driver printed.
    QString PlayAndKill(TestMedia::Kind kind)
    {
        const QString tool = BuiltProgram::Path(QStringLiteral("tools/play/varnio-play"));
        const MediaItem item = Cache(kind);
        QTemporaryDir dir;
        QProcess server;
        QString address;
        if (!StartServer(server, dir.path(), address))
            return QStringLiteral("no sound server");
        QProcess play;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", address);
        play.setProcessEnvironment(env);
        QString out;
        connect(&play, &QProcess::readyReadStandardOutput, this,
                [&] { out += QString::fromUtf8(play.readAllStandardOutput()); });
        play.start(tool, {folder_.filePath(CacheFile::FileName(kId, false)), "--id", QString(kId.toHex()),
                          "--size", QString::number(item.size[0])});
        if (!play.waitForStarted(10000))
            return QStringLiteral("no driver");
        QElapsedTimer clock;
        clock.start();
        while (LastPlaying(out) < 2 && play.state() == QProcess::Running && clock.elapsed() < 60000)
            QTest::qWait(20);
        out += QStringLiteral("\n-- killed at %1\n").arg(LastPlaying(out));
        server.kill();
        server.waitForFinished(10000);
        if (!play.waitForFinished(120000))
            play.kill();
        out += QString::fromUtf8(play.readAllStandardOutput());
        out += QStringLiteral("\n-- exit %1\n").arg(play.exitCode());
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        Config::Get().pcont = false;
        for (TestMedia::Kind kind : {TestMedia::Movie, TestMedia::AudioOnly})
            QVERIFY2(!TestMedia::Path(kind).isEmpty(), qPrintable(TestMedia::Error()));
        // Set before anything here looks for sound devices: this process has no sound server.
        qputenv("PULSE_SERVER", ("unix:" + folder_.filePath("no-sound-server")).toUtf8());
    }

    // What the learner sees: the video runs, paced by its own clock, under a notice that says
    // why it is silent; no error overlay.
    void videoWithoutDevice()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        auto row = Row(false);
        WMain main;
        main.resize(640, 400);
        main.Init();
        main.SetCourse(QString(), QDir());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        Decoder decoder;
        connect(&decoder, &Decoder::Paint, &main, &WMain::Paint, Qt::QueuedConnection);
        connect(&decoder, &Decoder::Started, &main, &WMain::Started, Qt::QueuedConnection);
        connect(&decoder, &Decoder::NoSound, &main, &WMain::NoSound, Qt::QueuedConnection);
        QList<int> errors;
        connect(&decoder, &Decoder::Error, this, [&](int code) { errors.push_back(code); });
        QElapsedTimer clock;
        qint64 atZero = -1;
        int position = -1;
        connect(&decoder, &Decoder::Playing, this, [&](int s) {
            if (s == 0 && atZero < 0)
                atZero = clock.elapsed();
            position = std::max(position, s);
        });
        decoder.Course(QDir(folder_.path()), QString());
        clock.start();
        decoder.PlayItem(item, row.get());

        QTRY_VERIFY_WITH_TIMEOUT(main.Notice()->isVisible(), 60000);
        const QPoint centre = main.Notice()->mapToGlobal(main.Notice()->rect().center());
        QCOMPARE(QApplication::widgetAt(centre), main.Notice());
        QVERIFY(!main.Notice()->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(main.Video() && main.Video()->Frame(), 60000);
        QVERIFY(main.VideoWidget()->isVisible());
        const qint64 firstStamp = main.Video()->Frame()->pts;
        QTRY_VERIFY_WITH_TIMEOUT(position >= 8, 60000);
        // Paced by timestamps, not decoded as fast as the machine can: 8 s of video take about
        // that long (positions are reported at decode time, a fraction of a second ahead).
        QVERIFY2(clock.elapsed() - atZero >= 6000, qPrintable(QString::number(clock.elapsed() - atZero)));
        QVERIFY(main.Video()->Frame()->pts > firstStamp);
        QVERIFY(errors.isEmpty());
        decoder.Stop(true);
    }

    // Nothing to show without sound: an audio item still reports the output failure.
    void audioWithoutDevice()
    {
        const MediaItem item = Cache(TestMedia::AudioOnly);
        Decoder decoder;
        QList<int> errors;
        int started = 0;
        bool silent = false;
        connect(&decoder, &Decoder::Error, this, [&](int code) { errors.push_back(code); });
        connect(&decoder, &Decoder::Started, this, [&] { ++started; });
        connect(&decoder, &Decoder::NoSound, this, [&] { silent = true; });
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(errors, QList<int>{Code::AudioOutput}, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 60000);
        QVERIFY(!silent);
        decoder.Stop(true);
    }

    // The sound server dies while an audio item plays: the output takes no more data, and
    // after one attempt to open it again the item fails with code 4 instead of freezing.
    void audioServerKilled()
    {
        const QString out = PlayAndKill(TestMedia::AudioOnly);
        QVERIFY2(out.contains("-- killed at 2"), qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(" error 4 [124] ")), qPrintable(out));
        QVERIFY2(out.contains("-- exit 1"), qPrintable(out));
        QVERIFY2(!out.contains(" no sound"), qPrintable(out));
    }

    // The same under a video: it plays on to its end without sound and says so once.
    void videoServerKilled()
    {
        const QString out = PlayAndKill(TestMedia::Movie);
        QVERIFY2(out.contains("-- killed at 2"), qPrintable(out));
        QVERIFY2(out.count(" no sound") == 1, qPrintable(out));
        QVERIFY2(!out.contains(" error "), qPrintable(out));
        QVERIFY2(out.contains(" playing -2 "), qPrintable(out));
        QVERIFY2(LastPlaying(out) >= 11, qPrintable(out));
        QVERIFY2(out.contains("-- exit 0"), qPrintable(out));
    }
};

VARNIO_TEST_MAIN(TestSoundLoss)
#include "tst_soundloss.moc"
