/*
 * Generates the media of a demo course with the ffmpeg tool and registers the whole course with a
 * DevServer. Install first calls MakeMedia, which fills the media folder under a lock and skips
 * files already there, then reads the files back for their bytes, sizes and durations. Media items
 * and questions are built as JSON before the course's item array that embeds them, and the sync
 * stamp is hashed from the finished JSON before AddCourse. File and picture names link the tables,
 * the JSON and the HTML, so a rename has to reach all three.
 */
#include "tools/devserver/DemoCourse.h"

#include "player/CacheFile.h"
#include "player/Frame.h"
#include "tools/devserver/DevServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Fixed identity of the demo course (see the header).
const char* const Lid = "6561a0c0de5f1e2b3c4d5e01";
const char* const Cid = "6561a0c0de5f1e2b3c4d5e02";
const char* const Access = "d3e0c0de5a1e7b9f0a2c4e6f8b1d3f50";

const char* const Font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void Say(const QString& line)
{
    std::fprintf(stderr, "demo: %s\n", line.toLocal8Bit().constData());
}

// output may be null when the caller does not want stdout, as in Make. The channels stay separate
// so that error text never mixes into that output.
bool Run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot run %1 (install it: scripts/install-deps.sh): %2")
                     .arg(program, process.errorString());
        return false;
    }
    process.waitForFinished(600000);
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error =
            QStringLiteral("%1 failed: %2")
                .arg(program, QString::fromLocal8Bit(process.readAllStandardError().right(2000)).trimmed());
        return false;
    }
    return true;
}

// A drawtext filter for text drawn into a picture or video (no text when the font is
// missing). The quotes protect the text inside the filter graph, the escaped colons inside the
// filter's options; the texts hold no quotes or backslashes.
QString Caption(const QString& text, int size, const QString& where)
{
    // An empty result still suits the callers, which append it to a filter. Each caption brings
    // its own leading comma, so "format=rgb24" either stands alone or goes on as
    // "format=rgb24,drawtext=...".
    if (!QFile::exists(QLatin1String(Font)))
        return QString();
    QString escaped = text;
    // "Chapters: bars, tone, end" becomes "Chapters\: bars, tone, end", and the clock "%{pts:hms}"
    // becomes "%{pts\:hms}". Without the backslash the colon would end the text option.
    escaped.replace(QLatin1String(":"), QLatin1String("\\:"));
    return QStringLiteral(
               ",drawtext=fontfile=%1:text='%2':fontsize=%3:fontcolor=white:box=1:boxcolor=black@0.5:"
               "boxborderw=12:%4")
        .arg(QLatin1String(Font), escaped)
        .arg(size)
        .arg(where);
}

// Makes target with ffmpeg unless it exists already; written to a temporary name first so an
// interrupted run leaves nothing half made.
bool Make(const QString& target, const QStringList& arguments, QString* error)
{
    // size() is 0 for a file that does not exist, so an absent target and an empty one are both
    // made. Nothing compares the arguments with an existing file: after changing a clip or a
    // picture, delete the old file to see the change.
    if (QFileInfo(target).size() > 0)
        return true;
    Say(QStringLiteral("making %1").arg(QFileInfo(target).fileName()));
    // "intro.mp4" is first written as "intro.mp4.part.mp4"; the suffix is repeated at the end
    // because ffmpeg picks the output format from it.
    const QString part = target + QStringLiteral(".part.") + QFileInfo(target).suffix();
    QFile::remove(part);
    if (!Run(QStringLiteral("ffmpeg"),
             QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-y")} +
                 arguments + QStringList{part},
             nullptr, error))
        return false;
    // QFile::rename does not overwrite, so an empty target from before has to go first.
    QFile::remove(target);
    return QFile::rename(part, target) || (*error = QStringLiteral("cannot rename %1").arg(part), false);
}

// One generated video, which MakeVideo produces in two sizes. seconds sets the length of picture
// and sound alike.
struct Clip {
    const char* name;   // file stem in the media folder
    const char* source; // lavfi video source
    int seconds;
    int tone;          // Hz
    const char* title; // burnt in
};

// low picks 640x360 and "<name>-low.mp4", otherwise the result is 1280x720 and "<name>.mp4".
// Install puts the same names together to find the files.
bool MakeVideo(const QString& dir, const Clip& clip, bool low, QString* error)
{
    const QString size = low ? QStringLiteral("640x360") : QStringLiteral("1280x720");
    const int font = low ? 22 : 40;
    // The title sits an eighth of the height from the top and the running clock ends an eighth
    // from the bottom: at 720 lines the title starts at y = 90 and the clock ends at 630. tw and
    // th are the text's own width and height.
    const QString vf = QStringLiteral("format=yuv420p") +
                       Caption(QLatin1String(clip.title), font, QStringLiteral("x=(w-tw)/2:y=h/8")) +
                       Caption(QStringLiteral("%{pts:hms}"), font, QStringLiteral("x=(w-tw)/2:y=h-th-h/8"));
    // At 25 frames a second, -g 50 puts a key frame at least every two seconds, which keeps
    // seeking quick. The sine source has one channel, and -ac 2 turns it into stereo.
    return Make(QDir(dir).filePath(QLatin1String(clip.name) +
                                   (low ? QStringLiteral("-low.mp4") : QStringLiteral(".mp4"))),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("%1=size=%2:rate=25:duration=%3")
                     .arg(QLatin1String(clip.source), size)
                     .arg(clip.seconds),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=%1:beep_factor=4:duration=%2:sample_rate=48000")
                     .arg(clip.tone)
                     .arg(clip.seconds),
                 QStringLiteral("-vf"), vf, QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-profile:v"),
                 QStringLiteral("high"), QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-c:a"),
                 QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-ac"),
                 QStringLiteral("2"),
                 // The index first, so playback can begin while the rest still streams in.
                 QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-shortest")},
                error);
}

bool MakeAudio(const QString& dir, QString* error)
{
    // A lecture of tones: a low voice-like hum with a chime every few seconds.
    return Make(QDir(dir).filePath(QStringLiteral("lecture.m4a")),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=220:beep_factor=2:duration=40:sample_rate=48000"),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=330:duration=40:sample_rate=48000"),
                 QStringLiteral("-filter_complex"),
                 QStringLiteral("[0:a][1:a]amix=inputs=2:weights=1 0.3,volume=0.8"), QStringLiteral("-c:a"),
                 QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k"),
                 QStringLiteral("-movflags"), QStringLiteral("+faststart")},
                error);
}

// name is both the file name in the media folder and the name the server gets for the picture.
// colour is written 0xRRGGBB, size as width x height, and text goes through Caption.
struct Picture {
    const char* name;
    const char* colour;
    const char* size;
    const char* text;
};
// The main area shows the course picture and an audio item's picture in a square.
const Picture Pictures[] = {
    {"cover.png", "0x0c2c96", "720x720", "Varnio demo course"},
    {"lecture.png", "0x4a148c", "720x720", "Audio lecture"},
    {"welcome.png", "0x00695c", "960x400", "Welcome"},
    {"diagram.png", "0x37474f", "800x450", "Cache file = header + payload"},
    {"chart.png", "0x6d4c41", "800x300", "Downloads: night window 01-06"},
    {"question.png", "0x1565c0", "600x300", "2 + 3 = ?"},
};

// The color source does not end by itself, so -frames:v 1 is what stops ffmpeg after one picture.
// The caption has size 36 whatever the width, so a longer text needs a wider picture.
bool MakePicture(const QString& dir, const QString& name, const QString& colour, const QString& size,
                 const QString& text, QString* error)
{
    return Make(QDir(dir).filePath(name),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=%1:size=%2").arg(colour, size), QStringLiteral("-vf"),
                 QStringLiteral("format=rgb24") + Caption(text, 36, QStringLiteral("x=(w-tw)/2:y=(h-th)/2")),
                 QStringLiteral("-frames:v"), QStringLiteral("1")},
                error);
}

// Returns whole milliseconds, or -1 with *error set. Install stores the result without looking at
// it and checks *error afterwards.
qint64 DurationMs(const QString& file, QString* error)
{
    // Read in process rather than with the ffprobe tool, which a Windows build under Wine can
    // start but never sees end.
#ifdef Q_OS_WIN
    const QByteArray name = file.toUtf8(); // what FFmpeg's file names are on Windows
#else
    const QByteArray name = QFile::encodeName(file);
#endif
    // Has to be null going in, so that avformat_open_input allocates the context. On failure that
    // call frees it again, hence no cleanup on the early return.
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, name.constData(), nullptr, nullptr) < 0) {
        *error = QStringLiteral("cannot open %1").arg(file);
        return -1;
    }
    const Av::Input format(opened);
    // Reading stream info can supply a duration that the header does not state. An unknown
    // duration is AV_NOPTS_VALUE, a negative number, so the test for <= 0 catches it along with
    // zero.
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->duration <= 0) {
        *error = QStringLiteral("no duration in %1").arg(file);
        return -1;
    }
    // duration counts in AV_TIME_BASE units, a million to the second: 20 seconds is 20000000,
    // which times 1000 and divided by 1000000 gives 20000. Dividing first would drop the
    // milliseconds.
    return format->duration * 1000 / AV_TIME_BASE;
}

// A file that cannot be opened gives the same empty array as an empty file. Install's media step
// takes an empty low file to mean that there is none.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the fields that the entries of the course's item array share; the other builders insert
// theirs on top. A "seg" entry uses the result as it is.
QJsonObject Item(const char* id, const char* type, const QString& name, const QString& desc)
{
    return QJsonObject{{QStringLiteral("_id"), QLatin1String(id)},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("desc"), desc},
                       {QStringLiteral("stat"), 1}};
}

// The img key is left out altogether when there is no picture. Nothing in the object marks the
// right option; where the answer can be worked out from the question, it stands first in the lists
// below, such as 5 for 2 + 3.
QJsonObject Question(const char* id, const QString& text, const QStringList& options,
                     const QString& img = QString())
{
    QJsonObject q{{QStringLiteral("_id"), QLatin1String(id)},
                  {QStringLiteral("desc"), text},
                  {QStringLiteral("opts"), QJsonArray::fromStringList(options)}};
    if (!img.isEmpty())
        q.insert(QStringLiteral("img"), img);
    return q;
}

// The five numbers in a row are easy to swap. The timed exam's 70, 2, 5, 0, 1 mean mark 70, two
// minutes, a wait of five, no prerequisite, online.
QJsonObject Exam(const char* id, const QString& name, const QString& desc, int mark, int minutes, int wait,
                 int preq, int online, const QJsonArray& questions)
{
    QJsonObject exam = Item(id, "exm", name, desc);
    exam.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), mark},
                                                    {QStringLiteral("time"), minutes},
                                                    {QStringLiteral("wait"), wait},
                                                    {QStringLiteral("preq"), preq},
                                                    {QStringLiteral("online"), online}});
    exam.insert(QStringLiteral("items"), questions);
    return exam;
}

// "time" is in minutes here, whereas media items hold milliseconds under the same key. pictures
// must repeat by hand the names that html loads from /img/, as nothing compares the two.
QJsonObject Text(const char* id, const char* type, const QString& name, const QString& desc, int minutes,
                 const QString& html, const QStringList& pictures)
{
    QJsonObject text = Item(id, type, name, desc);
    text.insert(QStringLiteral("time"), minutes);
    text.insert(QStringLiteral("text"), html);
    text.insert(QStringLiteral("imgs"), QJsonArray::fromStringList(pictures));
    return text;
}

} // namespace

namespace DemoCourse {

bool MakeMedia(const QString& mediaDir, QString* error)
{
    if (!QDir().mkpath(mediaDir)) {
        *error = QStringLiteral("cannot make the media folder %1").arg(mediaDir);
        return false;
    }
    // Two servers started at once on one build folder (a test and the demo beside it) would
    // write the same half-made files; the second waits for the first and finds them made.
    QLockFile lock(QDir(mediaDir).filePath(QStringLiteral(".lock")));
    // Zero turns off the age test, so a lock held through a long encode is not taken for an
    // abandoned one. A waiting process gives up after 300 seconds.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        *error = QStringLiteral("media folder %1 stays locked").arg(mediaDir);
        return false;
    }
    // Install depends on these lengths: the chapters of "bars" start at 0, 12 and 26 seconds and
    // have to lie within its 36.
    const Clip clips[] = {
        {"intro", "testsrc2", 20, 440, "Varnio demo - Introduction"},
        {"bars", "smptehdbars", 36, 523, "Chapters: bars, tone, end"},
        {"lesson", "testsrc2", 30, 660, "Lesson after the prerequisite"},
    };
    // The first failure ends the run, but files finished before it remain and the next run skips
    // them.
    for (const Clip& clip : clips) {
        if (!MakeVideo(mediaDir, clip, false, error) || !MakeVideo(mediaDir, clip, true, error))
            return false;
    }
    if (!MakeAudio(mediaDir, error))
        return false;
    for (const Picture& p : Pictures) {
        if (!MakePicture(mediaDir, QLatin1String(p.name), QLatin1String(p.colour), QLatin1String(p.size),
                         QLatin1String(p.text), error))
            return false;
    }
    return true;
}

// *error must be empty on entry, because the check after the media items takes any text in it for
// a failure. Media are added to the server before that check and the course after it, so a false
// return can leave media without a course.
bool Install(DevServer& server, const QString& mediaDir, QString* error)
{
    if (!MakeMedia(mediaDir, error))
        return false;

    DevServer::Course course;
    course.lid = DevServer::Id(Lid);
    course.cid = DevServer::Id(Cid);
    course.access = QLatin1String(Access);
    course.code = QLatin1String(Code);
    course.info =
        QJsonObject{{QStringLiteral("_id"), QLatin1String(Cid)},
                    {QStringLiteral("name"), QStringLiteral("دوره نمایشی · Demo course")},
                    {QStringLiteral("img"), QStringLiteral("cover.png")},
                    {QStringLiteral("desc"),
                     QStringLiteral("همه امکانات پخش‌کننده در یک دوره · Every "
                                    "feature of the player in one course")}};

    // Media items: id, clip, type; the size, duration and hosts are filled from the files.
    struct Media {
        // Has to equal the id given to Item in the same call, since this one names the cache files
        // and the other becomes the entry's "_id".
        const char* id;
        const char* file; // stem in the media folder; empty for audio
        bool audio;
    };
    // Registers the files of one media item with the server and returns the item completed with
    // time, size and cdn. It uses course.lid and course.cid by reference, so both must be set
    // before the first call.
    const auto media = [&](const Media& m, QJsonObject item) -> QJsonObject {
        const QString normal = QDir(mediaDir).filePath(
            m.audio ? QStringLiteral("lecture.m4a") : QLatin1String(m.file) + QStringLiteral(".mp4"));
        const QByteArray id = DevServer::Id(m.id);
        const QByteArray payload = Read(normal);
        QByteArray low;
        if (!m.audio)
            low = Read(QDir(mediaDir).filePath(QLatin1String(m.file) + QStringLiteral("-low.mp4")));
        server.AddMedia(course.lid, course.cid, CacheFile::FileName(id, false), payload);
        if (!low.isEmpty())
            server.AddMedia(course.lid, course.cid, CacheFile::FileName(id, true), low);
        item.insert(QStringLiteral("time"), DurationMs(normal, error));
        // Index 0 stands for the normal file and index 1 for the low one, here and in cdn. The cdn
        // numbers are bit masks of host pairs: 3 = 1 + 2 means pairs 0 and 1, 2 means pair 1
        // alone, 0 means none. Audio has no low file and so gets size {bytes, 0} and cdn {3, 0}.
        item.insert(QStringLiteral("size"), QJsonArray{payload.size(), low.size()});
        // Host pairs 0 and 1 carry the normal file, pair 1 the low one.
        item.insert(QStringLiteral("cdn"), QJsonArray{3, low.isEmpty() ? 0 : 2});
        return item;
    };

    QJsonObject intro =
        media({"6561a0c0de5f1e2b3c4d5e10", "intro", false},
              Item("6561a0c0de5f1e2b3c4d5e10", "vid", QStringLiteral("معرفی دوره · Introduction"),
                   QStringLiteral("<b>Welcome.</b> A short video with a running clock. "
                                  "ویدئوی کوتاه با ساعت.")));
    QJsonObject bars =
        media({"6561a0c0de5f1e2b3c4d5e12", "bars", false},
              Item("6561a0c0de5f1e2b3c4d5e12", "vid", QStringLiteral("نوارهای رنگی · Colour bars"),
                   QStringLiteral("A video with three chapters; hover the seek bar.")));
    // Chapter starts are in seconds, unlike the item's own time in milliseconds: 12 is a third of
    // the way into this 36-second clip.
    bars.insert(QStringLiteral("items"),
                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("شروع · Start")},
                                       {QStringLiteral("time"), 0}},
                           QJsonObject{{QStringLiteral("name"), QStringLiteral("صدا · The tone")},
                                       {QStringLiteral("time"), 12}},
                           QJsonObject{{QStringLiteral("name"), QStringLiteral("پایان · The end")},
                                       {QStringLiteral("time"), 26}}});
    QJsonObject lecture =
        media({"6561a0c0de5f1e2b3c4d5e13", "", true},
              Item("6561a0c0de5f1e2b3c4d5e13", "aud", QStringLiteral("درس صوتی · Audio lecture"),
                   QStringLiteral("An audio item shows its own picture while it plays.")));
    lecture.insert(QStringLiteral("img"), QStringLiteral("lecture.png"));
    lecture.insert(
        QStringLiteral("items"),
        QJsonArray{
            QJsonObject{{QStringLiteral("name"), QStringLiteral("Part one")}, {QStringLiteral("time"), 0}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("Part two")}, {QStringLiteral("time"), 20}}});
    QJsonObject lesson =
        media({"6561a0c0de5f1e2b3c4d5e21", "lesson", false},
              Item("6561a0c0de5f1e2b3c4d5e21", "vid", QStringLiteral("درس دوم · Second lesson"),
                   QStringLiteral("Locked until the prerequisite exam is passed.")));
    // A failed DurationMs has put -1 into an item by now. This one test covers the four media
    // calls above, before the course is added.
    if (!error->isEmpty())
        return false;

    // The second question leaves the sum to question.png, whose caption is "2 + 3 = ?", so its
    // options and that picture have to change together.
    const QJsonArray prereqQuestions{
        Question("6561a0c0de5f1e2b3c4d5e31", QStringLiteral("What does a cache file start with?"),
                 {QStringLiteral("A header made by the server"), QStringLiteral("The media's last frame"),
                  QStringLiteral("A password"), QStringLiteral("Nothing")}),
        Question("6561a0c0de5f1e2b3c4d5e32", QStringLiteral("چند؟ (the picture asks)"),
                 {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("23")},
                 QStringLiteral("question.png")),
        Question("6561a0c0de5f1e2b3c4d5e33", QStringLiteral("پایتخت ایران کدام است؟"),
                 {QStringLiteral("تهران"), QStringLiteral("شیراز"), QStringLiteral("تبریز")}),
    };
    const QJsonArray onlineQuestions{
        Question("6561a0c0de5f1e2b3c4d5e41", QStringLiteral("The server approves each start of this exam."),
                 {QStringLiteral("True"), QStringLiteral("False")}),
        Question("6561a0c0de5f1e2b3c4d5e42", QStringLiteral("Every attempt of an online exam is reported."),
                 {QStringLiteral("True"), QStringLiteral("False")}),
    };
    // The first two questions state the timed exam's own numbers, two minutes and a wait of five;
    // change them together with the Exam call below.
    const QJsonArray timedQuestions{
        Question("6561a0c0de5f1e2b3c4d5e51", QStringLiteral("How long is this exam?"),
                 {QStringLiteral("Two minutes"), QStringLiteral("One hour"), QStringLiteral("No limit")}),
        Question("6561a0c0de5f1e2b3c4d5e52", QStringLiteral("After failing it you wait…"),
                 {QStringLiteral("Five minutes"), QStringLiteral("Nothing"), QStringLiteral("A day")}),
        Question("6561a0c0de5f1e2b3c4d5e53", QStringLiteral("۲ × ۳ = ?"),
                 {QStringLiteral("۶"), QStringLiteral("۵"), QStringLiteral("۸"), QStringLiteral("۹")}),
    };

    // The list is flat and its order is the structure: no nesting ties an item to its part, so
    // moving an entry across a "seg" moves it to another part. The prerequisite exam stands ahead
    // of the lesson it locks.
    course.data = QJsonArray{
        // Before the first segment.
        Text(
            "6561a0c0de5f1e2b3c4d5e0a", "txt", QStringLiteral("خوش آمدید · Welcome"),
            QStringLiteral("Read this first."), 2,
            QStringLiteral("<h2>Welcome · خوش آمدید</h2><p><img src='/img/welcome.png' width='480'></p>"
                           "<p>This demo course shows segments, videos with chapters, an audio lecture, text "
                           "pages and three kinds of exam.</p><p dir='rtl'>این دوره نمایشی همه امکانات را "
                           "نشان می‌دهد.</p>"),
            {QStringLiteral("welcome.png")}),
        intro,
        Item("6561a0c0de5f1e2b3c4d5e11", "seg", QStringLiteral("بخش ۱: مقدمات · Part 1: Basics"),
             QStringLiteral("Video, audio and the prerequisite exam.")),
        bars,
        lecture,
        Exam("6561a0c0de5f1e2b3c4d5e30", QStringLiteral("آزمون پیش‌نیاز · Prerequisite exam"),
             QStringLiteral("Pass it to open Part 2."), 60, 0, 0, 1, 0, prereqQuestions),
        Item("6561a0c0de5f1e2b3c4d5e20", "seg", QStringLiteral("بخش ۲: ادامه · Part 2: Further"),
             QStringLiteral("Opens after the prerequisite exam.")),
        lesson,
        Text("6561a0c0de5f1e2b3c4d5e22", "txt", QStringLiteral("نوشته با تصویر · A page with pictures"),
             QStringLiteral("Text with two pictures."), 5,
             QStringLiteral(
                 "<h3>How the player keeps media</h3><p><img src='/img/diagram.png' width='400'></p>"
                 "<p>Every media file is kept in a cache file that plays without the network once it "
                 "is complete.</p><p><img src='/img/chart.png' width='400'></p>"),
             {QStringLiteral("diagram.png"), QStringLiteral("chart.png")}),
        Exam("6561a0c0de5f1e2b3c4d5e40", QStringLiteral("آزمون آنلاین · Online exam"),
             QStringLiteral("The course server approves each start."), 50, 0, 0, 0, 1, onlineQuestions),
        Item("6561a0c0de5f1e2b3c4d5e50", "seg", QStringLiteral("بخش ۳: پایانی · Part 3: Final"),
             QStringLiteral("A timed exam and a reading list.")),
        Exam("6561a0c0de5f1e2b3c4d5e55", QStringLiteral("آزمون زمان‌دار · Timed exam"),
             QStringLiteral("Two minutes; a failed attempt waits five minutes."), 70, 2, 5, 0, 1,
             timedQuestions),
        Text("6561a0c0de5f1e2b3c4d5e5a", "dls", QStringLiteral("منابع · Reading list"),
             QStringLiteral("The second kind of text item."), 1,
             QStringLiteral(
                 "<ul><li>Course notes</li><li>Exercises</li><li dir='rtl'>تمرین‌ها</li></ul>"),
             {}),
    };
    // The stamp follows the content, so a changed demo reaches programs that hold an older one.
    const QByteArray digest =
        QCryptographicHash::hash(QJsonDocument(course.data).toJson(QJsonDocument::Compact) +
                                     QJsonDocument(course.info).toJson(QJsonDocument::Compact),
                                 QCryptographicHash::Sha1);
    // The first eight bytes are read as big-endian, so the stamp is the same on every machine, and
    // the shift leaves 52 bits: 0x0123456789abcdef becomes 0x0123456789abc. The result is never
    // negative and fits a double exactly, as JSON numbers in Qt may need. It does not grow with
    // time: a changed course can get a smaller stamp. Picture contents are not part of the hash.
    course.sync = static_cast<qint64>(qFromBigEndian<quint64>(digest.constData()) >> 12);
    server.AddCourse(course);
    // Each picture goes in under its table name, the one used by the "img" and "imgs" fields and
    // by the HTML.
    for (const Picture& p : Pictures)
        server.SetPicture(QLatin1String(p.name), Read(QDir(mediaDir).filePath(QLatin1String(p.name))));
    return true;
}

} // namespace DemoCourse
