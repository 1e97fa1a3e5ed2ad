/*
 * Makes test media by turning each kind into an ffmpeg command line, running it once and keeping
 * the result in a folder under the build directory. Path looks up the recipe and hands Made a
 * function that writes the file; Made does the locking, the writing under a temporary name and the
 * rename. Bytes, Part and CachedItem build on Path, so asking for a medium's content may run
 * ffmpeg first. The cue list feeds the three subtitle writers, and the ramp length is shared by
 * the recipe that draws the colours and the function that reads them back. Failures come back as
 * empty values, with the reason kept in one string for the process.
 */
#include "TestMedia.h"

#include "BuiltProgram.h"

#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPair>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// The last failure's message. A later success does not clear it, so it says something only right
// after a call has returned an empty path.
QString g_error;
// Used both to draw the ramp and to turn a colour back into a second, so the two cannot drift
// apart. Ramp files made with another length have to be deleted by hand.
constexpr int kRampSeconds = 120;

// A file of the media folder and the ffmpeg command line that makes it, built in the order
// ffmpeg reads it: the inputs, then how the output's streams are encoded.
struct Recipe {
    // Also the key under which the file is found again: an existing file of this name is taken as
    // it is, so a changed recipe takes effect only once the old file is deleted. The extension
    // tells ffmpeg which container to write.
    const char* name = "";
    QStringList args;
    QList<QPair<QString, QByteArray>> inputs; // files written beside the output first

    explicit Recipe(const char* file) : name(file) {}

    // Returns the recipe itself so that calls chain. The order of the calls is the order of the
    // arguments, and ffmpeg applies an option to the next input or output after it, so every input
    // has to be added before the first output option.
    Recipe& Add(const QStringList& more)
    {
        args += more;
        return *this;
    }
    // The moving test pattern, as long as the output is.
    Recipe& Picture(const QString& size, int rate = 25, const QString& source = QStringLiteral("testsrc"))
    {
        // With the defaults and size 320x240 this gives "testsrc=size=320x240:rate=25".
        return Add({"-f", "lavfi", "-i", QStringLiteral("%1=size=%2:rate=%3").arg(source, size).arg(rate)});
    }
    // One colour over the whole 160x120 picture: red rises and green falls with the time.
    Recipe& Ramp()
    {
        // At 30 s red is 255*30/120 = 64 and green 191; at 60 s both are about 128. Both places
        // marked %1 are filled by the single arg call.
        return Add({"-f", "lavfi", "-i",
                    QStringLiteral("color=c=black:size=160x120:rate=25,format=rgb24,"
                                   "geq=r='255*T/%1':g='255-255*T/%1':b=0,format=yuv420p")
                        .arg(kRampSeconds)});
    }
    // A 440 Hz sine.
    Recipe& Tone() { return Add({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"}); }
    // A text file written beside the output, as the next input.
    Recipe& Text(const QString& file, const QByteArray& content)
    {
        // The name is relative: Path writes the content into the media folder and runs ffmpeg with
        // that folder as its working directory.
        inputs.append({file, content});
        return Add({"-i", file});
    }
    // An output option, so it belongs after the last input. The generated picture and tone have no
    // end of their own; without this limit ffmpeg would go on until Path's timeout.
    Recipe& Seconds(int seconds) { return Add({"-t", QString::number(seconds)}); }
    // H.264 in 4:2:0 with a key frame every `gop` pictures.
    Recipe& H264(int gop, const QString& preset = QStringLiteral("ultrafast"))
    {
        // The pixel format is stated because the test pattern is RGB, for which libx264 would
        // otherwise choose 4:4:4.
        return Add({"-c:v", "libx264", "-preset", preset, "-g", QString::number(gop), "-pix_fmt", "yuv420p"});
    }
    // Stereo sound in that codec, at the encoder's own bit rate when none is given.
    Recipe& Sound(const QString& codec, const QString& bitRate = {})
    {
        // The sine source is mono; "-ac 2" puts it on two channels.
        Add({"-c:a", codec, "-ac", "2"});
        return bitRate.isEmpty() ? *this : Add({"-b:a", bitRate});
    }
    // The index before the media data, so that playing can begin before the whole file is in.
    Recipe& FastStart() { return Add({"-movflags", "+faststart"}); }
};

// Time as hours:minutes:seconds and three digits of milliseconds. SubRip wants a comma before the
// milliseconds and WebVTT a dot: 6500 with a comma becomes "00:00:06,500".
QString Stamp(int ms, char separator)
{
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(separator))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray SubRip()
{
    QString out;
    int n = 0;
    // Cues are numbered from 1, and an empty line ends each one, so a cue's text may hold single
    // line breaks but no empty line.
    for (const TestMedia::Cue& cue : TestMedia::Cues())
        out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(++n)
                   .arg(Stamp(cue.start, ','), Stamp(cue.end, ','), cue.text);
    return out.toUtf8();
}

QByteArray WebVtt()
{
    QString out = QStringLiteral("WEBVTT\n\n");
    for (const TestMedia::Cue& cue : TestMedia::Cues())
        out += QStringLiteral("%1 --> %2\n%3\n\n").arg(Stamp(cue.start, '.'), Stamp(cue.end, '.'), cue.text);
    return out.toUtf8();
}

// The Persian texts with ASS styling that the player must strip.
QByteArray Ass()
{
    QString out = QStringLiteral(
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
        "Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,Arial,16,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,"
        "10,10,10,1\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
    for (const TestMedia::Cue& cue : TestMedia::Cues()) {
        // ASS times have one hour digit and hundredths of a second: 6500 becomes "0:00:06.50". The
        // last digit of the milliseconds is cut off, which loses nothing while the cue times are
        // multiples of 10.
        const auto centi = [](int ms) {
            return QStringLiteral("%1:%2:%3.%4")
                .arg(ms / 3600000)
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
        };
        QString text = cue.persian;
        // An ASS event is one line of the file, so a line break inside the text has to be written
        // as \N.
        text.replace(QLatin1Char('\n'), QStringLiteral("\\N"));
        out += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\b1}%3{\\b0}\n")
                   .arg(centi(cue.start), centi(cue.end), text);
    }
    return out.toUtf8();
}

// A 320x240 25 fps H.264/AAC MP4 with a key frame every `interval` pictures and nowhere else.
Recipe KeyFrames(const char* name, int seconds, int interval)
{
    // The same number as longest and shortest distance, with scene cut detection off, keeps the
    // encoder from placing key frames of its own choice.
    const QString gop = QString::number(interval);
    return Recipe(name)
        .Picture("320x240")
        .Tone()
        .Seconds(seconds)
        .H264(interval)
        .Add({"-keyint_min", gop, "-sc_threshold", "0"})
        .Sound("aac", "96k")
        .FastStart();
}

// KeyFrames with B-frames in pyramids, as the encoders' slower presets make them: the decoder
// needs some of them for the pictures around them.
Recipe Pyramid(const char* name, const QStringList& video)
{
    // The caller's options must name the codec and the key frame distance; nothing here sets them.
    // 25 s at 25 fps are 625 pictures.
    return Recipe(name)
        .Picture("320x240")
        .Tone()
        .Seconds(25)
        .Add(video)
        .Add({"-pix_fmt", "yuv420p"})
        .Sound("aac", "96k")
        .FastStart();
}

// The Movie's picture and tone, for caption streams from the text inputs that follow.
Recipe Captioned(const char* name)
{
    return Recipe(name).Picture("320x240").Tone();
}

Recipe RecipeOf(TestMedia::Kind kind)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind without a recipe.
    switch (kind) {
    case TestMedia::Movie:
        return Recipe("movie.mp4")
            .Picture("320x240")
            .Tone()
            .Seconds(12)
            .H264(25)
            .Sound("aac", "96k")
            .FastStart();
    case TestMedia::Long:
        return Recipe("long.mp4")
            .Picture("160x120")
            .Tone()
            .Seconds(120)
            .H264(25)
            .Sound("aac", "64k")
            .FastStart();
    case TestMedia::AudioOnly:
        return Recipe("audio.m4a").Tone().Seconds(12).Sound("aac", "96k").FastStart();
    case TestMedia::VideoOnly:
        return Recipe("video.mp4").Picture("320x240").Seconds(12).H264(25).FastStart();
    case TestMedia::Matroska:
        return Recipe("movie.mkv")
            .Picture("320x240")
            .Tone()
            .Seconds(6)
            .Add({"-c:v", "mpeg4", "-q:v", "5"})
            .Sound("libmp3lame", "96k");
    // Does not use H264(), which would force 4:2:0.
    case TestMedia::Yuv444:
        return Recipe("yuv444.mp4")
            .Picture("320x240")
            .Tone()
            .Seconds(4)
            .Add({"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"})
            .Sound("aac")
            .FastStart();
    case TestMedia::CaptionMp4:
        return Captioned("caption.mp4")
            .Text("caption-en.srt", SubRip())
            .Add({"-map", "0:v", "-map", "1:a", "-map", "2:s"})
            .Seconds(12)
            .H264(25)
            .Sound("aac", "96k")
            .Add({"-c:s", "mov_text", "-metadata:s:s:0", "language=eng"})
            .FastStart();
    // Inputs count from 0 in the order they were added: picture, tone, SubRip, ASS. The explicit
    // maps are needed because ffmpeg by itself would take only one subtitle stream. The codec and
    // language options count the subtitle streams alone, so s:0 is the SubRip text and s:1 the ASS
    // one; swapping the two Text calls would swap their tags.
    case TestMedia::CaptionMkv:
        return Captioned("caption.mkv")
            .Text("caption-en.srt", SubRip())
            .Text("caption-fa.ass", Ass())
            .Add({"-map", "0:v", "-map", "1:a", "-map", "2:s", "-map", "3:s"})
            .Seconds(12)
            .H264(25)
            .Sound("aac")
            .Add({"-c:s:0", "srt", "-c:s:1", "ass", "-metadata:s:s:0", "language=eng", "-metadata:s:s:0",
                  "title=English", "-metadata:s:s:1", "language=per", "-metadata:s:s:1",
                  QStringLiteral("title=فارسی")});
    case TestMedia::CaptionWebVtt:
        return Captioned("caption-vtt.mkv")
            .Text("caption-en.vtt", WebVtt())
            .Add({"-map", "0:v", "-map", "1:a", "-map", "2:s"})
            .Seconds(12)
            .H264(25)
            .Sound("aac")
            .Add({"-c:s", "webvtt"});
    case TestMedia::Hd:
        return Recipe("hd.mp4")
            .Picture("1920x1080", 30, "testsrc2")
            .Tone()
            .Seconds(10)
            .H264(60, "veryfast")
            .Sound("aac", "128k")
            .FastStart();
    // Columns 0 to 2 of every six are black and 3 to 5 white. The gray format leaves one plane, so
    // only a brightness expression is needed.
    case TestMedia::Columns:
        return Recipe("columns.mp4")
            .Add({"-f", "lavfi", "-i",
                  "color=c=white:size=1280x720:rate=25,format=gray,"
                  "geq=lum='if(lt(mod(X\\,6)\\,3)\\,0\\,255)',format=yuv420p"})
            .Tone()
            .Seconds(12)
            .H264(25)
            .Sound("aac", "64k")
            .FastStart();
    case TestMedia::Ramp:
        return Recipe("ramp.mp4")
            .Ramp()
            .Tone()
            .Seconds(kRampSeconds)
            .H264(25)
            .Sound("aac", "64k")
            .FastStart();
    case TestMedia::SilentRamp:
        return Recipe("ramp-silent.mp4").Ramp().Seconds(kRampSeconds).H264(25).FastStart();
    case TestMedia::Mp3:
        return Recipe("lecture.mp3").Tone().Seconds(120).Sound("libmp3lame", "128k");
    case TestMedia::MatroskaLong:
        return Recipe("long.mkv").Picture("160x120").Tone().Seconds(60).H264(25).Sound("aac", "64k");
    case TestMedia::WebM:
        return Recipe("long.webm")
            .Picture("160x120")
            .Tone()
            .Seconds(60)
            .Add({"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "300k", "-g", "25"})
            .Sound("libopus", "64k");
    // Key frames at pictures 0, 250 and 500, that is at 0, 10 and 20 s.
    case TestMedia::SparseKeys:
        return KeyFrames("sparse.mp4", 25, 250);
    // 12 s are 300 pictures, fewer than the distance of 1000, so only the first is a key frame.
    case TestMedia::OneKey:
        return KeyFrames("onekey.mp4", 12, 1000);
    case TestMedia::Pyramid:
        return Pyramid("pyramid.mp4", {"-c:v", "libx264", "-preset", "medium", "-g", "250", "-keyint_min",
                                       "250", "-sc_threshold", "0", "-bf", "3", "-b_strategy", "0"});
    case TestMedia::LateKeys:
        return Pyramid("latekeys.mp4", {"-c:v", "libx264", "-preset", "medium", "-g", "167", "-keyint_min",
                                        "167", "-sc_threshold", "0", "-bf", "3", "-b_strategy", "0"});
    case TestMedia::Hevc:
        return Pyramid("hevc.mp4",
                       {"-c:v", "libx265", "-preset", "fast", "-tag:v", "hvc1", "-x265-params",
                        "keyint=250:min-keyint=250:scenecut=0:bframes=4:b-adapt=0:log-level=error"});
    case TestMedia::TailIndex:
        // No "faststart": the index is written after the media data, as screen recorders do.
        return Recipe("tailindex.mp4")
            .Picture("320x240")
            .Tone()
            .Seconds(30)
            .H264(25)
            .Add({"-b:v", "1000k"})
            .Sound("aac", "96k");
    }
    return Recipe("");
}

QString Folder()
{
    return BuiltProgram::BuildDir() + QStringLiteral("/test-media");
}

} // namespace

QString TestMedia::Path(Kind kind)
{
    const Recipe recipe = RecipeOf(kind);
    // The lambda holds the recipe by reference, which works because Made calls it before returning
    // and does not keep it.
    return Made(QLatin1String(recipe.name), [&recipe](const QString& folder, const QString& part) {
        for (const auto& input : recipe.inputs) {
            // The file object ends with each round of the loop, which closes and flushes the file
            // before ffmpeg opens it.
            QFile file(folder + QLatin1Char('/') + input.first);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(input.second) != input.second.size())
                return QStringLiteral("cannot write ") + file.fileName();
        }
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(folder);
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        // "-y" overwrites a partial file left by an interrupted run instead of asking. The output
        // comes last, after all options that apply to it.
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} +
                                                   recipe.args + QStringList{part});
        // False as well when ffmpeg could not be started, or ran longer than four minutes; in that
        // case the process is killed when the QProcess object goes.
        if (!ffmpeg.waitForFinished(240000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
            ffmpeg.exitCode() != 0) {
            // ffmpeg's own message is preferred. It is empty when the program did not start, and
            // then Qt's error text is used.
            const QString error = QString::fromLocal8Bit(ffmpeg.readAll());
            return error.isEmpty() ? QStringLiteral("ffmpeg did not run: ") + ffmpeg.errorString() : error;
        }
        return QString();
    });
}

QString TestMedia::Made(const QString& name,
                        const std::function<QString(const QString&, const QString&)>& write)
{
    const QString folder = Folder();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // Needs no lock: a file gets its final name only by the rename below, after its writer
    // reported success.
    if (QFile::exists(path))
        return path;
    QLockFile lock(path + QStringLiteral(".lock"));
    // Zero turns off the age limit, by default 30 s, after which another process could take the
    // lock over; a writer may well need longer than that.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        g_error = QStringLiteral("cannot lock ") + path;
        return {};
    }
    // Another process may have made the file while this one waited for the lock.
    if (QFile::exists(path))
        return path;
    // The prefix goes in front so that the extension stays last, where ffmpeg looks for it.
    const QString part = folder + QStringLiteral("/part-") + name;
    const QString error = write(folder, part);
    if (!error.isEmpty()) {
        g_error = error;
        QFile::remove(part);
        return {};
    }
    if (!QFile::rename(part, path)) {
        g_error = QStringLiteral("cannot rename ") + part;
        return {};
    }
    return path;
}

QList<TestMedia::Cue> TestMedia::Cues()
{
    const QString third =
        QStringLiteral(
            "زیرنویس سوم آن‌قدر بلند است که در پهنای یک تصویر "
            "کوچک") +
        QStringLiteral(" به چند خط می‌شکند");
    // All cues end before the 12 s of the caption media do, with gaps at 3 to 4 s and 6.5 to 8 s
    // in which no caption shows. Caption files already made keep the old texts when this list
    // changes.
    return {
        {500, 3000, QStringLiteral("First caption"), QStringLiteral("زیرنویس اول")},
        {4000, 6500, QStringLiteral("Second caption\non two lines"), QStringLiteral("زیرنویس دوم\nدر دو خط")},
        {8000, 11000,
         QStringLiteral("The third caption is long enough to wrap across the width of a small picture"),
         third},
    };
}

QByteArray TestMedia::Bytes(Kind kind)
{
    // After a failed Path the name is empty, opening fails, and the caller gets empty bytes.
    QFile file(Path(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray TestMedia::Part(Kind kind, double fraction)
{
    const QByteArray bytes = Bytes(kind);
    // Rounded down: a third of 1000 bytes gives 333.
    return bytes.left(static_cast<int>(bytes.size() * fraction));
}

QList<TestMedia::Kind> TestMedia::All()
{
    QList<Kind> kinds;
    // Relies on the enumerators having no values of their own, so that they follow one another
    // without gaps.
    for (int kind = Movie; kind <= SilentRamp; ++kind)
        kinds << static_cast<Kind>(kind);
    return kinds;
}

double TestMedia::RampSecond(QRgb colour)
{
    const int red = qRed(colour);
    const int green = qGreen(colour);
    // The two always add up to full scale; a picture of something else (black, the logo) does not.
    if (red + green < 200 || qBlue(colour) > 60)
        return -1;
    // Red's share of the sum rather than red alone, so a picture drawn somewhat darker still gives
    // the same second: 60 and 180 give 0.25 * 120 = 30. The check above also keeps the sum from
    // being zero.
    return double(red) / (red + green) * kRampSeconds;
}

QString TestMedia::Error()
{
    return g_error;
}

QByteArray TestMedia::Noise(int size, quint32 seed)
{
    // Each byte is the low eight bits of one generated number, so a shorter result is the
    // beginning of a longer one with the same seed.
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = static_cast<char>(generator.generate());
    return bytes;
}

QByteArray TestMedia::Wrap(const QByteArray& payload, int version, const QByteArray& id)
{
    return CacheFile::MakeHeader(version, id) + payload;
}

bool TestMedia::WriteCache(const QString& path, const QByteArray& payload, int version, const QByteArray& id)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Wrap(payload, version, id);
    // A short write counts as a failure too.
    return file.write(bytes) == bytes.size();
}

MediaItem TestMedia::CachedItem(const QString& folder, Kind kind, const QByteArray& id, double part,
                                int version)
{
    return CachedItem(folder, Bytes(kind), id, part, version);
}

MediaItem TestMedia::CachedItem(const QString& folder, const QByteArray& payload, const QByteArray& id,
                                double part, int version)
{
    // Only the payload is cut, the header is written whole: with 1000 bytes and a part of 0.25 the
    // file holds the header and 250 bytes.
    WriteCache(QDir(folder).filePath(CacheFile::FileName(id, false)),
               payload.left(int(payload.size() * part)), version, id);
    MediaItem item;
    item.id = id;
    // The size of the whole payload even when only a part was written, so the item describes the
    // complete medium and the file a partial copy of it.
    item.size[0] = payload.size();
    item.cdn[0] = 1;
    return item;
}
