// FFmpeg loaded by the program itself: absent until it is needed, then whole, whichever thread
// calls first and with whatever arguments.
// ctest: system=linux
#include "player/MediaLibs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

bool Mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Halves a grey picture whose rows are 0, 1, 2, ... through a scaler made by the call with the
// most arguments (some of them on the stack).
bool ScaleHalves()
{
    constexpr int kSide = 64;
    SwsContext* scaler = sws_getCachedContext(nullptr, kSide, kSide, AV_PIX_FMT_GRAY8, kSide / 2, kSide / 2,
                                              AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler)
        return false;
    std::vector<uint8_t> in(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        std::memset(in.data() + y * kSide, y * 2, kSide);
    std::vector<uint8_t> out(kSide * kSide / 4, 0xff);
    const uint8_t* const inPlanes[] = {in.data()};
    const int inStrides[] = {kSide};
    uint8_t* const outPlanes[] = {out.data()};
    const int outStrides[] = {kSide / 2};
    const int rows = sws_scale(scaler, inPlanes, inStrides, 0, kSide, outPlanes, outStrides);
    sws_freeContext(scaler);
    if (rows != kSide / 2)
        return false;
    for (int y = 1; y < kSide / 2; ++y)
        if (out[y * kSide / 2] <= out[(y - 1) * kSide / 2])
            return false;
    return true;
}

} // namespace

class TestMediaLibs : public QObject {
    Q_OBJECT

private slots:
    void absentUntilNeeded();
    void firstCallsFromManyThreads();
    void loadedSoonWithoutACall_data();
    void loadedSoonWithoutACall();
};

void TestMediaLibs::absentUntilNeeded()
{
    // This program is linked as the player is; nothing in it has called FFmpeg yet.
    if (!MediaLibs::Late())
        QSKIP("this build links FFmpeg");
    QVERIFY(!Mapped("libavcodec.so"));
    QVERIFY(!Mapped("libavformat.so"));
    QVERIFY(!MediaLibs::Loaded());
}

void TestMediaLibs::firstCallsFromManyThreads()
{
    // Each thread's first call is its first FFmpeg call, all at once, so every one of them may
    // be the one that loads, or one that waits for it.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<int> ok(8, 0);
    const std::vector<std::function<bool()>> calls = {
        [] {
            return av_rescale_q(90000, AVRational{1, 90000}, AVRational{1, 1000}) == 1000;
        },
        [] { return qstrcmp(av_get_pix_fmt_name(AV_PIX_FMT_YUV420P), "yuv420p") == 0; },
        [] {
            const AVFilter* scale = avfilter_get_by_name("scale");
            return scale && qstrcmp(scale->name, "scale") == 0;
        },
        [] {
            AVFrame* frame = av_frame_alloc();
            if (!frame)
                return false;
            frame->width = 33;
            frame->height = 17;
            frame->format = AV_PIX_FMT_RGB32;
            const bool made = av_frame_get_buffer(frame, 0) == 0 && frame->linesize[0] >= 33 * 4;
            av_frame_free(&frame);
            return made && !frame;
        },
        [] { return av_pix_fmt_desc_get(AV_PIX_FMT_NV12)->nb_components == 3; },
        ScaleHalves,
        [] { return av_get_pix_fmt_name(static_cast<AVPixelFormat>(-1)) == nullptr; },
        [] {
            return av_rescale_q(-3, AVRational{1, 3}, AVRational{1, 6}) == -6;
        },
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            ok[i] = calls[i]() ? 1 : 0;
        });
    }
    while (ready.load() < static_cast<int>(calls.size()))
        std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < calls.size(); ++i)
        QVERIFY2(ok[i], qPrintable(QStringLiteral("call %1").arg(i)));
    QVERIFY(MediaLibs::Loaded());
    QVERIFY(Mapped("libavcodec.so"));
    QVERIFY(Mapped("libavfilter.so"));
}

void TestMediaLibs::loadedSoonWithoutACall_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("loaded while the program runs") << QStringLiteral("wait");
    // The end of the program waits for a load still on its way instead of tearing it down.
    QTest::newRow("program ends at once") << QStringLiteral("end");
}

void TestMediaLibs::loadedSoonWithoutACall()
{
    QFETCH(QString, mode);
    if (!MediaLibs::Late())
        QSKIP("this build links FFmpeg");
    // A fresh process of this same program, which calls no FFmpeg function.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--soon"), mode});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(),
             QByteArray(mode == QLatin1String("wait") ? "loaded" : "ended"));
}

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--soon") == 0) {
        if (Mapped("libavcodec.so") || MediaLibs::Loaded())
            return 2;
        MediaLibs::LoadSoon();
        if (qstrcmp(argv[2], "end") == 0) {
            std::printf("ended\n");
            return 0;
        }
        QDeadlineTimer deadline(120000);
        while (!MediaLibs::Loaded() && !deadline.hasExpired())
            QThread::msleep(5);
        if (!Mapped("libavcodec.so") || !Mapped("libswscale.so"))
            return 3;
        std::printf("loaded\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestMediaLibs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_medialibs.moc"
