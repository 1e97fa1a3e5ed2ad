/*
 * Writes test media by running external encoders and muxers, and works out from recorded sound
 * which second of a medium was playing. Path() looks up a kind's recipe, has Make() write the
 * sources it needs and then the medium; programs run in the folder where the sources lie, so
 * recipes name them without a path. The tone links both halves: Tone() gives each second its
 * frequency, HeardSecond() measures it and ToneSecond() turns it back, so Tone() must agree with
 * ToneHertz().
 */
#include "WriterMedia.h"

#include "TestMedia.h"

#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cmath>

namespace {

// One program run of a medium's making; "%o" in its arguments is the file it writes.
struct Step {
    QString program;
    QStringList args;
};

// The tone of each second: its frequency steps up 50 Hz a second (see WriterMedia::ToneHertz).
QString Tone(int rate, int delay = 0)
{
    // The delay shifts only the step count: with 2, the sound begins at 400+50*2 = 500 Hz, the
    // tone of second 2. Frequencies are whole numbers, so at each whole second the sine starts a
    // new cycle and the pitch changes without a jump.
    return QStringLiteral("aevalsrc=sin(2*PI*(400+50*floor(t+%1))*t):s=%2").arg(delay).arg(rate);
}

QStringList Ffmpeg(const QStringList& args)
{
    // The output comes last, so the options at the end of args apply to it; -y keeps ffmpeg from
    // asking about a file already there.
    return QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{"%o"};
}

const QStringList kPattern{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"};
// At 25 pictures a second, -g 25 puts keyframes at most a second apart, which the copy fragmented
// at keyframes depends on.
const QStringList kH264{"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"};
const QStringList kAac{"-c:a", "aac", "-b:a", "96k", "-ac", "2"};

// The sources the other writers take their streams from, and the tone as sound alone.
enum Source { SourceMp4, SourceWebM, SourceWav };

const char* SourceName(Source source)
{
    switch (source) {
    case SourceMp4:
        return "w-source.mp4";
    case SourceWebM:
        return "w-source.webm";
    case SourceWav:
        return "w-tone.wav";
    }
    return "";
}

QList<Step> SourceSteps(Source source)
{
    // The lavfi inputs run without end; this limit on the output is what lets ffmpeg finish.
    const QStringList seconds{"-t", QString::number(WriterMedia::kSeconds)};
    switch (source) {
    case SourceMp4:
        return {{"ffmpeg", Ffmpeg(kPattern + QStringList{"-f", "lavfi", "-i", Tone(44100)} + seconds + kH264 +
                                  kAac + QStringList{"-movflags", "+faststart"})}};
    case SourceWebM:
        return {{"ffmpeg",
                 Ffmpeg(kPattern + QStringList{"-f", "lavfi", "-i", Tone(48000)} + seconds +
                        QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v",
                                    "300k", "-g", "25", "-c:a", "libopus", "-b:a", "64k", "-ac", "2"})}};
    case SourceWav:
        return {{"ffmpeg",
                 Ffmpeg(QStringList{"-f", "lavfi", "-i", Tone(44100)} + seconds + QStringList{"-ac", "2"})}};
    }
    return {};
}

// A GStreamer remux of the H.264/AAC source through that muxer (its properties included).
Step Gstreamer(const QString& muxer)
{
    // Queues without limits: a muxer that writes one track's long run first would otherwise
    // wait for ever on the other's full queue.
    const QString queue = QStringLiteral("queue max-size-buffers=0 max-size-time=0 max-size-bytes=0");
    const QString pipeline =
        QStringLiteral("filesrc location=%1 ! qtdemux name=d d.video_0 ! %2 ! h264parse ! %3 name=m ! "
                       "filesink location=%o d.audio_0 ! %2 ! aacparse ! m.")
            .arg(QLatin1String(SourceName(SourceMp4)), queue, muxer);
    // Each word becomes an argument, so a muxer string may carry properties but no value with a
    // space. %o is still in place here, so the output path is never split.
    return {"gst-launch-1.0", QStringList{"-q"} + pipeline.split(QLatin1Char(' '))};
}

Step Copy(const QStringList& output)
{
    return {"ffmpeg", Ffmpeg(QStringList{"-i", SourceName(SourceMp4), "-c", "copy"} + output)};
}

struct Recipe {
    const char* name;
    QList<Source> sources;
    QList<Step> steps;
};

Recipe RecipeOf(WriterMedia::Kind kind)
{
    const QStringList seconds{"-t", QString::number(WriterMedia::kSeconds)};
    switch (kind) {
    case WriterMedia::QtChunks:
        return {"w-qtmux.mp4", {SourceMp4}, {Gstreamer("qtmux")}};
    case WriterMedia::GstFragments:
        return {"w-mp4mux-fragments.mp4", {SourceMp4}, {Gstreamer("mp4mux fragment-duration=1000")}};
    case WriterMedia::NonInterleaved:
        // The interleave time is in nanoseconds: 3600 s, far longer than the 30 s of media.
        return {"w-qtmux-flat.mp4",
                {SourceMp4},
                {Gstreamer("qtmux interleave-time=3600000000000 interleave-bytes=0")}};
    case WriterMedia::GstTs:
        return {"w-mpegtsmux.ts", {SourceMp4}, {Gstreamer("mpegtsmux")}};
    case WriterMedia::MkvMerge:
        return {"w-mkvmerge.mkv", {SourceMp4}, {{"mkvmerge", {"-q", "-o", "%o", SourceName(SourceMp4)}}}};
    case WriterMedia::WebMMerge:
        return {"w-mkvmerge.webm",
                {SourceWebM},
                {{"mkvmerge", {"-q", "--webm", "-o", "%o", SourceName(SourceWebM)}}}};
    case WriterMedia::FfmpegTs:
        return {"w-ffmpeg.ts", {SourceMp4}, {Copy({"-f", "mpegts"})}};
    case WriterMedia::TenHours:
        return {"w-ten-hours.ts", {SourceMp4}, {Copy({"-output_ts_offset", "36000", "-f", "mpegts"})}};
    case WriterMedia::FfmpegFragments:
        return {"w-ffmpeg-fragments.mp4", {SourceMp4}, {Copy({"-movflags", "frag_keyframe+empty_moov"})}};
    case WriterMedia::LateSound:
        // -itsoffset moves the sound to 2 s and the input's own -t cuts it to 28 s, so both tracks
        // end at 30 s. Tone's delay of 2 keeps the pitch true to the medium's clock.
        return {
            "w-late-sound.mp4",
            {},
            {{"ffmpeg", Ffmpeg(kPattern +
                               QStringList{"-itsoffset", "2", "-f", "lavfi", "-t",
                                           QString::number(WriterMedia::kSeconds - 2), "-i", Tone(44100, 2)} +
                               seconds + QStringList{"-map", "0:v", "-map", "1:a"} + kH264 + kAac +
                               QStringList{"-movflags", "+faststart"})}}};
    case WriterMedia::ScreenCapture:
        // select keeps the first 0.2 s of every 3 s, five pictures at 25 a second, and also every
        // 25th picture; vfr leaves the gaps instead of filling them with repeats.
        return {"w-screen.mkv",
                {},
                {{"ffmpeg",
                  Ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-f", "lavfi",
                                     "-i", Tone(44100)} +
                         seconds +
                         QStringList{"-vf", "select='lt(mod(t\\,3)\\,0.2)+not(mod(n\\,25))'", "-fps_mode",
                                     "vfr", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"} +
                         kAac)}}};
    case WriterMedia::Vorbis:
        return {
            "w-tone.ogg", {SourceWav}, {{"oggenc", {"-Q", "-q", "3", "-o", "%o", SourceName(SourceWav)}}}};
    case WriterMedia::Opus:
        return {"w-tone.opus", {SourceWav}, {{"opusenc", {"--quiet", SourceName(SourceWav), "%o"}}}};
    }
    return {"", {}, {}};
}

// Makes the file by its steps unless it is there; its path, or empty with Error() set.
QString Make(const QString& name, const QList<Step>& steps)
{
    return TestMedia::Made(name, [&steps](const QString& folder, const QString& part) {
        for (const Step& step : steps) {
            QStringList args = step.args;
            args.replaceInStrings(QStringLiteral("%o"), part);
            QProcess program;
            program.setWorkingDirectory(folder);
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start(step.program, args);
            // waitForFinished is also false when the program could not start, so a missing tool
            // ends here too. Each step has four minutes, and the first failure stops the rest.
            if (!program.waitForFinished(240000) || program.exitStatus() != QProcess::NormalExit ||
                program.exitCode() != 0)
                return step.program + QStringLiteral(": ") + QString::fromLocal8Bit(program.readAll()) +
                       program.errorString();
        }
        return QString();
    });
}

} // namespace

QList<WriterMedia::Kind> WriterMedia::All()
{
    QList<Kind> kinds;
    // Relies on QtChunks being the first enumerator and Opus the last, without gaps.
    for (int kind = QtChunks; kind <= Opus; ++kind)
        kinds << static_cast<Kind>(kind);
    return kinds;
}

QString WriterMedia::Name(Kind kind)
{
    // Drops the "w-" of the file name: w-qtmux.mp4 becomes qtmux.mp4.
    return QString::fromLatin1(RecipeOf(kind).name).mid(2);
}

int WriterMedia::ToneSecond(double hertz)
{
    const double second = (hertz - ToneHertz(0)) / (ToneHertz(1) - ToneHertz(0));
    const int nearest = static_cast<int>(std::lround(second));
    // 0.3 of a 50 Hz step allows 15 Hz either way: 510 Hz gives 2.2 and so second 2, 520 Hz gives
    // 2.4 and so -1.
    return nearest >= 0 && nearest < kSeconds && std::abs(second - nearest) < 0.3 ? nearest : -1;
}

int WriterMedia::HeardSecond(const QByteArray& raw, int from)
{
    constexpr int kWindow = 4800;
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    // from must be at least 1 because the loop looks at the sample before; raw.size() is in bytes,
    // two a sample.
    if (from < 1 || (from + kWindow) * 2 > raw.size())
        return -1;
    double energy = 0;
    int crossings = 0;
    for (int i = from; i < from + kWindow; ++i) {
        energy += double(samples[i]) * samples[i];
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    }
    if (std::sqrt(energy / kWindow) < 1000)
        return -1;
    // One upward crossing is one cycle, so over 100 ms each counts for 10 Hz: 50 crossings give
    // 500 Hz, second 2. A miscount by one is 0.2 of a step, which ToneSecond() still accepts.
    return ToneSecond(crossings * 48000.0 / kWindow);
}

QString WriterMedia::Path(Kind kind)
{
    const Recipe recipe = RecipeOf(kind);
    for (const Source source : recipe.sources) {
        if (Make(QLatin1String(SourceName(source)), SourceSteps(source)).isEmpty())
            return {};
    }
    return Make(QLatin1String(recipe.name), recipe.steps);
}

QString WriterMedia::Error()
{
    return TestMedia::Error();
}

MediaItem WriterMedia::CachedItem(const QString& folder, Kind kind, const QByteArray& id)
{
    QFile file(Path(kind));
    return TestMedia::CachedItem(folder, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), id);
}
