// The built program as a learner runs it, measured from outside: the real `varnio` window on
// the X display against the stand-in servers, a video started with a click on its row and
// seeks made with the Right key, everything seen through the window's pixels.
//   bench_window play MEDIA [--seconds N] [--cores LIST]
//   bench_window seek MEDIA [--count N] [--cores LIST]
//   bench_window lecture MEDIA [--seconds N] [--cores LIST]
//   bench_window peer [--cores LIST] -- PROGRAM ARGUMENTS...
// play: click to the first picture, click to a moving picture, CPU seconds of the program per
// media second over N seconds after the first picture (default 16), and its peak resident
// memory (VmHWM). seek: key press to the new picture on screen; MEDIA for it changes colour
// every 5 s (scripts/bench.sh makes one), so a seek of 10 s shows a colour that playing on
// does not reach in the time a seek may take. peer: another player's start to its first and to
// its moving picture, for the same figures of a program started without a click.
#include "bench/BenchUtil.h"
#include "support/BuiltProgram.h"
#include "support/DevServerFixture.h"
#include "support/TempStorage.h"

#include "app/Build.h"
#include "app/Config.h"
#include "player/CacheFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

QString Program()
{
    return BuiltProgram::Path(QStringLiteral("varnio"));
}

QString Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Seconds of media in a file, from ffprobe; 0 when unknown.
double Duration(const QString& file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    probe.waitForFinished(30000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

// CPU seconds (user + system) of another process so far, from /proc; -1 when gone.
double ProcessCpu(qint64 pid)
{
    const QByteArray stat = Bench::ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

long ProcessPeakKiB(qint64 pid)
{
    const QByteArray status = Bench::ReadAll(QStringLiteral("/proc/%1/status").arg(pid));
    const int at = status.indexOf("VmHWM:");
    return at < 0
               ? 0
               : status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').value(0).toLong();
}

// The mean colour of a patch of the screen.
QRgb Mean(const QRect& patch)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, patch.x(), patch.y(), patch.width(), patch.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0;
    const qint64 n = qint64(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
        }
    }
    return n == 0 ? 0 : qRgb(int(r / n), int(g / n), int(b / n));
}

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The share of cells of two samples that differ clearly (more than grain does).
double Changed(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += Distance(a.pixel(x, y), b.pixel(x, y)) > 30;
    return double(changed) / (a.width() * a.height());
}

// A small picture of the patch, compared cell by cell, to tell a moving picture from a still one.
QImage Sample(const QRect& patch)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, patch.x(), patch.y(), patch.width(), patch.height())
        .toImage()
        .scaled(32, 18, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Watches the patch from a start (a click, a program's start): the time to the first picture
// (most of the patch changed, so a spinner does not count) and to the picture moving (any clear
// change after that), in ms from the clock's start; -1 for what was not seen within 20 s.
void WatchStart(const QRect& patch, const QImage& idle, const QElapsedTimer& clock, double& first,
                double& moving)
{
    QImage last = idle;
    while (clock.elapsed() < 20000 && moving < 0) {
        const QImage now = Sample(patch);
        if (first < 0 && Changed(now, idle) > 0.5) {
            first = clock.nsecsElapsed() / 1e6;
            last = now;
        } else if (first >= 0 && Changed(now, last) > 0.02) {
            moving = clock.nsecsElapsed() / 1e6;
        }
        QTest::qWait(2);
    }
}

// The window: the main area left, the course list (at most 350 px wide) right of it.
constexpr int kMainWidth = 960;
constexpr int kMainHeight = 540;
constexpr int kSideWidth = 350;

class Run {
public:
    bool Start(const QString& media, const QString& cores, bool audio = false)
    {
        if (!fx_.Ok()) {
            Bench::Note(QStringLiteral("stand-in server: ") + fx_.Server().ErrorString());
            return false;
        }
        QFile file(media);
        if (!file.open(QIODevice::ReadOnly)) {
            Bench::Note(QStringLiteral("cannot read ") + media);
            return false;
        }
        const QByteArray payload = file.readAll();
        seconds_ = Duration(media);

        // A first run that chose English, with one course of one video or audio lecture.
        if (!storage_.OpenDatabase())
            return false;
        Config::Get().SetLanguage(QStringLiteral("English"));
        storage_.CloseDatabase();
        DevServer::Course c;
        c.lid = DevServer::RandomId();
        c.cid = DevServer::RandomId();
        c.access = DevServer::RandomAccess();
        c.code = QStringLiteral("BENCH-") + QString::fromLatin1(c.cid.toHex().left(8)).toUpper();
        const QByteArray video = DevServer::RandomId();
        c.info = QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(c.cid.toHex())},
                             {QStringLiteral("name"), QStringLiteral("Benchmark")}};
        c.data = QJsonArray{
            QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(video.toHex())},
                        {QStringLiteral("type"), audio ? QStringLiteral("aud") : QStringLiteral("vid")},
                        {QStringLiteral("name"), QStringLiteral("Video")},
                        {QStringLiteral("stat"), 1},
                        {QStringLiteral("time"), int(seconds_ * 1000)},
                        {QStringLiteral("size"), QJsonArray{payload.size(), 0}},
                        {QStringLiteral("cdn"), QJsonArray{1, 0}}}};
        fx_.Server().AddCourse(c);
        fx_.Server().AddMedia(c.lid, c.cid, CacheFile::FileName(video, false), payload);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{c.code};
        if (cores.isEmpty()) {
            program_.start(Program(), arguments);
        } else {
            arguments.prepend(Program());
            arguments.prepend(cores);
            arguments.prepend(QStringLiteral("-c"));
            program_.start(QStringLiteral("taskset"), arguments);
        }
        if (!program_.waitForStarted(30000))
            return false;

        // The main window, 900x600 at first; moved to a fixed place, sized and kept on top.
        const bool shown = QTest::qWaitFor(
            [&] {
                const QStringList found =
                    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(program_.processId())})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& id : found)
                    if (Xdotool({QStringLiteral("getwindowgeometry"), id})
                            .contains(QStringLiteral("900x600")))
                        window_ = id;
                return !window_.isEmpty();
            },
            60000);
        if (!shown) {
            Bench::Note(QStringLiteral("no main window"));
            return false;
        }
        Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window_, QStringLiteral("0"),
                 QStringLiteral("0")});
        // The main area as large as mpv's window beside the course list, so that both scale the
        // video to the same 960x540 picture.
        Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window_,
                 QString::number(kMainWidth + kSideWidth), QString::number(kMainHeight)});
        Xdotool({QStringLiteral("windowraise"), window_});
        // Wait for the course's first refresh, then for the pane to be painted.
        const bool opened = QTest::qWaitFor(
            [&] {
                for (const DevServer::ServiceRequest& r : fx_.Server().ServiceRequests())
                    if (r.method == QLatin1String("POST") && r.body.startsWith(char(11)))
                        return true;
                return false;
            },
            60000);
        QTest::qWait(1000);
        return opened;
    }

    // Clicks the first row; true when the content network then saw the request.
    void Click()
    {
        const QString list = QString::number(kMainWidth + kSideWidth / 2);
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_, list, QStringLiteral("77"),
                 QStringLiteral("click"), QStringLiteral("1")});
        // The pointer leaves the main area, so the bars hide as they do for a learner.
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_, list,
                 QString::number(kMainHeight - 40)});
    }

    void Key(const QString& key)
    {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                 QString::number(kMainWidth / 2), QString::number(kMainHeight / 2)});
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window_, key});
    }

    ~Run()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(10000)) {
                program_.kill();
                program_.waitForFinished(10000);
            }
        }
    }

    qint64 Pid() const
    {
        // taskset execs the program, so its id is the program's.
        return program_.processId();
    }
    double Seconds() const { return seconds_; }
    const DevServer& Server() { return fx_.Server(); }
    // Most of the picture, which fills the main area.
    QRect Picture() const { return QRect(80, 100, kMainWidth - 160, kMainHeight - 200); }

private:
    DevServerFixture fx_;
    TempStorage storage_;
    QProcess program_;
    QString window_;
    double seconds_ = 0;
};

// The program's CPU per second of wall time over a stretch of playback, and its peak memory.
void MeasurePlayback(const Run& run, int seconds)
{
    const double before = ProcessCpu(run.Pid());
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double after = ProcessCpu(run.Pid());
    const double elapsed = wall.nsecsElapsed() / 1e9;
    Bench::Result(QStringLiteral("window_cpu_per_s"), (after - before) / elapsed);
    Bench::Result(QStringLiteral("window_peak_mib"), ProcessPeakKiB(run.Pid()) / 1024.0);
}

int Lecture(const QString& media, int measureSeconds, const QString& cores)
{
    Run run;
    if (!run.Start(media, cores, true))
        return 1;
    run.Click();
    if (!QTest::qWaitFor([&] { return !run.Server().MediaRequests().isEmpty(); }, 20000)) {
        Bench::Note(QStringLiteral("the lecture was never asked for"));
        return 1;
    }
    // As long after the start as the other player is measured from its own start.
    QTest::qWait(2000);
    MeasurePlayback(run, std::min(measureSeconds, int(run.Seconds()) - 4));
    return 0;
}

int Play(const QString& media, int measureSeconds, const QString& cores)
{
    Run run;
    if (!run.Start(media, cores))
        return 1;
    const QRect patch = run.Picture();
    const QImage idle = Sample(patch);
    QElapsedTimer clock;
    run.Click();
    clock.start();
    double first = -1;
    double moving = -1;
    WatchStart(patch, idle, clock, first, moving);
    if (first < 0) {
        Bench::Note(QStringLiteral("no picture after the click"));
        return 1;
    }
    {
        // What the picture covers of the main area (the black around it left out): the scale
        // target, to compare with mpv's.
        const QImage area =
            QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, kMainWidth, kMainHeight).toImage();
        QRect covered;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (qGray(area.pixel(x, y)) > 24)
                    covered |= QRect(x, y, 1, 1);
        Bench::Note(QStringLiteral("picture on screen: %1x%2").arg(covered.width()).arg(covered.height()));
    }
    Bench::Result(QStringLiteral("window_first_picture_ms"), first);
    Bench::Result(QStringLiteral("window_moving_picture_ms"), moving);

    // CPU over a fixed stretch of playback, starting one second after the first picture.
    const int seconds = std::min(measureSeconds, int(run.Seconds()) - 4);
    QTest::qWait(std::max(0, int(1000 - (clock.elapsed() - first))));
    MeasurePlayback(run, seconds);
    return 0;
}

int Seek(const QString& media, int count, const QString& cores)
{
    Run run;
    if (!run.Start(media, cores))
        return 1;
    const QRect patch = run.Picture();
    run.Click();
    QElapsedTimer clock;
    clock.start();
    // Playing: the picture holds one of the colour blocks.
    const QRgb idle = Mean(patch);
    while (clock.elapsed() < 20000 && Distance(Mean(patch), idle) < 60)
        QTest::qWait(10);
    QTest::qWait(1500);
    QVector<double> latencies;
    for (int i = 0; i < count; ++i) {
        const QRgb before = Mean(patch);
        QElapsedTimer press;
        run.Key(QStringLiteral("Right"));
        press.start();
        bool changed = false;
        while (press.elapsed() < 3000) {
            if (Distance(Mean(patch), before) >= 60) {
                changed = true;
                break;
            }
            QTest::qWait(1);
        }
        if (changed)
            latencies.append(press.nsecsElapsed() / 1e6);
        else
            Bench::Note(QStringLiteral("seek %1: no new picture within 3 s").arg(i + 1));
        // Back near the start after every third, so the seeks stay inside the media: with a key
        // frame every 10 s a Right lands up to 10 s beyond its 10, and a fourth could ask for a
        // place past the end, which is ignored (the picture then changes only as the item ends).
        // The four quick Lefts add up to 40 s.
        if ((i + 1) % 3 == 0) {
            for (int k = 0; k < 4; ++k)
                run.Key(QStringLiteral("Left"));
        }
        QTest::qWait(700);
    }
    QStringList all;
    for (double ms : latencies)
        all << QString::number(ms, 'f', 0);
    Bench::Note(QStringLiteral("seek latencies (ms): ") + all.join(QLatin1Char(' ')));
    Bench::Result(QStringLiteral("window_seek_median_ms"), Bench::Median(latencies));
    Bench::Result(QStringLiteral("window_seek_worst_ms"), Bench::Worst(latencies));
    Bench::Result(QStringLiteral("window_seek_missed"), count - latencies.size());
    return 0;
}

// Another player started as given (its window at the screen's top left, 960x540): from its
// start to its first picture and to the picture moving, watched on the same patch as Varnio's.
int Peer(const QStringList& command, const QString& cores)
{
    const QRect patch(80, 100, kMainWidth - 160, kMainHeight - 200);
    const QImage idle = Sample(patch);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments = command;
    QString name = arguments.takeFirst();
    if (!cores.isEmpty()) {
        arguments.prepend(name);
        arguments.prepend(cores);
        arguments.prepend(QStringLiteral("-c"));
        name = QStringLiteral("taskset");
    }
    QElapsedTimer clock;
    clock.start();
    program.start(name, arguments);
    if (!program.waitForStarted(30000)) {
        Bench::Note(QStringLiteral("cannot start ") + command.value(0));
        return 1;
    }
    double first = -1;
    double moving = -1;
    WatchStart(patch, idle, clock, first, moving);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
    if (first < 0) {
        Bench::Note(QStringLiteral("no picture from ") + command.value(0));
        return 1;
    }
    Bench::Result(QStringLiteral("peer_first_picture_ms"), first);
    Bench::Result(QStringLiteral("peer_moving_picture_ms"), moving);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The data folder is named after the application, so this process prepares the program's own.
    QCoreApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr, "usage: bench_window play|seek|lecture MEDIA [--seconds N] [--count N] [--cores LIST]\n");
        return 2;
    }
    int seconds = 16;
    int count = 20;
    QString cores;
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--count"))
            count = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--cores"))
            cores = args.at(i + 1);
    }
    if (args.at(1) == QLatin1String("peer")) {
        // bench_window peer [--cores LIST] -- PROGRAM ARGUMENTS...
        const int split = args.indexOf(QStringLiteral("--"));
        if (split < 0 || split + 1 >= args.size()) {
            std::fprintf(stderr, "usage: bench_window peer [--cores LIST] -- PROGRAM ARGUMENTS...\n");
            return 2;
        }
        const int at = args.indexOf(QStringLiteral("--cores"));
        return Peer(args.mid(split + 1), at >= 0 && at < split ? args.value(at + 1) : QString());
    }
    if (args.at(1) == QLatin1String("play"))
        return Play(args.at(2), seconds, cores);
    if (args.at(1) == QLatin1String("seek"))
        return Seek(args.at(2), count, cores);
    if (args.at(1) == QLatin1String("lecture"))
        return Lecture(args.at(2), seconds, cores);
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(args.at(1)));
    return 2;
}
