#include "TestMedia.h"

#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPair>
#include <QProcess>
#include <QStringList>

namespace {

QString g_error;

struct Recipe {
    const char* name;
    QStringList args;
    QList<QPair<QString, QByteArray>> inputs = {}; // files written beside the output first
};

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
        const auto centi = [](int ms) {
            return QStringLiteral("%1:%2:%3.%4")
                .arg(ms / 3600000)
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
        };
        QString text = cue.persian;
        text.replace(QLatin1Char('\n'), QStringLiteral("\\N"));
        out += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\b1}%3{\\b0}\n")
                   .arg(centi(cue.start), centi(cue.end), text);
    }
    return out.toUtf8();
}

QStringList Picture(int seconds)
{
    return QStringList{
        "-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(seconds),
        "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

// A 320x240 25 fps H.264/AAC MP4 with a key frame every `interval` pictures and nowhere else.
Recipe KeyFrames(const char* name, int seconds, int interval, const QStringList& tone)
{
    const QString gop = QString::number(interval);
    return {name, QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"} + tone +
                      QStringList{"-t",
                                  QString::number(seconds),
                                  "-c:v",
                                  "libx264",
                                  "-preset",
                                  "ultrafast",
                                  "-g",
                                  gop,
                                  "-keyint_min",
                                  gop,
                                  "-sc_threshold",
                                  "0",
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-c:a",
                                  "aac",
                                  "-ac",
                                  "2",
                                  "-b:a",
                                  "96k",
                                  "-movflags",
                                  "+faststart"}};
}

Recipe RecipeOf(TestMedia::Kind kind)
{
    const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    switch (kind) {
    case TestMedia::Movie:
        return {"movie.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"} + tone +
                                 QStringList{"-t", "12", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                                             "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a",
                                             "96k", "-movflags", "+faststart"}};
    case TestMedia::Long:
        return {"long.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"} + tone +
                                QStringList{"-t", "120", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                                            "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a",
                                            "64k", "-movflags", "+faststart"}};
    case TestMedia::AudioOnly:
        return {"audio.m4a", tone + QStringList{"-t", "12", "-c:a", "aac", "-ac", "2", "-b:a", "96k",
                                                "-movflags", "+faststart"}};
    case TestMedia::VideoOnly:
        return {"video.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "12",
                                         "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt",
                                         "yuv420p", "-movflags", "+faststart"}};
    case TestMedia::Matroska:
        return {"movie.mkv", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"} + tone +
                                 QStringList{"-t", "6", "-c:v", "mpeg4", "-q:v", "5", "-c:a", "libmp3lame",
                                             "-ac", "2", "-b:a", "96k"}};
    case TestMedia::Yuv444:
        return {"yuv444.mp4",
                QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"} + tone +
                    QStringList{"-t", "4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p",
                                "-c:a", "aac", "-ac", "2", "-movflags", "+faststart"}};
    case TestMedia::CaptionMp4:
        return {"caption.mp4",
                Picture(12) + QStringList{"-i",
                                          "caption-en.srt",
                                          "-map",
                                          "0:v",
                                          "-map",
                                          "1:a",
                                          "-map",
                                          "2:s",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "ultrafast",
                                          "-g",
                                          "25",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-c:a",
                                          "aac",
                                          "-ac",
                                          "2",
                                          "-b:a",
                                          "96k",
                                          "-c:s",
                                          "mov_text",
                                          "-metadata:s:s:0",
                                          "language=eng",
                                          "-movflags",
                                          "+faststart"},
                {{QStringLiteral("caption-en.srt"), SubRip()}}};
    case TestMedia::CaptionMkv:
        return {"caption.mkv",
                Picture(12) + QStringList{"-i",
                                          "caption-en.srt",
                                          "-i",
                                          "caption-fa.ass",
                                          "-map",
                                          "0:v",
                                          "-map",
                                          "1:a",
                                          "-map",
                                          "2:s",
                                          "-map",
                                          "3:s",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "ultrafast",
                                          "-g",
                                          "25",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-c:a",
                                          "aac",
                                          "-ac",
                                          "2",
                                          "-c:s:0",
                                          "srt",
                                          "-c:s:1",
                                          "ass",
                                          "-metadata:s:s:0",
                                          "language=eng",
                                          "-metadata:s:s:0",
                                          "title=English",
                                          "-metadata:s:s:1",
                                          "language=per",
                                          "-metadata:s:s:1",
                                          QStringLiteral("title=فارسی")},
                {{QStringLiteral("caption-en.srt"), SubRip()}, {QStringLiteral("caption-fa.ass"), Ass()}}};
    case TestMedia::CaptionWebVtt:
        return {"caption-vtt.mkv",
                Picture(12) + QStringList{"-i",      "caption-en.vtt", "-map", "0:v",  "-map",
                                          "1:a",     "-map",           "2:s",  "-c:v", "libx264",
                                          "-preset", "ultrafast",      "-g",   "25",   "-pix_fmt",
                                          "yuv420p", "-c:a",           "aac",  "-ac",  "2",
                                          "-c:s",    "webvtt"},
                {{QStringLiteral("caption-en.vtt"), WebVtt()}}};
    case TestMedia::Hd:
        return {"hd.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30"} + tone +
                              QStringList{"-t", "10", "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                                          "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a", "128k",
                                          "-movflags", "+faststart"}};
    case TestMedia::Columns:
        return {"columns.mp4", QStringList{"-f", "lavfi", "-i",
                                           "color=c=white:size=1280x720:rate=25,format=gray,"
                                           "geq=lum='if(lt(mod(X\\,6)\\,3)\\,0\\,255)',format=yuv420p"} +
                                   tone +
                                   QStringList{"-t", "12", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                                               "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a",
                                               "64k", "-movflags", "+faststart"}};
    case TestMedia::Mp3:
        return {"lecture.mp3",
                tone + QStringList{"-t", "120", "-c:a", "libmp3lame", "-ac", "2", "-b:a", "128k"}};
    case TestMedia::MatroskaLong:
        return {"long.mkv", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"} + tone +
                                QStringList{"-t", "60", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                                            "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a", "64k"}};
    case TestMedia::WebM:
        return {"long.webm",
                QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"} + tone +
                    QStringList{"-t", "60", "-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8",
                                "-b:v", "300k", "-g", "25", "-c:a", "libopus", "-ac", "2", "-b:a", "64k"}};
    case TestMedia::SparseKeys:
        return KeyFrames("sparse.mp4", 25, 250, tone);
    case TestMedia::OneKey:
        return KeyFrames("onekey.mp4", 12, 1000, tone);
    case TestMedia::TailIndex:
        // No "faststart": the index is written after the media data, as screen recorders do.
        return {"tailindex.mp4",
                QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"} + tone +
                    QStringList{"-t", "30", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-b:v",
                                "1000k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a", "96k"}};
    }
    return {};
}

QString Folder()
{
    const QByteArray env = qgetenv("VARNIO_BINARY_DIR");
    const QString root = env.isEmpty() ? QStringLiteral(VARNIO_BINARY_DIR) : QString::fromLocal8Bit(env);
    return root + QStringLiteral("/test-media");
}

} // namespace

QString TestMedia::Path(Kind kind)
{
    const Recipe recipe = RecipeOf(kind);
    const QString folder = Folder();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(recipe.name);
    if (QFile::exists(path))
        return path;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        g_error = QStringLiteral("cannot lock ") + path;
        return {};
    }
    if (QFile::exists(path))
        return path;
    const QString part = folder + QStringLiteral("/part-") + QLatin1String(recipe.name);
    for (const auto& input : recipe.inputs) {
        QFile file(folder + QLatin1Char('/') + input.first);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input.second) != input.second.size()) {
            g_error = QStringLiteral("cannot write ") + file.fileName();
            return {};
        }
    }
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-hide_banner", "-loglevel", "error", "-y"} + recipe.args + QStringList{part});
    if (!ffmpeg.waitForFinished(240000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        g_error = QString::fromLocal8Bit(ffmpeg.readAll());
        if (g_error.isEmpty())
            g_error = QStringLiteral("ffmpeg did not run: ") + ffmpeg.errorString();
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
    const QString third = QStringLiteral("زیرنویس سوم آن‌قدر بلند است که در پهنای یک تصویر "
                                         "کوچک") +
                          QStringLiteral(" به چند خط می‌شکند");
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
    QFile file(Path(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray TestMedia::Part(Kind kind, double fraction)
{
    const QByteArray bytes = Bytes(kind);
    return bytes.left(static_cast<int>(bytes.size() * fraction));
}

QString TestMedia::Error()
{
    return g_error;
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
    return file.write(bytes) == bytes.size();
}
