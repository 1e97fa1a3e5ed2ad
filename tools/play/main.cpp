// Headless driver: plays one cache file through the real engine with no window and prints the
// engine's signals with their times. Serves tests, benchmarks and debugging.
#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Frame.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

// Runs in one pass: read the options, set up the settings store, describe the file as a MediaItem,
// connect printing handlers to a Decoder, then hand control to the event loop until finish ends
// it. The handlers share painted, firstFrame, code and the decoder pointer by reference, so these
// locals must outlive app.exec(). The process returns 2 for bad usage, 1 after an engine error and
// 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnio-play"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays one cache file through the engine without a window."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the cache file (header + payload)"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("item id, 24 hex digits"),
                                QStringLiteral("hex"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("payload bytes"),
                                  QStringLiteral("n"));
    const QCommandLineOption mask(QStringLiteral("mask"), QStringLiteral("server mask"), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("media path prefix"),
                                    QStringLiteral("p"));
    const QCommandLineOption gpu(QStringLiteral("gpu"), QStringLiteral("frames for the OpenGL view (YUV)"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("playback rate"),
                                  QStringLiteral("r"), QStringLiteral("1"));
    const QCommandLineOption volume(QStringLiteral("volume"), QStringLiteral("volume 0..1"),
                                    QStringLiteral("v"), QStringLiteral("1"));
    const QCommandLineOption seek(QStringLiteral("seek"), QStringLiteral("seek here after the first picture"),
                                  QStringLiteral("s"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("stop after this long"),
                                     QStringLiteral("n"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("target picture width"),
                                   QStringLiteral("n"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("target picture height"),
                                    QStringLiteral("n"));
    parser.addOptions({id, size, mask, prefix, gpu, rate, volume, seek, seconds, width, height});
    // Handles --help and unknown options itself by ending the process, so the check below only has
    // to cover the file, --id and --size.
    parser.process(app);
    QTextStream out(stdout);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(id) || !parser.isSet(size)) {
        out << parser.helpText();
        return 2;
    }

    // Settings live in the database: give the process an empty one in memory.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // The connection has no name, which makes it the default one; the two QSqlQuery objects below
    // rely on that, and run their statement as soon as they are constructed.
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
    QSqlQuery(QStringLiteral(
        "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))"));
    // Load comes after the tables exist, and the overrides come after Load so that it can't
    // replace them.
    Config::Load();
    Config::Get().vgpu = parser.isSet(gpu);
    Config::Get().pcont = false;

    MediaItem item;
    // 24 hex digits become 12 raw bytes, and the file name further down is built from these bytes.
    item.id = QByteArray::fromHex(parser.value(id).toLatin1());
    item.size[0] = parser.value(size).toInt();
    item.cdn[0] = parser.value(mask).toInt();

    // The engine finds the file by the id: point a link of that name at it when it is named
    // otherwise.
    const QFileInfo file(parser.positionalArguments().first());
    // Removed with its link when main returns, by which time finish has already deleted the
    // decoder that reads through it. Removing the link leaves the real file alone.
    QTemporaryDir links;
    QDir folder = file.absoluteDir();
    const QString name = CacheFile::FileName(item.id, false);
    if (file.fileName() != name) {
        folder = QDir(links.path());
        QFile::link(file.absoluteFilePath(), folder.filePath(name));
    }

    QElapsedTimer clock;
    clock.start();
    // Pads the number to six places so the lines align: 42 prints as "    42 ms". The clock starts
    // before the decoder is built, so its setup counts in the times.
    const auto stamp = [&] { return QStringLiteral("%1 ms").arg(clock.elapsed(), 6); };
    int painted = 0;
    // Stays -1 in the summary when no picture ever arrived.
    qint64 firstFrame = -1;
    int code = 0;

    auto* decoder = new Decoder;
    decoder->Course(folder, parser.value(prefix));
    decoder->Rate(parser.value(rate).toDouble());
    decoder->Volume(parser.value(volume).toDouble());
    // Only --width decides whether a size is set; given without --height, the height reads as 0.
    if (parser.isSet(width))
        decoder->Size(QSize(parser.value(width).toInt(), parser.value(height).toInt()));

    // Stops the engine before reading Dropped, then deletes it and nulls the pointer, which the
    // Paint handler tests. The value of code at this moment becomes the result of app.exec().
    const auto finish = [&] {
        decoder->Stop(true);
        out << stamp() << " summary painted " << painted << " dropped " << decoder->Dropped()
            << " first-frame " << firstFrame << " ms\n";
        out.flush();
        delete decoder;
        decoder = nullptr;
        app.exit(code);
    };
    QObject::connect(decoder, &Decoder::Started, &app, [&](WMedia*, int w, int h) {
        out << stamp() << " started " << w << "x" << h << " duration " << decoder->Duration() << "\n";
        out.flush();
    });
    QObject::connect(decoder, &Decoder::Downloading, &app, [&](int t) {
        out << stamp() << " downloading " << t << "\n";
        out.flush();
    });
    QObject::connect(decoder, &Decoder::Loading, &app, [&](double p, const QString& m) {
        out << stamp() << " loading " << p << " " << m << "\n";
        out.flush();
    });
    QObject::connect(decoder, &Decoder::Paint, &app, [&](AVFrame* frame) {
        // The handler owns the frame and frees it before anything else, so a frame still delivered
        // after finish is released too.
        Av::Free(frame);
        if (!decoder)
            return;
        if (painted++ == 0) {
            firstFrame = clock.elapsed();
            out << stamp() << " first frame\n";
            out.flush();
            // Only the first picture gets here, so the seek happens once and not again for the
            // pictures that follow it. The position is read as a whole number.
            if (parser.isSet(seek))
                decoder->Seek(parser.value(seek).toInt(), 0);
        }
    });
    QObject::connect(decoder, &Decoder::Playing, &app, [&](int s, bool seeked) {
        out << stamp() << " playing " << s << (seeked ? " seeked" : "") << " painted " << painted << "\n";
        out.flush();
        // A position of -2 ends the run, unless --seconds is given, in which case the timer alone
        // decides. The zero timer lets this signal return first, since finish deletes the decoder
        // that is emitting it.
        if (s == -2 && !parser.isSet(seconds))
            QTimer::singleShot(0, &app, finish);
    });
    QObject::connect(decoder, &Decoder::Error, &app, [&](int c, int sub, const QString& m) {
        out << stamp() << " error " << c << " " << sub << " " << m << "\n";
        out.flush();
        // Set before finish is queued, as finish passes it to app.exit. An error ends the run even
        // when --seconds is given.
        code = 1;
        QTimer::singleShot(0, &app, finish);
    });
    QObject::connect(decoder, &Decoder::NoSound, &app, [&] {
        out << stamp() << " no sound\n";
        out.flush();
    });
    // Fractions count: 2.5 becomes 2500 ms, measured from here and not from the first picture.
    if (parser.isSet(seconds))
        QTimer::singleShot(int(parser.value(seconds).toDouble() * 1000), &app, finish);
    // Started only after every handler is connected, so no early signal is missed.
    decoder->PlayItem(item, nullptr);
    const int result = app.exec();
    // The settings' statements and the connection go before the process ends, so a leak check
    // at exit sees nothing of them.
    Config::Unload();
    db.close();
    // Drops the last handle held here; Qt warns that the connection is still in use if
    // removeDatabase is called while one exists.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return result;
}
