// The decoder's open, play loop, seeking, end of stream and failures, on local cache files.
// ctest: timeout=600
#include "support/EngineProbe.h"
#include "support/Holds.h"
#include "support/ShapeMedia.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"
#include "support/Wine.h"

#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Downloader.h"
#include "player/Graphs.h"
#include "player/Player.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace {

// The tests use one id for the cached file's name, the played item and the row in metas, so a file
// or position written by a helper belongs to the item that is played next.
const QByteArray kId = QByteArray::fromHex("5f0c1a2b3c4d5e6f70819203");

// This makes a play request without writing a file. The size counts the media alone, as the
// payload of the wrapped cache file. failures passes an empty payload and then sets the size
// itself.
MediaItem Item(const QByteArray& payload, const QByteArray& id = kId)
{
    MediaItem item;
    item.id = id;
    item.size[0] = payload.size();
    item.cdn[0] = 1;
    return item;
}

// The number becomes a pointer with no widget behind it. It may be passed on and compared, as
// probe.tags is, but following it would crash.
WMedia* Tag(quintptr n)
{
    return reinterpret_cast<WMedia*>(n);
}

// The time base of a file's video stream, read with the demuxer itself; 0 when it has none.
double VideoTimeBase(const QString& path)
{
    // With a null context avformat_open_input allocates one, and frees it again when it fails, so
    // the early return has nothing to close.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return 0;
    double timeBase = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        // A file without a video stream gives a negative error code here, which must not be used
        // as an index into streams. timeBase then stays 0, and the caller checks for that.
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0)
            timeBase = av_q2d(format->streams[video]->time_base);
    }
    // Once the open has succeeded, this runs on every path, also when no stream information was
    // found.
    avformat_close_input(&format);
    return timeBase;
}

// One thread waits at the gate until another opens it.
class Gate {
public:
    // The waiting thread announces itself first and then sleeps. The wait releases the mutex, so
    // Open can take it, and the condition is tested before sleeping, so an Open that came first is
    // not lost.
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Returns true at once if the other thread has already arrived, and false when the time runs
    // out. The limit turns a hook that is never called into a failed check instead of a hang.
    bool WaitArrived(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return arrived_; });
    }
    // The flag is never cleared, so one Gate serves one meeting: later calls of Arrive pass
    // straight through.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    // Guards both flags. The two waits share one condition variable, which is why the changes are
    // announced with notify_all: each waiter tests its own flag and sleeps on if it was not meant.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

} // namespace

class TestDecoder : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTemporaryDir folder_;

    // The name comes from the same function the player's cache uses, so failures can plant a
    // damaged file where the decoder will look, and init can remove it.
    QString CachePath(const QByteArray& id = kId) const
    {
        return folder_.filePath(CacheFile::FileName(id, false));
    }

    // A fresh cache file holding the whole media (or its first part).
    MediaItem Cache(TestMedia::Kind kind, double part = 1.0, int version = 3)
    {
        return TestMedia::CachedItem(folder_.path(), kind, kId, part, version);
    }

    // Whole seconds that every stream of a (partial) media file holds, by ffprobe.
    static int SecondsHeld(const QByteArray& media)
    {
        // The result is the last packet time of the stream that ends first, in whole seconds:
        // sound up to 40.9 and pictures up to 38.6 give 38. A stream that is absent, such as video
        // in an MP3, is left out. If neither stream has packets, or ffprobe does not finish, the
        // result is -1.
        QTemporaryDir dir;
        QFile file(dir.filePath("part"));
        if (!file.open(QIODevice::WriteOnly) || file.write(media) != media.size())
            return -1;
        // Closing writes out what QFile still buffers, so that ffprobe reads the whole part.
        file.close();
        int held = -1;
        for (const char* stream : {"a:0", "v:0"}) {
            QProcess probe;
            probe.start("ffprobe", {"-v", "quiet", "-select_streams", stream, "-show_entries",
                                    "packet=pts_time", "-of", "csv=p=0", file.fileName()});
            if (!probe.waitForFinished(60000))
                return -1;
            // Packets are listed in decoding order, and with B-frames the last one listed need not
            // be the latest shown, so the largest time is kept. Lines that are not numbers, such
            // as the empty one at the end, are passed over.
            double last = -1;
            for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
                bool ok = false;
                const double t = line.trimmed().toDouble(&ok);
                if (ok)
                    last = std::max(last, t);
            }
            // Still negative means that this stream listed no packets, and it must not pull the
            // result down.
            if (last >= 0)
                held = held < 0 ? int(last) : std::min(held, int(last));
        }
        return held;
    }

    // The row is written before PlayItem, so it is there when the item opens. A failed QVERIFY in
    // here leaves only this helper: the test is marked as failed but runs on.
    void SavePosition(int seconds)
    {
        QSqlQuery query;
        query.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
        query.addBindValue(kId);
        query.addBindValue(seconds);
        QVERIFY(query.exec());
    }

private slots:
    void initTestCase()
    {
        // A skip or a failure in initTestCase keeps every test of the class from running, so a
        // machine without the sound server reports a skip and not a row of timeouts.
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the sound server of scripts/services.sh");
        QVERIFY(storage_.OpenDatabase());
        // Having these media ready first keeps their preparation out of the tests' own time
        // limits, and a medium that cannot be made is reported here with its reason.
        for (TestMedia::Kind kind :
             {TestMedia::Movie, TestMedia::Long, TestMedia::Mp3, TestMedia::MatroskaLong, TestMedia::WebM,
              TestMedia::SparseKeys, TestMedia::OneKey})
            QVERIFY2(!TestMedia::Path(kind).isEmpty(), qPrintable(TestMedia::Error()));
    }

    // Qt Test calls this before each data row as well as before each plain test. The setting is
    // switched on again because positionIgnoredWithoutPcont turns it off, and a position left in
    // metas would move the start of the next item.
    void init()
    {
        Config::Get().pcont = true;
        QSqlQuery("DELETE FROM metas");
        QFile::remove(CachePath());
    }

    void endOfStreamRewindsPaused()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.Rate(4.0);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 60000);
        QVERIFY(probe.errors.isEmpty());
        QCOMPARE(probe.downloading, QList<int>{12});
        const int atEnd = probe.playing.indexOf(-2);
        QVERIFY(probe.playing.mid(0, atEnd).contains(11));
        // Rewound to 0, one picture of the start shown, and paused there. That picture is told by
        // its time, not by the count at the end's report: it may take the place of the end's
        // last picture that the view had not taken yet, and so arrive before the report.
        QTRY_VERIFY_WITH_TIMEOUT(probe.playing.mid(atEnd).contains(0), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!probe.times.isEmpty() && probe.times.last() < 1.0, 10000);
        const int shown = probe.painted;
        QVERIFY(!decoder.Presenter()->playing);
        QVERIFY(Holds([&] { return probe.LastPosition() <= 2 && probe.painted == shown; }, 1500));
        // Playing again goes from the start to the end.
        QVERIFY(decoder.Pause(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 6, 30000);
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        QVERIFY(probe.errors.isEmpty());
    }

    // The rows stand on both sides of two limits. A position counts only when more than 30 of the
    // 120 seconds remain after it: 89 leaves 31 and is used, 90 leaves 30 and starts at 0. It must
    // also lie in the part on disk: 20 does with half the file, 60 does not with three tenths.
    void savedPosition_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<double>("part");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << 50 << 1.0 << 50;
        QTest::newRow("31 s left") << 89 << 1.0 << 89;
        QTest::newRow("30 s left") << 90 << 1.0 << 0;
        QTest::newRow("100 of 120") << 100 << 1.0 << 0;
        QTest::newRow("beyond the duration") << 500 << 1.0 << 0;
        QTest::newRow("beyond the downloaded part") << 60 << 0.3 << 0;
        QTest::newRow("within the downloaded part") << 20 << 0.5 << 20;
    }
    void savedPosition()
    {
        QFETCH(int, saved);
        QFETCH(double, part);
        QFETCH(int, expected);
        const MediaItem item = Cache(TestMedia::Long, part);
        SavePosition(saved);
        Decoder decoder;
        // A partial file may try the network: give it a prefix no host answers.
        decoder.Course(QDir(folder_.path()), QStringLiteral(".invalid/"));
        // The probe is connected before PlayItem, so the first reports cannot be missed.
        EngineProbe probe(decoder);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 0, 60000);
        // playing and seeked are parallel lists, so one index gives a position and whether it came
        // from a seek. A second may pass before this line runs, hence the tolerance of 1. Starting
        // at 0 must not be reported as a seek.
        const int first = probe.playing.indexOf(probe.LastPosition());
        QVERIFY2(qAbs(probe.playing[first] - expected) <= 1,
                 qPrintable(QString::number(probe.playing[first])));
        QCOMPARE(bool(probe.seeked[first]), expected != 0);
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        QVERIFY(probe.errors.isEmpty());
    }

    void positionIgnoredWithoutPcont()
    {
        Config::Get().pcont = false;
        const MediaItem item = Cache(TestMedia::Long);
        // The same position is taken up in the "middle" row of savedPosition, so only the setting
        // can make this item start at 0.
        SavePosition(50);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 0, 60000);
        QCOMPARE(probe.LastPosition(), 0);
    }

    void seekRules()
    {
        const MediaItem item = Cache(TestMedia::Long);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0 && decoder.Opened(), 60000);
        QCOMPARE(decoder.Available(), 120);

        // Beyond the available seconds: nothing happens.
        decoder.Seek(121, 0);
        // The item has 120 seconds, so 121 must be dropped without a trace: no position is flagged
        // as a seek, and playback stays near the start.
        QVERIFY(Holds([&] { return !probe.seeked.contains(true) && probe.LastPosition() < 5; }, 700));

        decoder.Seek(60, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.contains(true), 10000);
        QVERIFY(qAbs(probe.playing[probe.seeked.indexOf(true)] - 60) <= 1);

        probe.Clear();
        // A target below zero is taken as 0. Coming after the seek to 60, a landing at 0 is a real
        // move back, and clearing the probe first keeps the earlier seek from being found instead.
        decoder.Seek(-5, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.contains(true), 10000);
        QCOMPARE(probe.playing[probe.seeked.indexOf(true)], 0);

        // A seek while paused shows one new picture and stays paused.
        QVERIFY(!decoder.Pause(0));
        // A picture on its way when the pause came is in before counting starts.
        QVERIFY(Settles([&] { return probe.painted; }, 300));
        probe.Clear();
        // Flag 1 asks for a key frame at or before the target, so the position may be well below
        // 30 but not past 31.
        decoder.Seek(30, 1);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted == 1, 10000);
        QVERIFY(Holds([&] { return probe.painted == 1; }, 700));
        QVERIFY(probe.LastPosition() <= 31);
        QVERIFY(probe.errors.isEmpty());
    }

    // Seeks and saved positions whose reads reach the end of what is on disk: the item plays
    // on or waits for data, and a stop still ends it at once.
    void seekNearTheEndNeverHangs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("part");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("target"); // -1: the last available second
        // A target of 117 makes the reads run into the true end of the file, while the partial
        // rows make them run into data that has not arrived. Both the targets and the saved
        // position are covered, because each leads to a seek of its own.
        QTest::newRow("last 128 KiB of a complete MP3") << int(TestMedia::Mp3) << 1.0 << 0 << 117;
        QTest::newRow("end of a partial MP3's download") << int(TestMedia::Mp3) << 0.5 << 0 << -1;
        QTest::newRow("past a partial MP3's download") << int(TestMedia::Mp3) << 0.5 << 0 << 100;
        QTest::newRow("saved past a partial MP3's download") << int(TestMedia::Mp3) << 0.3 << 80 << -1;
        QTest::newRow("end of a partial WebM's download") << int(TestMedia::WebM) << 0.5 << 0 << -1;
        QTest::newRow("end of a partial Matroska's download")
            << int(TestMedia::MatroskaLong) << 0.5 << 0 << -1;
    }
    void seekNearTheEndNeverHangs()
    {
        QFETCH(int, kind);
        QFETCH(double, part);
        QFETCH(int, saved);
        QFETCH(int, target);
        const MediaItem item = Cache(TestMedia::Kind(kind), part);
        if (saved > 0)
            SavePosition(saved);
        Decoder decoder;
        // A partial file tries the network: give it a prefix no host answers.
        decoder.Course(QDir(folder_.path()), QStringLiteral(".invalid/"));
        EngineProbe probe(decoder);
        decoder.Rate(4.0);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 0, 60000);
        // Taken before the probe is cleared, since the branch for a refused seek needs it to show
        // that playback moved on.
        const int first = probe.FirstPosition();
        if (saved > 0)
            QCOMPARE(first, 0);
        // Read only after a position has been reported, when the item is open and the available
        // seconds are known.
        const int available = decoder.Available();
        QVERIFY(available >= 0);
        const int goal = target < 0 ? available : target;
        probe.Clear();
        decoder.Seek(goal, 0);
        // The last available second is itself a valid target. With half an MP3 on disk, a target
        // of 100 lies beyond it and takes this branch, while -1 becomes the available second and
        // takes the other.
        if (goal > available) {
            // Nothing to seek to: the item plays on from where it was.
            QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() > first, 60000);
            QVERIFY(!probe.seeked.contains(true));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(probe.Seeked() >= 0, 60000);
            QVERIFY2(qAbs(probe.Seeked() - goal) <= 1, qPrintable(QString::number(probe.Seeked())));
        }
        // A loading value below 1.0 shows that the player is waiting for data. The whole list is
        // searched, as other values may follow it.
        if (part < 1.0) {
            // Played up to the end of the download, where it waits for more.
            QTRY_VERIFY_WITH_TIMEOUT(
                std::any_of(probe.loading.begin(), probe.loading.end(), [](double p) { return p < 1.0; }),
                30000);
        } else {
            // With the whole file on disk the end is reached: -2 is reported once, and a 0 after
            // it shows the rewind.
            QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(probe.playing.lastIndexOf(0) > probe.playing.indexOf(-2), 10000);
            QCOMPARE(probe.playing.count(-2), 1);
        }
        QElapsedTimer timer;
        timer.start();
        // Stop(true) returns when the thread has ended, so the time measured is how long a decoder
        // that may be waiting for data takes to give up.
        decoder.Stop(true);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(decoder.isFinished());
        QVERIFY(probe.errors.isEmpty());
    }

    // A partial file of any container, of any writer, opened offline tells no more seconds than
    // it holds, and they are there: a seek to the last of them plays from there. A saved position
    // past them starts the item at 0. (The demuxers look beyond the part on disk while they open:
    // for the last timestamps, the fragments, the tags and cues at the end; an MP3's cover is no
    // sound.) Where the file's own duration is measured from its end, the course's stands in.
    void partialAvailable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("part");
        QTest::addColumn<int>("duration"); // the course's, 0 for none
        QTest::newRow("MP3") << TestMedia::Path(TestMedia::Mp3) << 0.5 << 0;
        QTest::newRow("Matroska") << TestMedia::Path(TestMedia::MatroskaLong) << 0.3 << 0;
        QTest::newRow("WebM") << TestMedia::Path(TestMedia::WebM) << 0.3 << 0;
        QTest::newRow("WebM, a little") << TestMedia::Path(TestMedia::WebM) << 0.12 << 0;
        QTest::newRow("MP4") << TestMedia::Path(TestMedia::Long) << 0.4 << 0;
        QTest::newRow("MPEG-TS") << ShapeMedia::Path(ShapeMedia::TransportStream) << 0.4 << 60;
        QTest::newRow("Ogg Vorbis (oggenc)") << ShapeMedia::Path(ShapeMedia::OggVorbis) << 0.4 << 60;
        QTest::newRow("Ogg Opus (opusenc)") << ShapeMedia::Path(ShapeMedia::OggOpus) << 0.4 << 60;
        QTest::newRow("fragmented MP4") << ShapeMedia::Path(ShapeMedia::FragmentedMp4) << 0.4 << 60;
        QTest::newRow("Matroska (mkvmerge)") << ShapeMedia::Path(ShapeMedia::MkvmergeMkv) << 0.4 << 60;
        QTest::newRow("WebM (mkvmerge)") << ShapeMedia::Path(ShapeMedia::MkvmergeWebm) << 0.4 << 60;
        QTest::newRow("MP3 with a large cover") << ShapeMedia::Path(ShapeMedia::CoveredMp3) << 0.75 << 120;
    }
    void partialAvailable()
    {
        VARNIO_SKIP_WITHOUT_HOST_TOOL("ffprobe");
        QFETCH(QString, path);
        QFETCH(double, part);
        QFETCH(int, duration);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(TestMedia::Error() + ShapeMedia::Error()));
        const QByteArray whole = file.readAll();
        const QByteArray present = whole.left(int(whole.size() * part));
        const int held = SecondsHeld(present);
        QVERIFY(held > 5);
        QVERIFY(TestMedia::WriteCache(CachePath(), present, 3, kId));
        MediaItem item;
        item.id = kId;
        item.size[0] = whole.size();
        item.cdn[0] = 1;
        item.duration = duration;
        SavePosition(held + 3);
        Decoder decoder;
        decoder.Course(QDir(folder_.path()), QStringLiteral(".invalid/"));
        EngineProbe probe(decoder);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 0, 60000);
        QVERIFY(decoder.Duration() - (held + 3) > 30); // only the download keeps it from there
        QCOMPARE(probe.FirstPosition(), 0);
        const int available = decoder.Available();
        const QString said = QStringLiteral("%1 of %2 s").arg(available).arg(held);
        QVERIFY2(available >= 0 && available <= held, qPrintable(said));
        // Not so careful that it is of no use.
        QVERIFY2(available >= held - std::max(4, decoder.Duration() / 10), qPrintable(said));
        QVERIFY(!probe.downloading.isEmpty());
        QCOMPARE(probe.downloading.last(), available);
        probe.Clear();
        decoder.Seek(available, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Seeked() >= 0, 30000);
        QVERIFY2(qAbs(probe.Seeked() - available) <= 1, qPrintable(QString::number(probe.Seeked())));
        decoder.Stop(true);
        QVERIFY(probe.errors.isEmpty());
    }

    // Seeks on media with few key frames, made while paused so that the one picture shown is
    // the seek's: exact flags decode up to the target, key-frame flags stop at a key frame (the
    // one before the target when none follows it).
    void seekPictures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("flags");
        QTest::addColumn<double>("picture"); // media time of the picture shown
        QTest::addColumn<int>("position");   // first position reported
        // SparseKeys has key frames at 0, 10 and 20. An exact seek to 17 therefore starts decoding
        // at 10 and shows nothing until 17.
        QTest::newRow("exact, 7 s after a key frame") << int(TestMedia::SparseKeys) << 17 << 0 << 17.0 << 17;
        QTest::newRow("exact, from the first key frame") << int(TestMedia::SparseKeys) << 3 << 0 << 3.0 << 3;
        QTest::newRow("exact, single key frame") << int(TestMedia::OneKey) << 9 << 0 << 9.0 << 9;
        QTest::newRow("exact, H.264 B-frame pyramid") << int(TestMedia::Pyramid) << 17 << 0 << 17.0 << 17;
        QTest::newRow("exact, HEVC B-frame pyramid") << int(TestMedia::Hevc) << 17 << 0 << 17.0 << 17;
        // The key frame just after the target must not be taken in its place.
        QTest::newRow("exact, HEVC, just before a key frame") << int(TestMedia::Hevc) << 9 << 0 << 9.0 << 9;
        // Flag 1 goes back from 17 to the key frame at 10, and flag 16 goes on from 5 to the same
        // one.
        QTest::newRow("backward key frame") << int(TestMedia::SparseKeys) << 17 << 1 << 10.0 << 10;
        QTest::newRow("forward key frame") << int(TestMedia::SparseKeys) << 5 << 16 << 10.0 << 10;
        // No key frame follows 22, so the seek falls back to the one before it, at 20.
        QTest::newRow("forward, past the last key frame")
            << int(TestMedia::SparseKeys) << 22 << 16 << 20.0 << 20;
        QTest::newRow("forward, single key frame") << int(TestMedia::OneKey) << 8 << 16 << 0.0 << 0;
        // With B-frames an MP4's index holds decoding times, a little before the pictures'.
        QTest::newRow("forward onto a key frame, B-frames")
            << int(TestMedia::Pyramid) << 10 << 16 << 10.0 << 10;
        QTest::newRow("backward onto a key frame, B-frames")
            << int(TestMedia::Pyramid) << 20 << 1 << 20.0 << 20;
        // The key frame lies one picture, 0.04 seconds, after the target. It must be chosen
        // although its decoding time in the index may come before 20, and the position in whole
        // seconds is still 20.
        QTest::newRow("forward, just before the last key frame, B-frames")
            << int(TestMedia::LateKeys) << 20 << 16 << 20.04 << 20;
    }
    void seekPictures()
    {
        QFETCH(int, kind);
        QFETCH(int, target);
        QFETCH(int, flags);
        QFETCH(double, picture);
        QFETCH(int, position);
        const MediaItem item = Cache(TestMedia::Kind(kind));
        Decoder decoder;
        decoder.Course(QDir(folder_.path()), QString());
        EngineProbe probe(decoder);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0 && decoder.Opened(), 60000);
        QVERIFY(!decoder.Pause(0));
        // Let the pictures already on their way arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!decoder.Presenter()->playing, 5000);
        // The order matters: pause, wait until the count stands still, then clear. A picture still
        // under way would otherwise be counted as the seek's.
        QVERIFY(Settles([&] { return probe.painted; }, 200));
        probe.Clear();
        decoder.Seek(target, flags);
        QTRY_COMPARE_WITH_TIMEOUT(probe.painted, 1, 60000);
        // The media have 25 pictures a second, so the window is one picture wide: for 17.0 it runs
        // from 16.999 to just under 17.04, and the picture before or after fails.
        const double frame = 1.0 / 25;
        QVERIFY2(probe.times[0] >= picture - 0.001 && probe.times[0] < picture + frame,
                 qPrintable(QString::number(probe.times[0])));
        QTRY_VERIFY_WITH_TIMEOUT(probe.Seeked() >= 0, 10000);
        if (flags == 0)
            QCOMPARE(probe.Seeked(), position);
        else // the sound beside a key frame may begin a moment before it
            QVERIFY2(qAbs(probe.Seeked() - position) <= 1, qPrintable(QString::number(probe.Seeked())));
        QVERIFY(Holds([&] { return probe.painted == 1; }, 300)); // still paused

        // Played from there to the end, which is reported once, and rewound.
        decoder.Rate(4.0);
        QVERIFY(decoder.Pause(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.Ended(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.playing.lastIndexOf(0) > probe.playing.indexOf(-2), 10000);
        QVERIFY(Holds([&] { return probe.playing.count(-2) == 1; }, 500));
        const QList<int> played = probe.playing.mid(0, probe.playing.indexOf(-2));
        // The last second is reported before the end, so the seek has not cut off the tail of the
        // item.
        QVERIFY(played.contains(decoder.Duration() - 1));
        QVERIFY(probe.errors.isEmpty());
    }

    // An exact seek's target belongs to its item: the next one plays from its own start.
    void exactSeekEndsWithItsItem()
    {
        const MediaItem item = Cache(TestMedia::SparseKeys);
        Decoder decoder;
        decoder.Course(QDir(folder_.path()), QString());
        EngineProbe probe(decoder);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0 && decoder.Opened(), 20000);
        // The seek is far into the item, so a target carried over would show up as a first
        // position near 20 in the second run.
        decoder.Seek(20, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Seeked() >= 0, 20000);
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        probe.Clear();
        decoder.PlayItem(item, Tag(2));
        // Positions after the new open's -1.
        const auto first = [&] {
            // Until the new open has been reported there is no -1 in the list and the result is
            // -1, which keeps the wait below going.
            const int open = probe.playing.indexOf(-1);
            for (int i = open + 1; open >= 0 && i < probe.playing.size(); ++i) {
                if (probe.playing[i] >= 0)
                    return probe.playing[i];
            }
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(first() >= 0, 20000);
        QCOMPARE(first(), 0);
        QVERIFY(probe.errors.isEmpty());
    }

    // After a seek every container reports positions from where it landed, and goes on from
    // there.
    void seekLandsWhereAsked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("flags");
        // An MP3 can be entered at nearly any point, so the key-frame flags land within a second
        // of the target as well.
        QTest::newRow("MP3 forward") << int(TestMedia::Mp3) << 100 << 0;
        QTest::newRow("MP3 key-frame flags") << int(TestMedia::Mp3) << 60 << 16;
        QTest::newRow("MP3 early") << int(TestMedia::Mp3) << 5 << 1;
        QTest::newRow("Matroska") << int(TestMedia::MatroskaLong) << 40 << 0;
        QTest::newRow("WebM") << int(TestMedia::WebM) << 40 << 0;
        QTest::newRow("MP4") << int(TestMedia::Long) << 70 << 0;
    }
    void seekLandsWhereAsked()
    {
        QFETCH(int, kind);
        QFETCH(int, target);
        QFETCH(int, flags);
        const MediaItem item = Cache(TestMedia::Kind(kind));
        Decoder decoder;
        decoder.Course(QDir(folder_.path()), QString());
        EngineProbe probe(decoder);
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 0 && decoder.Opened(), 60000);
        QCOMPARE(decoder.Available(), decoder.Duration());
        probe.Clear();
        decoder.Seek(target, flags);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Seeked() >= 0, 60000);
        QVERIFY2(qAbs(probe.Seeked() - target) <= 1, qPrintable(QString::number(probe.Seeked())));
        // Two more seconds prove that playback goes on after the landing.
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= target + 2, 60000);
        const QList<int> after = probe.playing.mid(probe.seeked.indexOf(true));
        // A position left over from before the seek, or a clock set wrongly by it, would show as a
        // step backwards.
        for (int i = 1; i < after.size(); ++i)
            QVERIFY2(after[i] >= after[i - 1], qPrintable(QString::number(after[i])));
        QVERIFY(probe.errors.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("payload");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sub");
        const QByteArray media = TestMedia::Bytes(TestMedia::Movie);
        const QByteArray other = QByteArray::fromHex("ffffffffffffffffffffffff");
        QTest::newRow("wrong id") << TestMedia::Wrap(media, 3, other) << int(media.size()) << true << 15 << 0;
        QTest::newRow("wrong id v2") << TestMedia::Wrap(media, 2, other) << int(media.size()) << true << 15
                                     << 0;
        QTest::newRow("version 4") << TestMedia::Wrap(media, 3, kId).replace(0, 1, "\x04")
                                   << int(media.size()) << true << 581 << 0;
        QTest::newRow("unreadable header")
            << QByteArray(300, '\xa5') + media << int(media.size()) << true << 16 << 0;
        // A document size below zero makes a 90-byte file complete.
        QTest::newRow("short header")
            << TestMedia::Wrap(QByteArray(), 3, kId).left(90) << -100 << true << 12 << 99;
        QTest::newRow("not media") << TestMedia::Wrap(QByteArray(5000, 'x'), 3, kId) << 5000 << true << 602
                                   << -1;
        QTest::newRow("no folder") << QByteArray() << 100 << false << 11 << -1;
    }
    void failures()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, payload);
        QFETCH(bool, folderExists);
        QFETCH(int, code);
        QFETCH(int, sub);
        if (!content.isEmpty()) {
            QFile file(CachePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MediaItem item = Item(QByteArray());
        item.size[0] = payload;
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folderExists ? folder_.path() : folder_.filePath("missing/deeper")), QString());
        decoder.PlayItem(item, Tag(1));
        QTRY_COMPARE_WITH_TIMEOUT(probe.errors.size(), 1, 10000);
        QCOMPARE(probe.errors[0].code, code);
        if (sub >= 0)
            QCOMPARE(probe.errors[0].sub, sub);
        QCOMPARE(probe.started, 0);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
    }

    // A play request that was still queued when a stop came is dropped; the next one plays.
    void stopCancelsQueuedPlay()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, Tag(1));
        decoder.PlayItem(item, Tag(2));
        decoder.Stop(false);
        decoder.PlayItem(item, Tag(3));
        QTRY_COMPARE_WITH_TIMEOUT(probe.started, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 60000);
        // Neither of the first two requests may have started, although both were made before the
        // stop.
        QCOMPARE(probe.tags, QList<WMedia*>{Tag(3)});
        // The item that is playing counts as pending until it is stopped.
        QCOMPARE(decoder.Pending(), 1);
        decoder.Stop(true);
        QCOMPARE(decoder.Pending(), 0);
        QVERIFY(decoder.isFinished());
    }

    // A Stop that lands between a queued request being let through and the item opening stops
    // that item; the next request plays.
    void stopDuringHandOver()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        Gate gate;
        // The hook holds the item between being let through and being opened, which makes a very
        // short moment long enough to place a Stop in it.
        decoder.SetOpenHook([&gate] { gate.Arrive(); });
        decoder.PlayItem(item, Tag(1));
        QVERIFY(gate.WaitArrived(20000));
        // This must be the call that does not wait: the decoder is held at the gate, and only this
        // thread can open it, so Stop(true) would block for ever.
        decoder.Stop(false);
        gate.Open();
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 60000);
        QCOMPARE(probe.started, 0);
        QCOMPARE(probe.painted, 0);
        QVERIFY(!decoder.Opened());

        // The hook refers to gate, which is destroyed before decoder at the end of the test, so it
        // is taken out once it has done its work.
        decoder.SetOpenHook({});
        decoder.PlayItem(item, Tag(2));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 60000);
        QCOMPARE(probe.tags, QList<WMedia*>{Tag(2)});
        decoder.Stop(true);
        QCOMPARE(decoder.Pending(), 0);
        QVERIFY(probe.errors.isEmpty());
    }

    // While the view's thread is stalled the engine goes on presenting, and what reaches the
    // view afterwards is the latest picture, not a backlog of every picture since.
    void stalledViewGetsTheLatestPicture()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        QList<qint64> stamps; // of the pictures the view received
        // Slots run in the order they were connected, so this one reads the time stamp before the
        // probe frees the frame. Swapping the two lines would read freed memory.
        connect(&decoder, &Decoder::Paint, this, [&](AVFrame* frame) { stamps.push_back(frame->pts); });
        EngineProbe probe(decoder); // frees the frames after the line above looked at them
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted >= 4, 60000);

        const Player* player = decoder.Presenter();
        const long long handed = player->pictures;
        const int received = probe.painted;
        const double timeBase = VideoTimeBase(TestMedia::Path(TestMedia::Movie));
        QVERIFY(timeBase > 0);
        const qint64 before = stamps.last();
        // The stall: this thread takes no events until 50 more pictures (2 s at 25 fps) were
        // handed over.
        const QDeadlineTimer deadline(60000);
        // A plain sleep is used because QTest::qWait would handle events and so end the stall. The
        // counter goes up on the engine's side even though nothing is delivered here.
        while (player->pictures < handed + 50 && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY2(player->pictures >= handed + 50, "presentation stopped while the view stalled");
        QCoreApplication::processEvents();
        // Some 50 pictures were handed over, but no more than 3 may arrive in one pass of the
        // event loop.
        QVERIFY2(probe.painted - received <= 3, qPrintable(QString::number(probe.painted - received)));
        // Time stamps count in units of the stream's time base. Fifty pictures are 2 seconds, so
        // 1.6 lets the newest one received be up to 10 pictures behind.
        const double ahead = (stamps.last() - before) * timeBase;
        QVERIFY2(ahead >= 1.6, qPrintable(QString::number(ahead)));
        // And pictures flow as before once the view takes them again.
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted >= received + 10, 60000);
        decoder.Stop(true);
        QVERIFY(probe.errors.isEmpty());
    }

    // Pause takes 0 to pause, 1 to play and -1 to switch, and returns whether the item plays
    // afterwards. With nothing playing it returns false whatever is asked, and that holds right
    // after Stop(false) too.
    void pauseRules()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        QVERIFY(!decoder.Pause(-1)); // stopped
        decoder.Course(QDir(folder_.path()), QString());
        decoder.PlayItem(item, Tag(1));
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 60000);
        QVERIFY(!decoder.Pause(0));
        QVERIFY(decoder.Pause(-1));
        QVERIFY(!decoder.Pause(-1));
        QVERIFY(decoder.Pause(1));
        decoder.Stop(false);
        QVERIFY(!decoder.Pause(1));
    }

    void openStopCycles()
    {
        const MediaItem item = Cache(TestMedia::Movie);
        Decoder decoder;
        EngineProbe probe(decoder);
        decoder.Course(QDir(folder_.path()), QString());
        for (int i = 0; i < 100; ++i) {
            decoder.PlayItem(item, Tag(i + 1));
            // Even rounds stop an item that is already showing pictures. Odd ones stop after 0 to
            // 6 milliseconds, so the stops fall at different stages of the opening.
            if (i % 2 == 0)
                QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 60000);
            else
                QTest::qWait(i % 7);
            decoder.Stop(false);
            QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 60000);
            // Reset only when the old item is gone, so that the next even round waits for a
            // picture of its own.
            probe.painted = 0;
        }
        QVERIFY(probe.errors.isEmpty());
    }

    void thinning_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<int>>("dropped");
        QTest::newRow("1.0") << 1.0 << QList<int>{};
        QTest::newRow("0.5") << 0.5 << QList<int>{};
        // The share dropped is what the speed adds: at 2.0 every second picture goes, at 1.5 every
        // third. Picture 0 is kept at every rate, and normal or slower speed drops nothing.
        QTest::newRow("2.0") << 2.0 << QList<int>{2, 4, 6, 8};
        QTest::newRow("1.5") << 1.5 << QList<int>{3, 6, 9};
    }
    void thinning()
    {
        QFETCH(double, rate);
        QFETCH(QList<int>, dropped);
        QList<int> got;
        for (int n = 0; n < 10; ++n) {
            // With 20 queued the limit tested in catchUp is not reached, so only the rate decides
            // here.
            if (Graphs::DropPicture(n, rate, 20, false))
                got.push_back(n);
        }
        QCOMPARE(got, dropped);
    }

    void catchUp_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("droppingAudio");
        QTest::addColumn<bool>("catchUp");
        QTest::addColumn<bool>("drop");
        // Fewer than four queued counts as behind: 3 drops the picture and 4 keeps it. The rows
        // after these two have nothing queued, yet each has one reason to keep the picture.
        QTest::newRow("behind") << 5 << 3 << false << true << true;
        QTest::newRow("not behind") << 5 << 4 << false << true << false;
        QTest::newRow("first picture") << 0 << 0 << false << true << false;
        QTest::newRow("after a seek") << 5 << 0 << true << true << false;
        QTest::newRow("video only") << 5 << 0 << false << false << false;
    }
    void catchUp()
    {
        QFETCH(int, n);
        QFETCH(int, queued);
        QFETCH(bool, droppingAudio);
        QFETCH(bool, catchUp);
        QFETCH(bool, drop);
        // At rate 1.0 no picture is dropped for speed, so a drop can only come from catching up.
        QCOMPARE(Graphs::DropPicture(n, 1.0, queued, droppingAudio, catchUp), drop);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included below
// it for the test slots to be found.
VARNIO_TEST_MAIN(TestDecoder)
#include "tst_decoder.moc"
