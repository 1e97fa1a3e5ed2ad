// The video stage: graph argument strings, decoding threads, packets left out on the way to an
// exact seek's target, raster and OpenGL-view frames, size commands, video-only pacing and
// another container.
// ctest: timeout=600
#include "support/EngineProbe.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/Decoder.h"
#include "player/Disposable.h"
#include "player/Frame.h"
#include "player/Graphs.h"
#include "player/Player.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace {

const QByteArray kId = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babb");

// How the video is decoded: whole, without the packets Disposable calls disposable, or with the
// decoder itself skipping what it knows no picture refers to.
enum class Pass { All, LeaveOut, DecoderSkips };

// Every picture of the file's video decoded from its start, as a digest of its planes by time
// stamp; *left counts the packets left out. Empty when the file does not decode.
QHash<qint64, QByteArray> Pictures(const QString& path, Pass pass, int* left)
{
    QHash<qint64, QByteArray> pictures;
    *left = 0;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    const Av::Input format(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return {};
    const int index = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return {};
    const AVCodecParameters* parameters = opened->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    const Av::Codec codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    if (pass == Pass::DecoderSkips)
        codec->skip_frame = AVDISCARD_NONREF;
    const Disposable disposable(parameters);
    const Av::Packet packet = Av::NewPacket();
    const Av::Frame frame = Av::NewFrame();
    const auto receive = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            QCryptographicHash digest(QCryptographicHash::Sha1);
            for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
                const int shift = plane == 0 ? 0 : format->log2_chroma_h;
                const int width =
                    plane == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, format->log2_chroma_w);
                for (int y = 0; y < AV_CEIL_RSHIFT(frame->height, shift); ++y)
                    digest.addData(
                        reinterpret_cast<const char*>(frame->data[plane] + y * frame->linesize[plane]),
                        width);
            }
            pictures.insert(frame->best_effort_timestamp, digest.result());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(opened, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (pass == Pass::LeaveOut && disposable(packet.get()))
                ++*left;
            else if (avcodec_send_packet(codec.get(), packet.get()) >= 0)
                receive();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(codec.get(), nullptr);
    receive();
    return pictures;
}

} // namespace

class TestVideo : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTemporaryDir folder_;

    MediaItem Cache(TestMedia::Kind kind) { return TestMedia::CachedItem(folder_.path(), kind, kId); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the sound server of scripts/services.sh");
        QVERIFY(storage_.OpenDatabase());
        Config::Get().pcont = false;
    }

    void init()
    {
        Config::Get().vgpu = false;
        Config::Get().vquality = 1;
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vin") << Graphs::VinArgs(1920, 1080, AV_PIX_FMT_YUV420P, 1, 1, 1, 15360)
                             << "width=1920:height=1080:pix_fmt=0:sar=1/1:time_base=1/15360"
                                "";
        QTest::newRow("vscale 1") << Graphs::ScaleArgs(1280, 720, 1)
                                  << "w=round(min(1280,720*dar)):h=round(min(720,1280/dar)):flags=bicubic";
        QTest::newRow("vscale 2") << Graphs::ScaleArgs(640, 360, 2)
                                  << "w=round(min(640,360*dar)):h=round(min(360,640/dar)):flags=bilinear";
        QTest::newRow("vscale 3") << Graphs::ScaleArgs(10, 20, 3)
                                  << "w=round(min(10,20*dar)):h=round(min(20,10/dar)):flags=neighbor";
        QTest::newRow("vscale other") << Graphs::ScaleArgs(10, 20, 0)
                                      << "w=round(min(10,20*dar)):h=round(min(20,10/dar)):flags=bicubic";
        QTest::newRow("turns 90") << QString::number(Graphs::QuarterTurns(-90)) << "1";
        QTest::newRow("turns 180") << QString::number(Graphs::QuarterTurns(180)) << "2";
        QTest::newRow("turns -180") << QString::number(Graphs::QuarterTurns(-180)) << "2";
        QTest::newRow("turns 270") << QString::number(Graphs::QuarterTurns(90)) << "3";
        QTest::newRow("turns none") << QString::number(Graphs::QuarterTurns(0)) << "0";
    }
    void arguments()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void decodeThreads_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("threads");
        QTest::newRow("one core") << 1 << 1920 << 1080 << 1;
        QTest::newRow("no count") << 0 << 1920 << 1080 << 1;
        QTest::newRow("small picture") << 16 << 320 << 240 << 2;
        QTest::newRow("720p") << 16 << 1280 << 720 << 4;
        QTest::newRow("1080p") << 16 << 1920 << 1080 << 4;
        QTest::newRow("1080p, 3 cores") << 3 << 1920 << 1080 << 3;
        QTest::newRow("2160p") << 16 << 3840 << 2160 << 8;
        QTest::newRow("2160p, 6 cores") << 6 << 3840 << 2160 << 6;
        QTest::newRow("size unknown") << 8 << 0 << 0 << 2;
    }
    void decodeThreads()
    {
        QFETCH(int, cores);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, threads);
        QCOMPARE(Graphs::DecodeThreads(cores, width, height), threads);
    }

    // What an exact seek leaves out on its way to the target is what no picture needs: just the
    // pictures the decoder itself would skip as unreferenced, and decoded without those packets
    // every other picture is the same to the bit. The encoders' pyramids give some (about half
    // the pictures here, where some B-frames are references), fast presets none.
    void disposablePackets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("some");
        QTest::newRow("H.264 pyramid in MP4") << int(TestMedia::Pyramid) << true;
        QTest::newRow("HEVC pyramid in MP4") << int(TestMedia::Hevc) << true;
        QTest::newRow("H.264 without B-frames") << int(TestMedia::Movie) << false;
        QTest::newRow("H.264 in Matroska") << int(TestMedia::MatroskaLong) << false;
        QTest::newRow("MPEG-4 part 2 in Matroska") << int(TestMedia::Matroska) << false;
        QTest::newRow("VP8 in WebM") << int(TestMedia::WebM) << false;
    }
    void disposablePackets()
    {
        QFETCH(int, kind);
        QFETCH(bool, some);
        const QString path = TestMedia::Path(TestMedia::Kind(kind));
        QVERIFY2(!path.isEmpty(), qPrintable(TestMedia::Error()));
        int none = 0;
        const QHash<qint64, QByteArray> all = Pictures(path, Pass::All, &none);
        QVERIFY(all.size() > 100);
        int left = 0;
        const QHash<qint64, QByteArray> kept = Pictures(path, Pass::LeaveOut, &left);
        if (some)
            QVERIFY2(left > all.size() / 5, qPrintable(QStringLiteral("%1 of %2").arg(left).arg(all.size())));
        else
            QCOMPARE(left, 0);
        QCOMPARE(kept.size(), all.size() - left);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QVERIFY2(all.value(it.key()) == it.value(), qPrintable(QString::number(it.key())));
        if (some) {
            const QHash<qint64, QByteArray> skipped = Pictures(path, Pass::DecoderSkips, &none);
            QCOMPARE(QSet<qint64>(kept.keyBegin(), kept.keyEnd()),
                     QSet<qint64>(skipped.keyBegin(), skipped.keyEnd()));
        }
    }

    void frames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<int>("format");
        // 4:2:0 raster pictures wait for the view planar, at a third of RGB32's bytes.
        QTest::newRow("raster") << int(TestMedia::Movie) << false << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("gpu") << int(TestMedia::Movie) << true << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("gpu from 4:4:4") << int(TestMedia::Yuv444) << true << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("raster from 4:4:4") << int(TestMedia::Yuv444) << false << int(AV_PIX_FMT_RGB32);
        QTest::newRow("mpeg-4 in matroska") << int(TestMedia::Matroska) << false << int(AV_PIX_FMT_YUV420P);
    }
    // Frames have the source size until Size is called; then the raster frames fit the target box
    // keeping the aspect ratio, from the same graph, while the OpenGL view's keep the source size.
    void frames()
    {
        QFETCH(int, kind);
        QFETCH(bool, gpu);
        QFETCH(int, format);
        Config::Get().vgpu = gpu;
        const MediaItem item = Cache(TestMedia::Kind(kind));
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted >= 3, 20000);
        QCOMPARE(probe.started, 1);
        QCOMPARE(probe.startedSize, QSize(320, 240));
        QCOMPARE(probe.lastFormat, format);
        QCOMPARE(probe.lastSize, QSize(320, 240));

        decoder.Size(QSize(160, 100));
        const QSize expected = gpu ? QSize(320, 240) : QSize(133, 100);
        QTRY_COMPARE_WITH_TIMEOUT(probe.lastSize, expected, 20000);
        QCOMPARE(probe.lastFormat, format);
        decoder.Size(QSize(640, 600));
        if (!gpu)
            QTRY_COMPARE_WITH_TIMEOUT(probe.lastSize, QSize(640, 480), 20000);
        QCOMPARE(probe.started, 1);
        QVERIFY(probe.errors.isEmpty());
    }

    void scalingAlgorithm_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void scalingAlgorithm()
    {
        QFETCH(int, quality);
        Config::Get().vquality = quality;
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.Size(QSize(100, 100));
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted >= 1, 20000);
        QCOMPARE(probe.lastSize, QSize(100, 75));
        QVERIFY(probe.errors.isEmpty());
    }

    // Without sound the pictures keep their own pace and the item still ends and rewinds.
    void videoOnly()
    {
        const MediaItem item = Cache(TestMedia::VideoOnly);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted >= 1, 20000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe.startedSize, QSize(320, 240));
        // Paced by the file's own clock, not the whole file at once: four seconds of pictures
        // take about four seconds (a loaded machine only makes them slower), and no more than
        // those seconds' 25 a second arrive.
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 4, 30000);
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(probe.painted >= 2 && probe.painted <= 25 * 6, qPrintable(QString::number(probe.painted)));
        decoder.Rate(4.0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 30000);
        QVERIFY(probe.errors.isEmpty());
        QVERIFY(decoder.Pause(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.playing.lastIndexOf(-2) < probe.playing.lastIndexOf(3), 20000);
    }

    // A 1080p30 file plays with its sound to its end: pictures keep coming, in order and at the
    // size asked for, while the audio clock runs. How many arrive is the machine's speed (a
    // sanitizer build decodes a few a second), which the benchmarks measure, not this test.
    void fullHd()
    {
        const MediaItem item = Cache(TestMedia::Hd);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.Size(QSize(1280, 720));
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 120000);
        QCOMPARE(probe.startedSize, QSize(1920, 1080));
        QVERIFY(probe.playing.contains(9));
        // Up to the end; the rewound picture after it starts again from 0.
        QVERIFY2(probe.paintedAtEnd >= 2, qPrintable(QString::number(probe.paintedAtEnd)));
        QVERIFY(probe.InOrder(probe.paintedAtEnd));
        QCOMPARE(probe.sizes.count(QSize(1280, 720)), probe.sizes.size());
        QVERIFY(decoder.Presenter()->written > 0);
        QVERIFY(probe.errors.isEmpty());
    }

    void audioOnly()
    {
        const MediaItem item = Cache(TestMedia::AudioOnly);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.started == 1, 20000);
        QCOMPARE(probe.startedSize, QSize(0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 1, 20000);
        // After a seek the sound goes on: with no pictures nothing may hold it back.
        decoder.Seek(6, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.contains(true), 10000);
        const long long written = decoder.Presenter()->written;
        QTRY_VERIFY_WITH_TIMEOUT(decoder.Presenter()->written > written + 48000, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 8, 20000);
        QCOMPARE(probe.painted, 0);
        QVERIFY(probe.errors.isEmpty());
    }
};

VARNIO_TEST_MAIN(TestVideo)
#include "tst_video.moc"
