// Writes the media corpus of fuzz_media into a folder: the test media (made with ffmpeg as the
// tests make them), each once with the raster option byte and the smaller ones also with the
// OpenGL one.
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const struct {
        TestMedia::Kind kind;
        const char* name;
        bool gpu;
    } seeds[] = {
        {TestMedia::Movie, "movie", true},     {TestMedia::AudioOnly, "audio", false},
        {TestMedia::VideoOnly, "video", true}, {TestMedia::Matroska, "matroska", true},
        {TestMedia::Yuv444, "yuv444", true},
    };
    int failed = 0;
    for (const auto& seed : seeds) {
        const QByteArray media = TestMedia::Bytes(seed.kind);
        if (media.isEmpty()) {
            std::fprintf(stderr, "fuzz-seeds: %s: %s\n", seed.name, qPrintable(TestMedia::Error()));
            ++failed;
            continue;
        }
        for (int gpu = 0; gpu <= (seed.gpu ? 1 : 0); ++gpu) {
            QFile file(folder.filePath(QStringLiteral("%1-%2").arg(QLatin1String(seed.name)).arg(gpu)));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            file.write(QByteArray(1, char(gpu)) + media);
        }
    }
    return failed == 0 ? 0 : 1;
}
