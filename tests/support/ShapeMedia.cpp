/*
 * Makes media files with unusual shapes (surround sound, non-square pixels, rotation, other
 * containers) by running command-line encoders. Recipe maps a Kind to a file name and a chain of
 * steps, and Path has TestMedia::Made carry the chain out through Run, the output of one step
 * being the input of the next. A failing step leaves its message in g_error, which Error prefers
 * over the one from TestMedia. CachedItem wraps the finished file's bytes as a cached item for the
 * player.
 */
#include "ShapeMedia.h"

#include "BuiltProgram.h"
#include "TestMedia.h"

#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStringList>

namespace ShapeMedia {

namespace {

// Written by Run when a step fails, and returned to TestMedia::Made by the maker in Path.
QString g_error;

// One program's run; "{out}" in its arguments is the file being made, "{in}" the step before's.
struct Step {
    QString program;
    QStringList args;
};

// With only errors logged, whatever ffmpeg prints is worth reporting; -y keeps it from stopping to
// ask about an existing file.
QStringList Ffmpeg(const QStringList& args)
{
    return QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args;
}

// The 5.1 tones as ffmpeg's input, 6 s.
QStringList SixTones()
{
    // One expression per channel, joined with "|" as aevalsrc expects, in the order Tones lists
    // them.
    QStringList channels;
    for (const int hz : Tones())
        channels << QStringLiteral("0.25*sin(%1*2*PI*t)").arg(hz);
    return {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:c=5.1:s=48000").arg(channels.join('|')),
            "-t", "6"};
}

// Red above blue, 3 s at 25 fps, as ffmpeg's input.
QStringList Halves(int width, int height)
{
    // The %3 is used for both the top and the height of the blue box: at 320x240 it is 120, so
    // blue fills rows 120 to 239.
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("color=c=red:s=%1x%2:r=25,drawbox=x=0:y=%3:w=%1:h=%3:c=blue:t=fill")
                .arg(width)
                .arg(height)
                .arg(height / 2),
            "-t",
            "3"};
}

// A key frame at least every 25 frames, which is one second at the 25 fps of the inputs here.
const QStringList kH264{"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"};

// The halves in square pixels, as a first step.
Step Plain(int width, int height)
{
    // The container is named because an intermediate file ends in ".step", from which ffmpeg could
    // not tell the format.
    return {"ffmpeg", Ffmpeg(Halves(width, height) + kH264 + QStringList{"-f", "mp4", "{out}"})};
}

// Copies the stream without encoding it again, so the pictures stay stored unturned and the angle
// is only stated beside them.
Step Rotated(int degrees)
{
    return {"ffmpeg", Ffmpeg({"-i", "{in}", "-c", "copy", "-metadata:s:v",
                              QStringLiteral("rotate=%1").arg(degrees), "-f", "mp4", "{out}"})};
}

// An uncompressed first step for oggenc and opusenc, which do the encoding themselves.
Step Wav(const QStringList& input = SixTones())
{
    return {"ffmpeg", Ffmpeg(input + QStringList{"-c:a", "pcm_s16le", "-f", "wav", "{out}"})};
}

// A 440 Hz tone, and the test pattern: as long as the output is.
const QStringList kTone{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
const QStringList kPattern{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"};

// Both sources are endless, so the 60 s limit on the output is what ends the run. The container
// options come last because ffmpeg applies them to the output name that follows.
Step Movie(const QStringList& container)
{
    return {"ffmpeg",
            Ffmpeg(kPattern + kTone + kH264 + QStringList{"-t", "60", "-c:a", "aac", "-b:a", "64k"} +
                   container + QStringList{"{out}"})};
}

// The source's path is asked for while the recipe is being built, so before Path enters
// TestMedia::Made for the remuxed file.
Step Remux(TestMedia::Kind kind, const QStringList& options = {})
{
    return {"mkvmerge", QStringList{"--quiet", "-o", "{out}"} + options + QStringList{TestMedia::Path(kind)}};
}

// The name is that of the finished file. A new kind needs a case here, or it gets an empty name
// and no steps.
QPair<QString, QList<Step>> Recipe(Kind kind)
{
    switch (kind) {
    case SurroundAac:
        return {"surround.m4a",
                {{"ffmpeg", Ffmpeg(SixTones() + QStringList{"-c:a", "aac", "-f", "mp4", "{out}"})}}};
    case SurroundAc3:
        return {"surround-ac3.mka",
                {{"ffmpeg", Ffmpeg(SixTones() + QStringList{"-c:a", "ac3", "-f", "matroska", "{out}"})}}};
    case SurroundOpus:
        return {"surround.opus", {Wav(), {"opusenc", {"--quiet", "{in}", "{out}"}}}};
    case SurroundVorbis:
        return {"surround.ogg", {Wav(), {"oggenc", {"--quiet", "-o", "{out}", "{in}"}}}};
    // The four aspect kinds describe the same shape in different places: 320x240 with pixels 4/3
    // as wide as high shows about 427x240, which is 16:9. Here the ratio is set before encoding,
    // so the H.264 stream itself carries it.
    case AspectInCodec:
        return {"aspect-codec.ts",
                {{"ffmpeg", Ffmpeg(Halves(320, 240) + kH264 +
                                   QStringList{"-vf", "setsar=4/3", "-f", "mpegts", "{out}"})}}};
    case AspectPasp:
        // The stream is copied, so the ratio is added by the container and the picture data stays
        // as Plain made it.
        return {"aspect-pasp.mp4",
                {Plain(320, 240),
                 {"ffmpeg", Ffmpeg({"-i", "{in}", "-c", "copy", "-aspect", "16:9", "-f", "mp4", "{out}"})}}};
    case AspectMkvDisplay:
        // Track 0 gets its display size in pixels, 320 * 4/3 rounded to 427.
        return {"aspect-display.mkv",
                {Plain(320, 240),
                 {"mkvmerge", {"--quiet", "-o", "{out}", "--display-dimensions", "0:427x240", "{in}"}}}};
    case AspectMkvRatio:
        return {
            "aspect-ratio.mkv",
            {Plain(320, 240), {"mkvmerge", {"--quiet", "-o", "{out}", "--aspect-ratio", "0:16/9", "{in}"}}}};
    case Rotate90:
        return {"rotate90.mp4", {Plain(320, 180), Rotated(90)}};
    case Rotate180:
        return {"rotate180.mp4", {Plain(320, 180), Rotated(180)}};
    case Rotate270:
        return {"rotate270.mp4", {Plain(320, 180), Rotated(270)}};
    case TransportStream:
        // Starting at 0, not at ffmpeg's usual 1.4 s: a clock that starts late is another case.
        return {"long.ts", {Movie({"-muxdelay", "0", "-muxpreload", "0", "-f", "mpegts"})}};
    case OggVorbis:
        return {"long-vorbis.ogg",
                {Wav(kTone + QStringList{"-t", "60"}), {"oggenc", {"--quiet", "-o", "{out}", "{in}"}}}};
    case OggOpus:
        return {"long-opus.opus",
                {Wav(kTone + QStringList{"-t", "60"}), {"opusenc", {"--quiet", "{in}", "{out}"}}}};
    // Fragments begin at key frames, so kH264's interval also sets their length: about a second.
    case FragmentedMp4:
        return {"fragmented.mp4", {Movie({"-movflags", "frag_keyframe+empty_moov", "-f", "mp4"})}};
    case MkvmergeMkv:
        return {"long-mkvmerge.mkv", {Remux(TestMedia::MatroskaLong)}};
    case MkvmergeWebm:
        return {"long-mkvmerge.webm", {Remux(TestMedia::WebM, {"--webm"})}};
    // Random noise hardly compresses, so the 1000x1000 cover stays near its raw 3,000,000 bytes,
    // more than the 1,920,000 bytes of sound (120 s at 128 kbit/s). The ID3v2 tag holding it
    // stands at the front, so the sound starts far into the file.
    case CoveredMp3:
        return {
            "covered.mp3",
            {{"ffmpeg",
              Ffmpeg(
                  {"-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=440:sample_rate=44100",
                   "-f",
                   "lavfi",
                   "-i",
                   "color=s=1000x1000,format=rgb24,geq=r='random(1)*255':g='random(2)*255':b='random(3)*255'",
                   "-map",
                   "0:a",
                   "-map",
                   "1:v",
                   "-t",
                   "120",
                   "-frames:v",
                   "1",
                   "-c:a",
                   "libmp3lame",
                   "-b:a",
                   "128k",
                   "-c:v",
                   "png",
                   "-disposition:v",
                   "attached_pic",
                   "-id3v2_version",
                   "3",
                   "-f",
                   "mp3",
                   "{out}"})}}};
    }
    return {};
}

// Replaces the placeholders only where they are a whole argument, then waits up to four minutes
// for the program.
bool Run(const QString& folder, const Step& step, const QString& in, const QString& out)
{
    QStringList args = step.args;
    for (QString& arg : args) {
        if (arg == QLatin1String("{in}"))
            arg = in;
        else if (arg == QLatin1String("{out}"))
            arg = out;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    // Error output joins the normal output, so readAll below gets the program's complaint
    // whichever way it was printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(step.program, args);
    // A program that could not start fails the wait. The file is checked as well, because an exit
    // code of 0 alone does not prove that it was written.
    if (process.waitForFinished(240000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0 && QFile::exists(out))
        return true;
    g_error = step.program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()) +
              process.errorString();
    return false;
}

} // namespace

QList<Kind> All()
{
    QList<Kind> kinds;
    // Relies on SurroundAac being the first kind, CoveredMp3 the last, and the values between
    // having no gaps.
    for (int kind = SurroundAac; kind <= CoveredMp3; ++kind)
        kinds << static_cast<Kind>(kind);
    return kinds;
}

QList<int> Tones()
{
    return {300, 500, 700, 60, 900, 1100};
}

QString Path(Kind kind)
{
    const auto recipe = Recipe(kind);
    return TestMedia::Made(recipe.first, [&recipe](const QString& folder, const QString& part) {
        // Each step writes a file of its own; the last one writes the medium.
        QString in;
        // For rotate90.mp4, step 0 writes "part0-rotate90.mp4.step" in the folder and step 1 reads
        // it and writes the part file.
        for (int i = 0; i < recipe.second.size(); ++i) {
            const bool last = i + 1 == recipe.second.size();
            const QString out =
                last ? part
                     : folder + QStringLiteral("/part%1-").arg(i) + recipe.first + QStringLiteral(".step");
            // A leftover from an earlier run would otherwise satisfy the existence check in Run.
            QFile::remove(out);
            if (!Run(folder, recipe.second[i], in, out))
                return g_error;
            // The first step has no input; later ones drop theirs once it has been used.
            if (!in.isEmpty())
                QFile::remove(in);
            in = out;
        }
        // An empty text reports success to TestMedia::Made.
        return QString();
    });
}

QString Error()
{
    // A failure of the shared making (the lock, the rename) is told there.
    return g_error.isEmpty() ? TestMedia::Error() : g_error;
}

MediaItem CachedItem(const QString& folder, Kind kind, const QByteArray& id)
{
    QFile file(Path(kind));
    // When the file cannot be opened, the item is made from empty bytes, so a test should look at
    // Error if it behaves oddly.
    return TestMedia::CachedItem(folder, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), id);
}

} // namespace ShapeMedia
