/*
 * Builds a complete course document in memory and gives it to a DevServer along with the media
 * bytes and pictures it refers to. Install fetches the media first, so a failure there leaves the
 * server and the caller's struct untouched. Item and Media produce the JSON elements, and the
 * sizes stated there come from the same byte arrays that are served later. The struct keeps ids as
 * raw bytes, the JSON carries them as hex, and media are registered under the name File derives
 * from the raw id. Requested looks for that same name in the server's request log.
 */
#include "E2eCourse.h"

#include "Pictures.h"
#include "TestMedia.h"
#include "player/CacheFile.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace {

// Two lower-case digits a byte: the bytes 0a ff become "0aff".
QString Hex(const QByteArray& id)
{
    return QString::fromLatin1(id.toHex());
}

// The letters are an eighth of the picture's height, so they scale with it: 90 px on a 720 px
// cover, 50 px on the 400 px high banner.
QByteArray Picture(const QColor& colour, const QSize& size, const QString& text)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    {
        // The painter has its own block so that it is finished with the image before the PNG is
        // encoded from it.
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(size.height() / 8);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return Pictures::Png(image);
}

// Holds the fields that lessons, pages, exams and segment heads have in common; callers insert
// what is special to a type into the returned object.
QJsonObject Item(const QByteArray& id, const char* type, const QString& name, const QString& desc)
{
    return QJsonObject{{QStringLiteral("_id"), Hex(id)},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("desc"), desc},
                       {QStringLiteral("stat"), 1}};
}

// The length goes in as milliseconds (120 s becomes 120000). "size" and "cdn" are pairs with the
// full file first and the low variant second; a lowSize of 0 means there is no low variant and
// also sets the second "cdn" entry to 0.
QJsonObject Media(const QByteArray& id, const char* type, const QString& name, const QString& desc,
                  int seconds, qint64 size, qint64 lowSize)
{
    QJsonObject item = Item(id, type, name, desc);
    item.insert(QStringLiteral("time"), seconds * 1000);
    item.insert(QStringLiteral("size"), QJsonArray{size, lowSize});
    item.insert(QStringLiteral("cdn"), QJsonArray{1, lowSize > 0 ? 1 : 0});
    return item;
}

} // namespace

// Uses the player's own naming function instead of repeating its rule, so the names registered in
// Install follow any change made there.
QString E2eCourse::File(const QByteArray& id, bool low)
{
    return CacheFile::FileName(id, low);
}

// Compares whole names, so the full file and the low variant of one item count separately: a
// request for the low one does not make this true for the full one.
bool E2eCourse::Requested(DevServer& server, const QString& file)
{
    for (const DevServer::MediaRequest& r : server.MediaRequests())
        if (r.fileName == file)
            return true;
    return false;
}

bool E2eCourse::Install(DevServer& server, E2eCourse* out, QString* error)
{
    const QByteArray longVideo = TestMedia::Bytes(TestMedia::Long);
    const QByteArray movie = TestMedia::Bytes(TestMedia::Movie);
    const QByteArray sound = TestMedia::Bytes(TestMedia::AudioOnly);
    // All three media are needed, and this is the only failure Install reports; nothing has been
    // given to the server yet.
    if (longVideo.isEmpty() || movie.isEmpty() || sound.isEmpty()) {
        *error = TestMedia::Error();
        return false;
    }

    E2eCourse e;
    // An alias into e, so what is filled in through c is part of the struct copied to the caller
    // at the end.
    DevServer::Course& c = e.course;
    c.lid = DevServer::RandomId();
    c.cid = DevServer::RandomId();
    c.access = DevServer::RandomAccess();
    // Eight hex digits are the first four bytes of the course id: an id starting 0a 1b 2c 3d gives
    // "E2E-0A1B2C3D".
    c.code = QStringLiteral("E2E-") + Hex(c.cid).left(8).toUpper();
    c.sync = 5000;
    c.info = QJsonObject{{QStringLiteral("_id"), Hex(c.cid)},
                         {QStringLiteral("name"), QStringLiteral("Learning with Varnio · آموزش با وارنیو")},
                         {QStringLiteral("img"), QStringLiteral("cover.png")},
                         {QStringLiteral("desc"), QStringLiteral("Videos, a lecture, a page and an exam")}};
    // Looping over pointers writes the ids into the struct's own fields. This has to come before
    // the elements below, which copy the ids as text.
    for (QByteArray* id : {&e.video, &e.welcome, &e.audio, &e.exam, &e.locked, &e.night1, &e.night2})
        *id = DevServer::RandomId();

    // The short movie doubles as the low variant, so the low file runs 12 s although the item
    // states 120 s.
    QJsonObject video = Media(e.video, "vid", QStringLiteral("Lecture video · ویدئوی درس"),
                              QStringLiteral("Two chapters; plays while it streams in."), 120,
                              longVideo.size(), movie.size());
    // Chapter times are in seconds, unlike the item's own length in milliseconds: 60 here is
    // halfway through 120000.
    video.insert(QStringLiteral("items"),
                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Start")},
                                        {QStringLiteral("time"), 0}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Second half")},
                                        {QStringLiteral("time"), 60}}});
    QJsonObject welcome =
        Item(e.welcome, "txt", QStringLiteral("Welcome · خوش آمدید"), QStringLiteral("Read this first."));
    welcome.insert(QStringLiteral("time"), 2);
    welcome.insert(QStringLiteral("text"),
                   QStringLiteral("<h2>Welcome</h2><p><img src='/img/welcome.png' width='480'></p>"
                                  "<p>This course has a video with chapters, an audio lecture, this page and "
                                  "a prerequisite exam that opens the second part.</p>"
                                  "<p dir='rtl'>این دوره یک ویدئو، یک درس صوتی و یک آزمون دارد.</p>"));
    // The same name stands in the page's markup and in the SetPicture call below; change the three
    // together.
    welcome.insert(QStringLiteral("imgs"), QJsonArray{QStringLiteral("welcome.png")});
    QJsonObject audio = Media(e.audio, "aud", QStringLiteral("Audio lecture · درس صوتی"),
                              QStringLiteral("Shows its own picture."), 12, sound.size(), 0);
    audio.insert(QStringLiteral("img"), QStringLiteral("lecture.png"));

    QJsonObject exam =
        Item(e.exam, "exm", QStringLiteral("Prerequisite exam · آزمون پیش‌نیاز"),
             QStringLiteral("Pass it to open Unit 2."));
    exam.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), 50},
                                                    {QStringLiteral("time"), 0},
                                                    {QStringLiteral("wait"), 0},
                                                    {QStringLiteral("preq"), 1},
                                                    {QStringLiteral("online"), 0}});
    // The right answer comes first in both questions, so a test can pass by choosing option 0
    // without knowing the question ids, which are not kept in the struct.
    QJsonArray questions;
    for (const QString& q : {QStringLiteral("What does a cache file start with?"),
                             QStringLiteral("Where do media files play from once complete?")}) {
        questions.append(
            QJsonObject{{QStringLiteral("_id"), Hex(DevServer::RandomId())},
                        {QStringLiteral("desc"), q},
                        {QStringLiteral("opts"),
                         QJsonArray{QStringLiteral("The right answer"), QStringLiteral("A wrong one"),
                                    QStringLiteral("Another wrong one")}}});
    }
    exam.insert(QStringLiteral("items"), questions);

    // The list is flat and its order makes the structure: a "seg" element opens a unit and what
    // follows belongs to it. The video and the page therefore stand before Unit 1, and the last
    // three items fall into Unit 2, behind the exam.
    c.data = QJsonArray{
        video,
        welcome,
        Item(DevServer::RandomId(), "seg", QStringLiteral("Unit 1: Basics · بخش ۱"),
             QStringLiteral("A lecture and the exam.")),
        audio,
        exam,
        Item(DevServer::RandomId(), "seg", QStringLiteral("Unit 2: Further · بخش ۲"),
             QStringLiteral("Opens after the exam.")),
        Media(e.locked, "vid", QStringLiteral("Locked lesson"), QStringLiteral("After the exam."), 12,
              movie.size(), 0),
        Media(e.night1, "vid", QStringLiteral("Night video"), QStringLiteral("For the download list."), 12,
              movie.size(), 0),
        Media(e.night2, "aud", QStringLiteral("Night lecture"), QStringLiteral("For the download list."), 12,
              sound.size(), 0),
    };
    server.AddCourse(c);
    // Only the long video is registered under two names; the other media have a full file alone,
    // matching the lowSize of 0 in their elements.
    server.AddMedia(c.lid, c.cid, File(e.video), longVideo);
    server.AddMedia(c.lid, c.cid, File(e.video, true), movie);
    server.AddMedia(c.lid, c.cid, File(e.audio), sound);
    server.AddMedia(c.lid, c.cid, File(e.locked), movie);
    server.AddMedia(c.lid, c.cid, File(e.night1), movie);
    server.AddMedia(c.lid, c.cid, File(e.night2), sound);
    // The names must equal those the document uses for the course, the page and the audio lecture.
    server.SetPicture(QStringLiteral("cover.png"),
                      Picture(QColor(0x0c, 0x2c, 0x96), QSize(720, 720), QStringLiteral("Varnio")));
    server.SetPicture(QStringLiteral("welcome.png"),
                      Picture(QColor(0x00, 0x69, 0x5c), QSize(960, 400), QStringLiteral("Welcome")));
    server.SetPicture(QStringLiteral("lecture.png"),
                      Picture(QColor(0x4a, 0x14, 0x8c), QSize(720, 720), QStringLiteral("Lecture")));
    *out = e;
    return true;
}
