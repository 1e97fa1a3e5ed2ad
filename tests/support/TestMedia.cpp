#include "TestMedia.h"

#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStringList>

namespace {

QString g_error;

struct Recipe {
    const char* name;
    QStringList args;
};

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
    case TestMedia::Hd:
        return {"hd.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30"} + tone +
                              QStringList{"-t", "10", "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                                          "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a", "128k",
                                          "-movflags", "+faststart"}};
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
    QProcess ffmpeg;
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
