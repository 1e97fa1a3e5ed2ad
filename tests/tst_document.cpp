/*
 * Checks the parsing of course JSON into typed values, list rows, durations, image names and media
 * items. Each test builds its JSON in memory and compares what the Doc functions or
 * MediaItem::FromJson return, so no test depends on state left by another. Qt Test pairs a slot
 * with the one of the same name ending in _data and runs it once per row, so the two names must
 * change together. Most of the expected values pin down what happens to input of the wrong type,
 * range or length: it becomes 0, empty or a capped value.
 */
#include "support/TestMain.h"

#include "course/Document.h"
#include "course/MediaItem.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// JSON that fails to parse, or whose root is no array, gives an empty array here and no error. A
// typo in a test's literal therefore shows up as a wrong row count further on.
QJsonArray Parse(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

QJsonObject ParseObject(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// 24 hex digits, which decode to 12 bytes.
const char* const kId = "0123456789abcdef01234567";

} // namespace

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << "7" << 7;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("max") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // have a wider type than the int column accepts.
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
        // One past the largest int gives 0; it is neither clamped to 2147483647 nor wrapped to a
        // negative number.
        QTest::newRow("above range") << "2147483648" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        // JSON has a single number type, so 3.0 counts as the integer 3, while 1.5 above is
        // refused and not rounded.
        QTest::newRow("integral double") << "3.0" << 3;
        QTest::newRow("true") << "true" << 0;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("string") << "\"5\"" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("array") << "[1]" << 0;
    }
    void integers()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        // The value is spliced in as raw JSON, so the row holding "5" in quotes becomes {"k":"5"}
        // and tests a string, not a number.
        const QJsonObject o = QJsonDocument::fromJson(("{\"k\":" + value + "}").toUtf8()).object();
        QCOMPARE(Doc::Int(o, "k"), expected);
        QCOMPARE(Doc::Int(o, "missing"), 0);
    }

    void otherTypes()
    {
        // The valid id is in upper case, "bad" has the right length but ends in a z, and "short"
        // has only 4 of the 24 digits.
        const QJsonObject o =
            ParseObject(R"({"s":"x","n":1,"a":[1],"o":{"k":1},"id":"0123456789ABCDEF01234567",
                                              "bad":"0123456789abcdef0123456z","short":"abcd"})");
        QCOMPARE(Doc::Str(o, "s"), QString("x"));
        QCOMPARE(Doc::Str(o, "n"), QString());
        QCOMPARE(Doc::Arr(o, "a").size(), 1);
        // A value of the wrong type reads like an absent one: an object asked for as an array is
        // empty, and the reverse holds below.
        QVERIFY(Doc::Arr(o, "o").isEmpty());
        QCOMPARE(Doc::Obj(o, "o").size(), 1);
        QVERIFY(Doc::Obj(o, "a").isEmpty());
        // Ids are compared as decoded bytes, so the upper-case digits equal the lower-case ones.
        QCOMPARE(Doc::Id(o, "id"), QByteArray::fromHex("0123456789abcdef01234567"));
        QVERIFY(Doc::Id(o, "bad").isEmpty());
        QVERIFY(Doc::Id(o, "short").isEmpty());
        // Without a key, Id looks under a default name other than "id"; otherwise it would find
        // the valid id in this object.
        QVERIFY(Doc::Id(o).isEmpty());
    }

    void listing()
    {
        // Two loose items, a segment, a hidden seg, skipped media, an unknown type, exams.
        const QJsonArray data = Parse(R"([
            {"type":"vid","stat":1,"cdn":[1,0]},
            {"type":"txt","stat":1},
            {"type":"seg","stat":1,"name":"S1"},
            {"type":"aud","stat":1,"cdn":[]},
            {"type":"vid","stat":true,"cdn":[1,0]},
            {"type":"vid","cdn":[1,0]},
            {"type":"quiz","stat":1},
            {"type":"dls","stat":1},
            {"type":"seg","stat":0,"name":"hidden"},
            {"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa","exam":{"preq":1}},
            {"type":"exm","stat":1,"_id":"bbbbbbbbbbbbbbbbbbbbbbbb","exam":{"preq":1}},
            {"type":"exm","stat":1,"_id":"cccccccccccccccccccccccc","exam":{"preq":0}},
            {"type":"Vid","stat":1,"cdn":[]}
        ])");
        // The second id is the one at index 10 in capitals, which shows that the passed exams are
        // matched as exact text.
        const QJsonObject learner =
            ParseObject(R"({"exams":["aaaaaaaaaaaaaaaaaaaaaaaa","BBBBBBBBBBBBBBBBBBBBBBBB"]})");
        const QVector<Doc::Entry> e = Doc::List(data, learner);
        // The index is the position in the JSON array, while preq is a row of the result. The exam
        // at index 10 has preq 4 because row 4 is the exam at index 9, and it keeps that lock
        // although that exam is passed. Segments have number 0 and take none from the count. The
        // three skipped media at indexes 3 to 5 take none either, so "quiz" gets 3 and "dls" gets
        // 4.
        struct Want {
            int index;
            Doc::Kind kind;
            int number, segment, preq;
            bool passed;
        };
        const QVector<Want> want = {
            {0, Doc::Kind::Media, 1, -1, -1, false},
            {1, Doc::Kind::Text, 2, -1, -1, false},
            {2, Doc::Kind::Segment, 0, -1, -1, false},
            // the unknown "quiz" used up number 3
            {7, Doc::Kind::Text, 4, 2, -1, false},
            // the hidden seg is skipped: the exams stay in S1
            {9, Doc::Kind::Exam, 5, 2, -1, true},
            {10, Doc::Kind::Exam, 6, 2, 4, false}, // upper-case id in the record does not count
            {11, Doc::Kind::Exam, 7, 2, 5, false},
            // "Vid" is no media type, so its empty cdn does not hide it; it is unknown: number 8, no row
        };
        // A failed QCOMPARE returns from the test, so the loop below cannot index past the end of
        // a shorter result.
        QCOMPARE(e.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            QCOMPARE(e[i].index, want[i].index);
            QVERIFY(e[i].kind == want[i].kind);
            QCOMPARE(e[i].number, want[i].number);
            QCOMPARE(e[i].segment, want[i].segment);
            QCOMPARE(e[i].preq, want[i].preq);
            QCOMPARE(e[i].passed, want[i].passed);
        }
    }

    // A required exam locks what follows it across a segment boundary. Both videos point to row 0,
    // the exam, since a video does not become the next lock. The exam is number 1 and the segment
    // takes none, so the videos are 2 and 3.
    void preqLocksLaterSegments()
    {
        const QJsonArray data = Parse(R"([
            {"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa","exam":{"preq":1}},
            {"type":"seg","stat":1},
            {"type":"vid","stat":1,"cdn":[1]},
            {"type":"vid","stat":1,"cdn":[1]}
        ])");
        // An empty learner record means that no exam is passed.
        const QVector<Doc::Entry> e = Doc::List(data, {});
        QCOMPARE(e.size(), 4);
        QCOMPARE(e[2].preq, 0);
        QCOMPARE(e[3].preq, 0);
        QCOMPARE(e[3].number, 3);
        QVERIFY(!e[0].passed);
    }

    void seconds_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("seconds");
        // Media times are in milliseconds and are cut, not rounded: 65999 / 1000 gives 65.
        QTest::newRow("media ms truncated") << R"({"type":"vid","time":65999})" << 65;
        QTest::newRow("audio") << R"({"type":"aud","time":1000})" << 1;
        QTest::newRow("text minutes") << R"({"type":"txt","time":5})" << 300;
        QTest::newRow("dls minutes") << R"({"type":"dls","time":2})" << 120;
        // An exam takes its minutes from the inner "exam" object: 10 * 60 = 600. The outer 9 would
        // have given 540.
        QTest::newRow("exam rules") << R"({"type":"exm","time":9,"exam":{"time":10}})" << 600;
        QTest::newRow("missing") << R"({"type":"vid"})" << 0;
        // 100000000 * 60 is 6000000000, more than an int holds, so the result has to be capped and
        // must not wrap.
        QTest::newRow("text minutes past 32 bits") << R"({"type":"txt","time":100000000})" << Doc::MaxSeconds;
        QTest::newRow("exam minutes at INT_MAX")
            << R"({"type":"exm","exam":{"time":2147483647}})" << Doc::MaxSeconds;
        QTest::newRow("negative text time") << R"({"type":"txt","time":-5})" << 0;
        QTest::newRow("negative media time") << R"({"type":"vid","time":-5000})" << 0;
    }
    void seconds()
    {
        QFETCH(QString, element);
        QFETCH(int, seconds);
        QCOMPARE(Doc::Seconds(QJsonDocument::fromJson(element.toUtf8()).object()), seconds);
    }

    void replaceImg_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("replaced"); // DATA: the data folder's absolute path
        QTest::newRow("picture") << R"(<img src="/img/a.png">)"
                                 << R"(<img src="DATA/a.png">)";
        QTest::newRow("single quotes, capitals, attributes") << R"(<IMG alt='x' SRC = '/img/b.png' width=3>)"
                                                             << R"(<IMG alt='x' SRC = 'DATA/b.png' width=3>)";
        QTest::newRow("unquoted") << R"(<img src=/img/c.png>)"
                                  << R"(<img src=DATA/c.png>)";
        QTest::newRow("two pictures") << R"(<img src="/img/a.png"><p>and</p><img src="/img/b.png">)"
                                      << R"(<img src="DATA/a.png"><p>and</p><img src="DATA/b.png">)";
        // "/imgs" begins with "/img", so the slash after the folder name has to be part of the
        // match.
        QTest::newRow("other folder") << R"(<img src="/imgs/a.png">)"
                                      << R"(<img src="/imgs/a.png">)";
        QTest::newRow("folder further in") << R"(<img src="/x/img/a.png">)"
                                           << R"(<img src="/x/img/a.png">)";
        // "data-src" ends in "src", so the attribute name must match as a whole.
        QTest::newRow("other attribute") << R"(<img data-src="/img/a.png" src="b.png">)"
                                         << R"(<img data-src="/img/a.png" src="b.png">)";
        QTest::newRow("link") << R"(<a href="/img/a.png">/img/a.png</a>)"
                              << R"(<a href="/img/a.png">/img/a.png</a>)";
        QTest::newRow("text") << "see /img and /imgs"
                              << "see /img and /imgs";
    }
    void replaceImg()
    {
        QFETCH(QString, body);
        QFETCH(QString, replaced);
        const QDir data(QStringLiteral("/tmp/course/data"));
        // The expected text takes its path from the same QDir, so it matches whatever form
        // absolutePath() gives. The folder need not exist, as only its path is used.
        QCOMPARE(Doc::ReplaceImg(body, data), replaced.replace(QStringLiteral("DATA"), data.absolutePath()));
    }

    void images()
    {
        const QJsonArray data = Parse(R"([
            {"type":"aud","img":"cover.png","items":[{"name":"chapter"}]},
            {"type":"txt","imgs":["a.png","b.png",3,""]},
            {"type":"exm","items":[{"desc":"q","img":"q.png"},{"img":""},{"img":"a.png"}]},
            {"type":"txt","imgs":["../../outside.dll","/etc/x","c:evil","sub/ok.png"]},
            {"type":"vid","img":7}
        ])");
        // Names come in the order first met and once each: the exam's second "a.png" adds nothing.
        // Numbers and empty strings are passed over, and so is a name with a folder or drive in
        // it, even the harmless-looking "sub/ok.png".
        QCOMPARE(Doc::Images(data), QStringList({"cover.png", "a.png", "b.png", "q.png"}));
    }

    void textBounded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
        QTest::newRow("short") << QStringLiteral("Algebra") << Doc::MaxField << QStringLiteral("Algebra");
        QTest::newRow("24 MiB name") << QString(24 * 1024 * 1024, QLatin1Char('n')) << Doc::MaxField
                                     << QString(Doc::MaxField, QLatin1Char('n'));
        QTest::newRow("exactly the limit") << QString(Doc::MaxField, QLatin1Char('x')) << Doc::MaxField
                                           << QString(Doc::MaxField, QLatin1Char('x'));
        QTest::newRow("text body") << QString(3 * Doc::MaxBody, QLatin1Char('t')) << Doc::MaxBody
                                   << QString(Doc::MaxBody, QLatin1Char('t'));
        // The value is MaxField + 3 units long. A plain cut at MaxField would keep the first half
        // of a surrogate pair, so the result is one unit shorter than the limit.
        QTest::newRow("no half character") << QString(Doc::MaxField - 1, QLatin1Char('a')) + pair + pair
                                           << Doc::MaxField << QString(Doc::MaxField - 1, QLatin1Char('a'));
    }
    void textBounded()
    {
        QFETCH(QString, value);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        const QJsonObject o{{QStringLiteral("k"), value}};
        QCOMPARE(Doc::Str(o, QStringLiteral("k"), limit), expected);
        // What is stored of an object is cut the same way at any depth, all else kept as it was.
        const auto shaped = [](const QString& text) {
            // The text sits at the top level, in an array and in a nested object, beside a number,
            // a bool and a null that must come through unchanged.
            return QJsonObject{{QStringLiteral("k"), text},
                               {QStringLiteral("n"), 5},
                               {QStringLiteral("list"), QJsonArray{text, true, QJsonValue()}},
                               {QStringLiteral("o"), QJsonObject{{QStringLiteral("k"), text}}}};
        };
        QCOMPARE(Doc::Bounded(shaped(value), limit), shaped(expected));
    }

    void mediaItem()
    {
        const QJsonObject o =
            ParseObject(R"({"_id":"0123456789abcdef01234567","type":"aud","name":"N","img":"p.png",
            "size":[1000,500],"cdn":[5,2],"time":65999,"items":[{"name":"c1","time":10},{"name":"c2","time":true}]})");
        const MediaItem m = MediaItem::FromJson(o);
        QCOMPARE(m.id, QByteArray::fromHex(kId));
        QVERIFY(m.audio);
        QCOMPARE(m.size[0], 1000);
        QCOMPARE(m.size[1], 500);
        QCOMPARE(m.cdn[0], 5);
        QCOMPARE(m.cdn[1], 2);
        QCOMPARE(m.duration, 65);
        QCOMPARE(m.chapters.size(), 2);
        // The second chapter's time is true, not a number, so it starts at 0 and the chapter is
        // still kept.
        QCOMPARE(m.chapters[1].start, 0);
        // A size array with one element leaves the second size at 0.
        const MediaItem short_ = MediaItem::FromJson(ParseObject(R"({"size":[7]})"));
        QCOMPARE(short_.size[1], 0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
VARNIO_TEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
