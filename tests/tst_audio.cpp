// The audio stage: graph argument strings, output format and device choice, sound on the null
// sink's monitor, tempo without pitch change, and the output failure.
// ctest: timeout=600
// ctest: labels=audio
#include "support/BuiltProgram.h"
#include "support/EngineProbe.h"
#include "support/ShapeMedia.h"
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
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QByteArray kId = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
// PulseAudio's names of the 5.1 speakers, in FFmpeg's order (that of ShapeMedia::Tones).
const QString kSurroundMap = QStringLiteral("front-left,front-right,front-center,lfe,rear-left,rear-right");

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

// A sink's monitor heard as its own channels (map), or mixed into one.
struct Listen {
    QString sink;
    QString map;
    int channels = 1;
};

// The amplitude of a tone (Goertzel's filter) on one channel of an interleaved recording, over
// its sounding part.
double ToneLevel(const QByteArray& raw, int channels, int channel, double hertz)
{
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const int frames = raw.size() / 2 / channels;
    const double coefficient = 2 * std::cos(2 * M_PI * hertz / 48000);
    double level = 0;
    // Blocks of a tenth of a second (whole periods of every tone); the loudest half of them
    // are the sound, whatever the device's start and the machine's gaps.
    constexpr int kBlock = 4800;
    QVector<double> levels;
    for (int start = 0; start + kBlock <= frames; start += kBlock) {
        double s1 = 0, s2 = 0, energy = 0;
        for (int i = start; i < start + kBlock; ++i) {
            double v = 0;
            for (int c = 0; c < channels; ++c)
                energy += std::abs(samples[i * channels + c]);
            v = samples[i * channels + channel];
            const double s = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        if (energy / kBlock / channels > 100)
            levels << std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) * 2 / kBlock;
    }
    std::sort(levels.begin(), levels.end());
    for (int i = levels.size() / 2; i < levels.size(); ++i)
        level += levels[i] / (levels.size() - levels.size() / 2);
    return level;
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
    // A six-channel one (5.1 speakers in FFmpeg's order).
    QString surround_;
    QString surroundModule_;

    MediaItem Cache(TestMedia::Kind kind) { return TestMedia::CachedItem(folder_.path(), kind, kId); }

    // Plays the item to its end while recording the monitor.
    QByteArray Record(const MediaItem& item, double rate,
                      const std::function<void(Decoder&, EngineProbe&)>& during = {}, Listen listen = {})
    {
        if (listen.sink.isEmpty())
            listen.sink = sink_;
        QStringList args{"-d",
                         listen.sink + ".monitor",
                         "--format=s16le",
                         "--rate=48000",
                         QStringLiteral("--channels=%1").arg(listen.channels),
                         "--raw",
                         "--latency-msec=20"};
        if (!listen.map.isEmpty())
            args << "--channel-map=" + listen.map;
        QProcess recorder;
        recorder.start("parec", args);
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
            [&] {
                QVERIFY(QTest::qWaitFor([&] { return SinkRecorder::EndsQuiet(raw, 300 * listen.channels); },
                                        30000));
            }();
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
        surround_ = QStringLiteral("varnio_audio6_%1").arg(QCoreApplication::applicationPid());
        pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + surround_, "rate=48000",
                              "channels=6", "channel_map=" + kSurroundMap});
        QVERIFY(pactl.waitForFinished(10000));
        surroundModule_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        QVERIFY2(pactl.exitCode() == 0, qPrintable(pactl.readAllStandardError()));
        QTRY_VERIFY_WITH_TIMEOUT(Graphs::ChooseDevice(surround_).deviceName() == surround_, 10000);
    }

    void cleanupTestCase()
    {
        for (const QString& module : {module_, surroundModule_})
            if (!module.isEmpty())
                QProcess::execute("pactl", {"unload-module", module});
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
        QTest::newRow("aformat") << Graphs::FormatArgs(48000, "s32", 0x3)
                                 << "sample_rates=48000:sample_fmts=s32:channel_layouts=0x3";
        QTest::newRow("aformat mono") << Graphs::FormatArgs(44100, "s16", 0x4)
                                      << "sample_rates=44100:sample_fmts=s16:channel_layouts=0x4";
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
        QTest::newRow("more channels than the device: mixed down")
            << flt << 6 << 0 << "Int16" << false << 48000 << int(QAudioFormat::SignedInt) << 16 << 2 << "s16";
        QTest::newRow("stream channels on a six-channel device")
            << Format(48000, QAudioFormat::Float, 32, 6) << 6 << 0 << "Int16" << false << 48000
            << int(QAudioFormat::SignedInt) << 16 << 6 << "s16";
        QTest::newRow("mono stays mono")
            << flt << 1 << 0 << "Auto" << false << 48000 << int(QAudioFormat::Float) << 32 << 1 << "flt";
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

    // The speakers a device is opened with for a sound, and where each of FFmpeg's channels goes.
    void speakers_data()
    {
        QTest::addColumn<QString>("realm");
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint64>("sound");
        QTest::addColumn<quint64>("mask");
        QTest::addColumn<QVector<int>>("order");
        const quint64 surround = 0x3f; // 5.1
        const quint64 side = 0x60f;    // 5.1(side)
        QTest::newRow("stereo") << "default" << 2 << quint64(0x3) << quint64(0x3) << QVector<int>{0, 1};
        QTest::newRow("mono") << "default" << 1 << quint64(0x4) << quint64(0x4) << QVector<int>{0};
#ifdef Q_OS_LINUX
        // PulseAudio's six have one rear speaker; its five keep the pair.
        QTest::newRow("5.1 on PulseAudio")
            << "default" << 6 << surround << quint64(0x37) << QVector<int>{0, 1, 2, 3, 4};
        QTest::newRow("5.1(side) on PulseAudio")
            << "default" << 6 << side << quint64(0x37) << QVector<int>{0, 1, 2, 3, 4};
        QTest::newRow("quad on PulseAudio's four")
            << "default" << 4 << quint64(0x107) << quint64(0x107) << QVector<int>{0, 2, 1, 3};
        QTest::newRow("PulseAudio's six")
            << "default" << 6 << quint64(0) << quint64(0x1c7) << QVector<int>{0, 3, 2, 1, 4, 5};
        QTest::newRow("PulseAudio's eight")
            << "default" << 8 << quint64(0) << quint64(0x1c7) << QVector<int>{0, 3, 2, 1, 4, 5, -1, -1};
        QTest::newRow("5.1 on ALSA") << "alsa" << 6 << surround << surround << QVector<int>{0, 1, 4, 5, 2, 3};
#else
        QTest::newRow("5.1") << "default" << 6 << surround << surround << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("5.1(side)") << "default" << 6 << side << side << QVector<int>{0, 1, 2, 3, 4, 5};
#endif
    }
    void speakers()
    {
        QFETCH(QString, realm);
        QFETCH(int, channels);
        QFETCH(quint64, sound);
        QFETCH(quint64, mask);
        QFETCH(QVector<int>, order);
        const Graphs::Speakers speakers = Graphs::DeviceSpeakers(realm, channels, sound);
        QCOMPARE(QString::number(speakers.mask, 16), QString::number(mask, 16));
        QCOMPARE(speakers.order, order);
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

    // 5.1 sound on a stereo device is mixed down as ffmpeg's "-ac 2" mixes it: each side carries
    // its own front and rear speakers' sound and the centre's, never the LFE's nor the other
    // side's. On a six-channel device each speaker's sound reaches that speaker.
    void surround_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channels");
        const QList<QPair<const char*, ShapeMedia::Kind>> kinds{{"AAC", ShapeMedia::SurroundAac},
                                                                {"AC-3", ShapeMedia::SurroundAc3},
                                                                {"Opus", ShapeMedia::SurroundOpus},
                                                                {"Vorbis", ShapeMedia::SurroundVorbis}};
        for (const auto& kind : kinds) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on stereo").arg(kind.first)))
                << int(kind.second) << 2;
            QTest::newRow(qPrintable(QStringLiteral("%1 on 5.1").arg(kind.first))) << int(kind.second) << 6;
        }
    }
    void surround()
    {
        VARNIO_NEEDS_SINK();
        QFETCH(int, kind);
        QFETCH(int, channels);
        const auto medium = ShapeMedia::Kind(kind);
        QVERIFY2(!ShapeMedia::Path(medium).isEmpty(), qPrintable(ShapeMedia::Error()));
        Listen listen{sink_, QStringLiteral("front-left,front-right"), 2};
        if (channels == 6)
            listen = {surround_, kSurroundMap, 6};
        Config::Get().adevice = listen.sink;
        const auto restore = qScopeGuard([this] { Config::Get().adevice = sink_; });
        const QByteArray raw = Record(ShapeMedia::CachedItem(folder_.path(), medium, kId), 1.0, {}, listen);
        const QList<int> tones = ShapeMedia::Tones(); // FL FR FC LFE BL BR
        const auto level = [&](int channel, int speaker) {
            return ToneLevel(raw, channels, channel, tones[speaker]);
        };
        const auto said = [&](int channel) {
            QStringList levels;
            for (int speaker = 0; speaker < tones.size(); ++speaker)
                levels
                    << QStringLiteral("%1 Hz %2").arg(tones[speaker]).arg(level(channel, speaker), 0, 'f', 0);
            return QStringLiteral("channel %1 heard: %2").arg(channel).arg(levels.join(", "));
        };
        constexpr int kLfe = 3;
        if (channels == 2) {
            for (const int side : {0, 1}) {
                const double own = level(side, side);
                QVERIFY2(own > 1000, qPrintable(said(side)));
                // The centre and the rear at -3 dB, as swresample's matrix has them.
                QVERIFY2(level(side, 2) > 0.5 * own, qPrintable(said(side)));
                QVERIFY2(level(side, 4 + side) > 0.5 * own, qPrintable(said(side)));
                QVERIFY2(level(side, kLfe) < 0.05 * own, qPrintable(said(side)));
                QVERIFY2(level(side, 1 - side) < 0.05 * own, qPrintable(said(side)));
                QVERIFY2(level(side, 5 - side) < 0.05 * own, qPrintable(said(side)));
            }
            return;
        }
        for (int speaker = 0; speaker < channels; ++speaker) {
            // Qt's PulseAudio streams declare no LFE: that one stays silent rather than wrong.
            const double own = speaker == kLfe ? 0 : level(speaker, speaker);
            if (speaker != kLfe)
                QVERIFY2(own > 1000, qPrintable(said(speaker)));
            for (int other = 0; other < channels; ++other)
                if (other != speaker)
                    QVERIFY2(level(speaker, other) < std::max(0.05 * own, 100.0), qPrintable(said(speaker)));
        }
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
