// Media payloads through the real engine: the input (after one option byte) becomes the payload
// of a complete cache file that the Decoder opens through its byte source, demultiplexes,
// decodes and filters. The presentation thread is halted as soon as an item has started, so the
// queue frees frames at once and nothing waits for the audio device: decoding runs at full speed
// down to the end of the stream.
//   option byte bit 0: frames for the OpenGL view (no scaling stage)
#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Player.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QByteArray kId = QByteArray::fromHex("0123456789abcdef01234567");

struct Harness {
    QTemporaryDir folder;
    Decoder* decoder = nullptr;
    std::atomic<bool> done{false};
};

Harness* g_harness = nullptr;

void WaitIdle(Decoder* decoder)
{
    QElapsedTimer clock;
    clock.start();
    while (decoder->Pending() > 0) {
        // A stop that does not unwind the open is a hang of the engine.
        if (clock.elapsed() > 20000) {
            std::fprintf(stderr, "fuzz_media: the engine did not stop within 20 s\n");
            std::abort();
        }
        QThread::msleep(1);
    }
}

// A run that ends well ends without the libraries' static destructors: Qt's PulseAudio plug-in
// disconnects there without its loop's lock, and libpulse then aborts now and then. Registered
// after the plug-in's engine exists, so this runs before its destructor. A finding ends the run
// through libFuzzer's own _Exit, not here.
void EndQuietly()
{
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    (void)QAudioDeviceInfo::defaultOutputDevice();
    std::atexit(EndQuietly);
    av_log_set_level(AV_LOG_QUIET);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
    Config::Load();
    Config::Get().pcont = false;

    g_harness = new Harness;
    g_harness->decoder = new Decoder;
    Decoder* decoder = g_harness->decoder;
    decoder->Course(QDir(g_harness->folder.path()), QStringLiteral(".invalid/"));
    decoder->Size(QSize(160, 90));
    // Direct connections: these run on the engine's threads.
    QObject::connect(
        decoder, &Decoder::Started, decoder, [decoder](WMedia*, int, int) { decoder->Presenter()->Halt(); },
        Qt::DirectConnection);
    QObject::connect(
        decoder, &Decoder::Playing, decoder,
        [](int seconds, bool) {
            if (seconds == -2)
                g_harness->done = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        decoder, &Decoder::Error, decoder, [](int, int, const QString&) { g_harness->done = true; },
        Qt::DirectConnection);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    Decoder* decoder = g_harness->decoder;
    Config::Get().vgpu = (bytes[0] & 1) != 0;
    const QByteArray payload(reinterpret_cast<const char*>(bytes + 1), static_cast<int>(size - 1));

    MediaItem item;
    item.id = kId;
    item.size[0] = payload.size();
    item.cdn[0] = 1;
    {
        QFile file(QDir(g_harness->folder.path()).filePath(CacheFile::FileName(kId, false)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(CacheFile::MakeHeader(3, kId) + payload);
    }

    g_harness->done = false;
    decoder->PlayItem(item, nullptr);
    QElapsedTimer clock;
    clock.start();
    // A stream may legitimately take long (a huge frame count): bound each input.
    while (!g_harness->done && decoder->Pending() > 0 && clock.elapsed() < 5000)
        QThread::msleep(1);
    decoder->Stop(false);
    WaitIdle(decoder);
    return 0;
}
