// The audio stage: graph argument strings, output format and device choice, sound on the null
// sink's monitor, tempo without pitch change, and the output failure.
// ctest: timeout=600
// ctest: labels=audio
#include "support/BuiltProgram.h"
#include "support/EngineProbe.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Graphs.h"
#include "player/Player.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QByteArray kId = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");

QAudioFormat Format(int rate, QAudioFormat::SampleType type, int size, int channels)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setSampleType(type);
    format.setSampleSize(size);
    format.setChannelCount(channels);
    format.setCodec("audio/pcm");
    return format;
}

// What the null sink's monitor heard: 48 kHz mono 16-bit samples. Only the 10 ms blocks that
// carry sound count, so gaps from a loaded machine's underruns change neither the pitch nor the
// length of what was played.
struct Heard {
    double seconds = 0; // sounding time
    double hertz = 0;   // rising zero crossings per sounding second
    double rms = 0;
};

Heard Measure(const QByteArray& raw)
{
    constexpr int kBlock = 480;
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const int blocks = raw.size() / 2 / kBlock;
    Heard heard;
    int loud = 0;
    int crossings = 0;
    double sum = 0;
    for (int b = 0; b < blocks; ++b) {
        const qint16* block = samples + b * kBlock;
        double energy = 0;
        for (int i = 0; i < kBlock; ++i)
            energy += double(block[i]) * block[i];
        if (std::sqrt(energy / kBlock) < 300)
            continue;
        ++loud;
        sum += energy;
        for (int i = 1; i < kBlock; ++i)
            if (block[i - 1] < 0 && block[i] >= 0)
                ++crossings;
    }
    if (loud == 0)
        return heard;
    heard.seconds = double(loud) * kBlock / 48000;
    // Crossings between blocks are not counted: one per block boundary at most.
    heard.hertz = crossings / (heard.seconds * (kBlock - 1) / kBlock);
    heard.rms = std::sqrt(sum / (double(loud) * kBlock));
    return heard;
}

} // namespace

#define VARNIO_NEEDS_SINK()                                                                                  \
    do {                                                                                                     \
        VARNIO_SKIP_WITHOUT_SINK();                                                                          \
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))                                                     \
            QSKIP("needs the sound server of scripts/services.sh");                                          \
    } while (false)

class TestAudio : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTemporaryDir folder_;
    // A sink of this test's own, so that sound of tests running beside it stays out of the
    // recordings.
    QString sink_;
    QString module_;

    MediaItem Cache(TestMedia::Kind kind) { return TestMedia::CachedItem(folder_.path(), kind, kId); }

    // Plays the item to its end while recording the monitor.
    QByteArray Record(const MediaItem& item, double rate,
                      const std::function<void(Decoder&, EngineProbe&)>& during = {})
    {
        QProcess recorder;
        recorder.start("parec", {"-d", sink_ + ".monitor", "--format=s16le", "--rate=48000", "--channels=1",
                                 "--raw", "--latency-msec=20"});
        if (!recorder.waitForStarted(10000))
            return {};
        QByteArray raw;
        connect(&recorder, &QProcess::readyReadStandardOutput, this,
                [&] { raw += recorder.readAllStandardOutput(); });
        // The monitor sends silence from the start: once some arrived, nothing is missed.
        if (!QTest::qWaitFor([&] { return !raw.isEmpty(); }, 10000))
            return {};
        {
            Decoder decoder;
            EngineProbe probe(decoder);
            decoder.Course(QDir(folder_.path()), QString());
            decoder.Rate(rate);
            decoder.PlayItem(item, nullptr);
            if (during) {
                [&] { QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 2, 30000); }();
                during(decoder, probe);
            }
            [&] { QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 60000); }();
            [&] { QVERIFY(probe.errors.isEmpty()); }();
            [&] { QCOMPARE(probe.started, 1); }();
            // The device's own buffer plays out.
            [&] { QVERIFY(QTest::qWaitFor([&] { return SinkRecorder::EndsQuiet(raw, 300); }, 30000)); }();
        }
        recorder.terminate();
        recorder.waitForFinished(5000);
        raw += recorder.readAllStandardOutput();
        return raw;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || Wine::Running())
            return;
        sink_ = QStringLiteral("varnio_audio_%1").arg(QCoreApplication::applicationPid());
        QProcess pactl;
        pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + sink_, "rate=48000"});
        QVERIFY(pactl.waitForFinished(10000));
        module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        QVERIFY2(pactl.exitCode() == 0, qPrintable(pactl.readAllStandardError()));
        QTRY_VERIFY_WITH_TIMEOUT(Graphs::ChooseDevice(sink_).deviceName() == sink_, 10000);
        Config::Get().adevice = sink_;
    }

    void cleanupTestCase()
    {
        if (!module_.isEmpty())
            QProcess::execute("pactl", {"unload-module", module_});
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ain") << Graphs::AinArgs(44100, "fltp", 0x3, 1, 44100)
                             << "sample_rate=44100:sample_fmt=fltp:channel_layout=0x3:time_base=1/44100";
        QTest::newRow("ain 5.1") << Graphs::AinArgs(48000, "s16", 0x60f, 1, 48000)
                                 << "sample_rate=48000:sample_fmt=s16:channel_layout=0x60f:time_base=1/48000";
        QTest::newRow("atempo 1") << Graphs::TempoArgs(1.0) << "tempo=1";
        QTest::newRow("atempo 1.1") << Graphs::TempoArgs((6 + 5) / 10.0) << "tempo=1.1";
        QTest::newRow("atempo 0.5") << Graphs::TempoArgs(0.5) << "tempo=0.5";
        QTest::newRow("avolume") << Graphs::VolumeArgs(0.5, 0) << "volume=0.5";
        QTest::newRow("avolume amplified") << Graphs::VolumeArgs(0.5, 1) << "volume=1";
        QTest::newRow("avolume 0.37") << Graphs::VolumeArgs(37 / 100.0, 0) << "volume=0.37";
        QTest::newRow("aformat") << Graphs::FormatArgs(48000, "s32", 2)
                                 << "sample_rates=48000:sample_fmts=s32:channel_layouts=2c";
        QTest::newRow("aformat mono")
            << Graphs::FormatArgs(44100, "s16", 1) << "sample_rates=44100:sample_fmts=s16:channel_layouts=1c";
        QTest::newRow("command tempo") << Graphs::Digits6(2.0 / 3) << "0.666667";
        QTest::newRow("command volume") << Graphs::Digits6(Graphs::Gain(0.7, 1)) << "1.4";
    }
    void arguments()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void format_data()
    {
        QTest::addColumn<QAudioFormat>("preferred");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<bool>("amono");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("outChannels");
        QTest::addColumn<QString>("name");
        const QAudioFormat flt = Format(48000, QAudioFormat::Float, 32, 2);
        QTest::newRow("Int32 on a float device")
            << flt << 2 << 0 << "Int32" << false << 48000 << int(QAudioFormat::SignedInt) << 32 << 2 << "s32";
        QTest::newRow("Auto keeps float")
            << flt << 2 << 0 << "Auto" << false << 48000 << int(QAudioFormat::Float) << 32 << 2 << "flt";
        QTest::newRow("8-bit signed raised")
            << Format(44100, QAudioFormat::SignedInt, 8, 2) << 2 << 0 << "Auto" << false << 44100
            << int(QAudioFormat::SignedInt) << 16 << 2 << "s16";
        QTest::newRow("24-bit signed lowered")
            << Format(44100, QAudioFormat::SignedInt, 24, 2) << 2 << 0 << "Auto" << false << 44100
            << int(QAudioFormat::SignedInt) << 16 << 2 << "s16";
        QTest::newRow("unknown type") << Format(44100, QAudioFormat::Unknown, 0, 2) << 2 << 0 << "Auto"
                                      << false << 44100 << int(QAudioFormat::SignedInt) << 16 << 2 << "s16";
        QTest::newRow("mono") << flt << 2 << 0 << "Auto" << true << 48000 << int(QAudioFormat::Float) << 32
                              << 1 << "flt";
        QTest::newRow("stream channels")
            << flt << 6 << 0 << "Int16" << false << 48000 << int(QAudioFormat::SignedInt) << 16 << 6 << "s16";
        QTest::newRow("arate") << flt << 2 << 22050 << "Float" << false << 22050 << int(QAudioFormat::Float)
                               << 32 << 2 << "flt";
        QTest::newRow("UInt8") << flt << 2 << 0 << "UInt8" << false << 48000 << int(QAudioFormat::UnSignedInt)
                               << 8 << 2 << "u8";
        QTest::newRow("Float on 16-bit") << Format(44100, QAudioFormat::SignedInt, 16, 2) << 2 << 0 << "Float"
                                         << false << 44100 << int(QAudioFormat::Float) << 32 << 2 << "flt";
    }
    void format()
    {
        QFETCH(QAudioFormat, preferred);
        QFETCH(int, channels);
        QFETCH(int, arate);
        QFETCH(QString, asample);
        QFETCH(bool, amono);
        QFETCH(int, rate);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, outChannels);
        QFETCH(QString, name);
        const Graphs::AudioChoice choice = Graphs::ChooseFormat(preferred, channels, arate, asample, amono);
        QCOMPARE(choice.format.sampleRate(), rate);
        QCOMPARE(int(choice.format.sampleType()), type);
        QCOMPARE(choice.format.sampleSize(), size);
        QCOMPARE(choice.format.channelCount(), outChannels);
        QCOMPARE(choice.format.codec(), QString("audio/pcm"));
        QCOMPARE(choice.sample, name);
    }

    void device()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the sound server of scripts/services.sh");
        const QString fallback = QAudioDeviceInfo::defaultOutputDevice().deviceName();
        QCOMPARE(Graphs::ChooseDevice("Default Output Device").deviceName(), fallback);
        QCOMPARE(Graphs::ChooseDevice("a device that was unplugged").deviceName(), fallback);
        QCOMPARE(Graphs::ChooseDevice("default").deviceName(), fallback);
#ifdef Q_OS_WIN
        // The system names its devices itself (Wine after the sound server's descriptions).
        const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        QVERIFY(!outputs.isEmpty());
        for (const QAudioDeviceInfo& output : outputs)
            QCOMPARE(Graphs::ChooseDevice(output.deviceName()).deviceName(), output.deviceName());
#else
        const QString sink = qEnvironmentVariable("VARNIO_NULL_SINK");
        QCOMPARE(Graphs::ChooseDevice(sink).deviceName(), sink);
        QCOMPARE(Graphs::ChooseDevice(sink_).deviceName(), sink_);
#endif
    }

    void soundReachesTheSink()
    {
        VARNIO_NEEDS_SINK();
        const Heard heard = Measure(Record(Cache(TestMedia::AudioOnly), 2.0));
        QVERIFY2(heard.rms > 500, qPrintable(QString::number(heard.rms)));
        QVERIFY2(std::abs(heard.hertz - 440) < 8, qPrintable(QString::number(heard.hertz)));
    }

    // At rate 1.5 the 12 s tone lasts 8 s and keeps its pitch.
    void tempoKeepsPitch()
    {
        VARNIO_NEEDS_SINK();
        const Heard heard = Measure(Record(Cache(TestMedia::AudioOnly), 1.5));
        QVERIFY2(std::abs(heard.seconds - 8.0) < 0.5, qPrintable(QString::number(heard.seconds)));
        QVERIFY2(std::abs(heard.hertz - 440) < 8, qPrintable(QString::number(heard.hertz)));
    }

    // Rate changes during playback are filter commands: one graph, no gap, same pitch.
    void rateCommands()
    {
        VARNIO_NEEDS_SINK();
        const Heard heard =
            Measure(Record(Cache(TestMedia::Movie), 1.0, [](Decoder& decoder, EngineProbe& probe) {
                // Each rate plays on for at least a second of the file.
                const int at = probe.LastPosition();
                decoder.Rate(1.5);
                QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= at + 1, 30000);
                decoder.Rate(0.7);
                QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= at + 2, 30000);
                decoder.Rate(2.0);
                decoder.Volume(0.5);
            }));
        QVERIFY2(std::abs(heard.hertz - 440) < 8, qPrintable(QString::number(heard.hertz)));
        QVERIFY(heard.seconds > 5 && heard.seconds < 12);
    }

    // A video on a device that plays from the start: all of its sound is heard, none of it is
    // dropped for the pictures' sake. The tone's pitch is not asked here: a machine too slow to
    // decode the pictures in time (a sanitizer build under load) plays the sound with gaps,
    // which bends a pitch measure while every second is still heard; the sound-only cases
    // check the pitch.
    void movieKeepsItsSound()
    {
        VARNIO_NEEDS_SINK();
        const Heard heard = Measure(Record(Cache(TestMedia::Movie), 1.0));
        QVERIFY2(std::abs(heard.seconds - 12.0) < 0.5, qPrintable(QString::number(heard.seconds)));
    }

    // A device that takes no sound for a while after it opened (a sound server waking on its
    // timer, a headset connecting): the pictures move on by their own clock meanwhile, and once
    // the device plays, the sound goes on from where the pictures are, not from where it stopped.
    void videoMovesWhileTheDeviceSleeps()
    {
        VARNIO_NEEDS_SINK();
        const auto suspend = [this](bool on) {
            return QProcess::execute("pactl", {"suspend-sink", sink_, on ? "1" : "0"});
        };
        QCOMPARE(suspend(true), 0);
        const auto wake = qScopeGuard([&] { suspend(false); }); // for the tests after a failure
        // Recording from before the device wakes, so that nothing it plays is missed.
        QByteArray raw;
        QProcess recorder;
        connect(&recorder, &QProcess::readyReadStandardOutput, this,
                [&] { raw += recorder.readAllStandardOutput(); });
        recorder.start("parec", {"-d", sink_ + ".monitor", "--format=s16le", "--rate=48000", "--channels=1",
                                 "--raw", "--latency-msec=20"});
        QVERIFY(recorder.waitForStarted(10000));
        double wokeAt = -1;
        {
            bool silent = false;
            Decoder decoder;
            EngineProbe probe(decoder);
            connect(&decoder, &Decoder::NoSound, &probe, [&] { silent = true; });
            decoder.Course(QDir(folder_.path()), QString());
            decoder.PlayItem(Cache(TestMedia::Movie), nullptr);
            // The pictures move while the device sleeps, and the sound is not given up for it.
            QTRY_VERIFY_WITH_TIMEOUT(!probe.times.isEmpty() && probe.times.last() >= 0.6, 30000);
            QVERIFY(!silent);
            QCOMPARE(decoder.Presenter()->written.load(), 0LL);
            wokeAt = probe.times.last();
            QCOMPARE(suspend(false), 0);
            QTRY_VERIFY_WITH_TIMEOUT(decoder.Presenter()->written > 0, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 60000);
            QVERIFY(probe.errors.isEmpty());
            QVERIFY(!silent);
            QVERIFY(probe.InOrder(probe.paintedAtEnd));
            QVERIFY(QTest::qWaitFor([&] { return SinkRecorder::EndsQuiet(raw, 300); }, 30000));
        }
        recorder.terminate();
        recorder.waitForFinished(5000);
        const Heard heard = Measure(raw);
        const QString said = QStringLiteral("heard %1 s, woken at %2 s").arg(heard.seconds).arg(wokeAt);
        // The rest of the 12 s tone from about the pictures' place: the part slept through is
        // not played late.
        QVERIFY2(heard.seconds < 12.0 - wokeAt + 0.3, qPrintable(said));
        QVERIFY2(heard.seconds > 12.0 - wokeAt - 1.5, qPrintable(said));
        QVERIFY2(std::abs(heard.hertz - 440) < 8, qPrintable(said));
    }

    // The settings pane stores other output settings while an item plays (as its combo boxes
    // do): the item keeps the output it opened with, to its end.
    void settingsChangeWhilePlaying()
    {
        VARNIO_NEEDS_SINK();
        const QString sink = sink_;
        const Heard heard = Measure(Record(Cache(TestMedia::AudioOnly), 1.0, [sink](Decoder&, EngineProbe&) {
            Config& config = Config::Get();
            for (int i = 0; i < 100; ++i) {
                config.Set(&Config::adevice, QStringLiteral("unplugged %1").arg(i));
                config.Set(&Config::asample, QString::fromLatin1(i % 2 ? "Int32" : "Float"));
                config.Set(&Config::arate, i % 2 ? 22050 : 0);
                QTest::qWait(5);
            }
            config.Set(&Config::adevice, sink);
            config.Set(&Config::asample, QStringLiteral("Auto"));
            config.Set(&Config::arate, 0);
        }));
        QVERIFY2(heard.seconds > 10, qPrintable(QString::number(heard.seconds)));
    }

    void outputFailure()
    {
#ifdef Q_OS_WIN
        QSKIP("the sound server is taken away through PULSE_SERVER, which Windows programs do not read");
#endif
        const QString tool = BuiltProgram::Path(QStringLiteral("tools/play/varnio-play"));
        if (!QFile::exists(tool))
            QSKIP("varnio-play is not built");
        const MediaItem item = Cache(TestMedia::AudioOnly);
        QProcess play;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", "unix:" + folder_.filePath("no-sound-server"));
        play.setProcessEnvironment(env);
        play.start(tool, {folder_.filePath(CacheFile::FileName(kId, false)), "--id", QString(kId.toHex()),
                          "--size", QString::number(item.size[0]), "--seconds", "60"});
        QVERIFY(play.waitForFinished(120000));
        const QString out = QString::fromUtf8(play.readAllStandardOutput());
        QVERIFY2(out.contains(" error 4 "), qPrintable(out));
        QCOMPARE(play.exitCode(), 1);
    }
};

VARNIO_TEST_MAIN(TestAudio)
#include "tst_audio.moc"
