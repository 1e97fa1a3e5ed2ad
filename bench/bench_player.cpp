// Playback benchmarks on the real display: the engine (Decoder with its presentation thread and
// the real audio output) feeding the real raster or OpenGL view in a 960x540 window, from a
// complete cache file.
//   bench_player play FILE [--gpu]              play to the end; CPU and peak memory
//   bench_player seek FILE [--gpu] [--count N] [--keys S]
//                                               seek latency, request to the first new picture
//                                               (S: the file's key-frame interval, default 2 s)
//   bench_player memory FILE... [--opens N]     resident memory across item opens and closes
#include "app/Config.h"
#include "bench/BenchUtil.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/WMain.h"
#include "support/TempStorage.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Media {
    MediaItem item;
    double duration = 0;  // seconds
    double videoBase = 0; // seconds per tick of the video stream, 0 without video
};

// Wraps a media file into a complete cache file in folder, as the content network would serve it.
bool MakeCache(const QString& path, const QDir& folder, Media* media)
{
    const QByteArray payload = Bench::ReadAll(path);
    if (payload.isEmpty())
        return false;
    QByteArray id(12, '\0');
    for (char& c : id)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    if (!TestMedia::WriteCache(folder.filePath(CacheFile::FileName(id, false)), payload, 3, id))
        return false;
    media->item.id = id;
    media->item.size[0] = payload.size();
    media->item.cdn[0] = 1;

    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(format, nullptr);
    media->duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0)
        media->videoBase = av_q2d(format->streams[video]->time_base);
    media->item.audio = video < 0;
    avformat_close_input(&format);
    return true;
}

// The window the main area would be: the view placed inside it as the main area places it.
class Stage {
public:
    explicit Stage(bool gpu)
    {
        window_.resize(kWidth, kHeight);
        window_.setStyleSheet(QStringLiteral("background: black"));
        if (gpu)
            view_ = new MVideoG(&window_);
        else
            view_ = new MVideoC(&window_);
        widget_ = dynamic_cast<QWidget*>(view_);
        widget_->hide();
        window_.show();
        decoder_.Size(QSize(kWidth, kHeight));
        QObject::connect(
            &decoder_, &Decoder::Started, &window_,
            [this](WMedia*, int w, int h) {
                if (w > 0) {
                    view_->Resize(w, h);
                    const QRect place = WMain::Place(window_.size(), QSize(w, h));
                    view_->Place(place.topLeft(), place.size());
                }
                if (started)
                    started();
            },
            Qt::QueuedConnection);
        QObject::connect(
            &decoder_, &Decoder::Paint, &window_,
            [this](AVFrame* frame) {
                const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                        ? frame->best_effort_timestamp
                                        : frame->pts;
                view_->SetFrame(frame);
                ++painted;
                if (paint)
                    paint(pts);
            },
            Qt::QueuedConnection);
        QObject::connect(
            &decoder_, &Decoder::Playing, &window_,
            [this](int s, bool) {
                if (playing)
                    playing(s);
            },
            Qt::QueuedConnection);
        QObject::connect(
            &decoder_, &Decoder::Error, &window_,
            [](int code, int sub, const QString& message) {
                std::fprintf(stderr, "engine error %d %d %s\n", code, sub, qPrintable(message));
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    }
    ~Stage()
    {
        decoder_.Stop(true);
        QCoreApplication::sendPostedEvents();
        // Frames still queued to the window are freed with their events by the engine's owner.
    }

    Decoder& Engine() { return decoder_; }
    void Course(const QDir& folder) { decoder_.Course(folder, QString()); }

    std::function<void()> started;
    std::function<void(int64_t pts)> paint;
    std::function<void(int seconds)> playing;
    int painted = 0;

private:
    QWidget window_;
    MVideo* view_ = nullptr;
    QWidget* widget_ = nullptr;
    Decoder decoder_;
};

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int Play(Stage& stage, const Media& media)
{
    QElapsedTimer clock;
    int code = 0;
    const double cpu0 = Bench::CpuSeconds();
    stage.playing = [&](int s) {
        if (s == -2)
            QCoreApplication::exit(0);
    };
    clock.start();
    stage.Engine().PlayItem(media.item, nullptr);
    code = QCoreApplication::exec();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = Bench::CpuSeconds() - cpu0;
    Bench::Note(QStringLiteral("played %1 s of media in %2 s, %3 pictures painted, %4 dropped")
                    .arg(media.duration, 0, 'f', 2)
                    .arg(wall, 0, 'f', 2)
                    .arg(stage.painted)
                    .arg(stage.Engine().Dropped()));
    Bench::Result(QStringLiteral("play_cpu_per_media_s"), cpu / media.duration);
    Bench::Result(QStringLiteral("play_wall_per_media_s"), wall / media.duration);
    Bench::Result(QStringLiteral("play_painted"), stage.painted);
    Bench::Result(QStringLiteral("play_dropped"), stage.Engine().Dropped());
    Bench::Result(QStringLiteral("play_peak_mib"), Bench::PeakKiB() / 1024.0);
    return code;
}

// Seeks while playing: alternately far forward and far back, so that a new picture is told from
// an old one by its time stamp (more than a group of pictures away from where playback was).
int Seek(Stage& stage, const Media& media, int count, double keys)
{
    if (media.videoBase <= 0) {
        std::fprintf(stderr, "seek needs a video\n");
        return 1;
    }
    bool first = false;
    stage.paint = [&](int64_t) { first = true; };
    stage.Engine().PlayItem(media.item, nullptr);
    QElapsedTimer guard;
    guard.start();
    while (!first && guard.elapsed() < 20000)
        Wait(20);
    if (!first)
        return 1;

    const int span = static_cast<int>(media.duration);
    const int low = 2;
    const int high = std::max(span - 6, low + 8);
    struct Kind {
        const char* name;
        int flags;
        bool forward;
    };
    const Kind kinds[] = {
        {"fwd_key", 16, true}, {"back_key", 1, false}, {"fwd_exact", 0, true}, {"back_exact", 0, false}};
    for (const Kind& kind : kinds) {
        QVector<double> times;
        int missed = 0;
        for (int i = 0; i < count; ++i) {
            // Go to the start point first (not measured), then make the measured jump.
            const int jitter = i % 4;
            const int from = kind.forward ? low + jitter : high - jitter;
            const int to = kind.forward ? high - jitter : low + jitter;
            for (int leg = 0; leg < 2; ++leg) {
                const int target = leg == 0 ? from : to;
                QElapsedTimer clock;
                bool seen = false;
                double latency = -1;
                // A key-frame seek lands up to one key-frame interval away from its target.
                const double near = leg == 0 || kind.flags != 0 ? std::max(3.0, keys + 1) : 3.0;
                stage.paint = [&](int64_t pts) {
                    if (seen || pts == AV_NOPTS_VALUE)
                        return;
                    const double at = static_cast<double>(pts) * media.videoBase;
                    if (std::fabs(at - target) <= near) {
                        seen = true;
                        latency = clock.nsecsElapsed() / 1e6;
                    }
                };
                clock.start();
                stage.Engine().Seek(target, leg == 0 ? 1 : kind.flags);
                while (!seen && clock.elapsed() < 3000)
                    Wait(1);
                stage.paint = nullptr;
                if (leg == 1) {
                    if (seen)
                        times.push_back(latency);
                    else
                        ++missed;
                }
                Wait(250); // let the seek settle and playback go on a little
            }
        }
        QStringList all;
        for (double t : qAsConst(times))
            all << QString::number(t, 'f', 1);
        Bench::Note(QStringLiteral("%1 ms: %2").arg(QLatin1String(kind.name), all.join(QLatin1Char(' '))));
        const QString name = QStringLiteral("seek_%1").arg(QLatin1String(kind.name));
        Bench::Result(name + QStringLiteral("_median_ms"), Bench::Median(times));
        Bench::Result(name + QStringLiteral("_worst_ms"), Bench::Worst(times));
        Bench::Result(name + QStringLiteral("_missed"), missed);
    }
    return 0;
}

// Opens and closes items the way the window does (Stop without wait, then the next Play), and
// reports the resident memory along the way.
int Memory(Stage& stage, const QVector<Media>& media, int opens)
{
    for (int i = 1; i <= opens; ++i) {
        const Media& m = media[(i - 1) % media.size()];
        bool shown = false;
        stage.paint = [&](int64_t) { shown = true; };
        bool heard = false;
        stage.playing = [&](int s) {
            if (s >= 0)
                heard = true;
        };
        while (stage.Engine().Pending() > 0)
            Wait(5);
        stage.Engine().PlayItem(m.item, nullptr);
        QElapsedTimer clock;
        clock.start();
        // A little playback: a picture for video, a position report for audio.
        while (!(m.videoBase > 0 ? shown : heard) && clock.elapsed() < 10000)
            Wait(5);
        Wait(150);
        stage.Engine().Stop(false);
        stage.paint = nullptr;
        stage.playing = nullptr;
        if (i == 1 || i == 10 || i == 50 || i == 100 || i == opens) {
            while (stage.Engine().Pending() > 0 || stage.Engine().Opened())
                Wait(5);
            Wait(100);
            Bench::Result(QStringLiteral("memory_rss_after_%1_mib").arg(i), Bench::ResidentKiB() / 1024.0);
        }
    }
    Bench::Result(QStringLiteral("memory_peak_mib"), Bench::PeakKiB() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_player play|seek|memory FILE... [--gpu] [--count N] [--opens N] "
                             "[--keys S]\n");
        return 2;
    }
    const QString mode = args.takeFirst();
    bool gpu = false;
    int count = 20;
    int opens = 100;
    double keys = 2;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--gpu"))
            gpu = true;
        else if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--opens") && i + 1 < args.size())
            opens = args[++i].toInt();
        else if (args[i] == QLatin1String("--keys") && i + 1 < args.size())
            keys = args[++i].toDouble();
        else
            files << args[i];
    }

    TempStorage storage;
    if (!storage.OpenDatabase()) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    Config::Get().vgpu = gpu;
    Config::Get().pcont = false;

    QTemporaryDir folder;
    QVector<Media> media;
    for (const QString& file : qAsConst(files)) {
        Media m;
        if (!MakeCache(file, QDir(folder.path()), &m)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        media.push_back(m);
    }
    int code = 0;
    {
        Stage stage(gpu);
        stage.Course(QDir(folder.path()));
        Wait(200); // the window is mapped and painted once before the clock starts
        if (mode == QLatin1String("play"))
            code = Play(stage, media.first());
        else if (mode == QLatin1String("seek"))
            code = Seek(stage, media.first(), count, keys);
        else if (mode == QLatin1String("memory"))
            code = Memory(stage, media, opens);
        else
            code = 2;
    }
    return code;
}
