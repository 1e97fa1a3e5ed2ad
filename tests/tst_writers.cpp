// Media as other writers make them, played through the real engine into a null sink of the
// test's own: pictures shown at their own time against the sound whatever the file's
// interleaving, the second heard after a seek, and items whose clock does not start at 0.
// ctest: timeout=900
// ctest: labels=audio;slow
#include "support/EngineProbe.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/WriterMedia.h"

#include "player/Decoder.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kId = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babb");

// What the recording after a seek tells: the first second heard for 300 ms on end, once the
// sound of the place left (seconds before `after`) is gone; -1 when none.
int FirstSecondHeard(const QByteArray& raw, int after)
{
    constexpr int kWindow = 4800; // samples of 100 ms
    int run = 0;
    int last = -1;
    for (int from = 1; (from + kWindow) * 2 <= raw.size(); from += kWindow) {
        const int second = WriterMedia::HeardSecond(raw, from);
        if (second < after) {
            run = 0;
            continue;
        }
        run = second == last ? run + 1 : 1;
        last = second;
        if (run == 3)
            return second;
    }
    return -1;
}

// What the sink plays from now on until it holds this many seconds of sound.
QByteArray Hear(SinkRecorder& sink, double seconds)
{
    QByteArray heard;
    // Short of it, the checks on what was heard tell what is missing.
    (void)QTest::qWaitFor(
        [&] {
            heard += sink.Take();
            return SinkRecorder::LoudSeconds(heard) >= seconds;
        },
        30000);
    return heard;
}

// How long the recording holds that second's tone, in seconds.
double HeardFor(const QByteArray& raw, int second)
{
    constexpr int kWindow = 4800;
    int windows = 0;
    for (int from = 1; (from + kWindow) * 2 <= raw.size(); from += kWindow)
        windows += WriterMedia::HeardSecond(raw, from) == second ? 1 : 0;
    return windows * 0.1;
}

double Median(QList<double> values)
{
    if (values.isEmpty())
        return 1e9;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestWriters : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<SinkRecorder> sink_;
    QTemporaryDir folder_;

    // A decoder playing the medium from its cache file, and what it said.
    struct Playback {
        Decoder decoder;
        EngineProbe probe{decoder};
    };
    std::unique_ptr<Playback> Play(WriterMedia::Kind kind)
    {
        const MediaItem item = WriterMedia::CachedItem(folder_.path(), kind, kId);
        if (item.size[0] == 0)
            return nullptr;
        auto playback = std::make_unique<Playback>();
        playback->decoder.Course(QDir(folder_.path()), QString());
        playback->decoder.PlayItem(item, nullptr);
        return playback;
    }

    // An exact seek to target, reported as the target's second and heard from that second's
    // start; what the probe saw before it is cleared.
    void SeekAndHear(Playback& p, int target)
    {
        sink_->Start();
        QVERIFY(sink_->WaitForSound(0.3));
        p.probe.Clear();
        p.decoder.Seek(target, 0);
        QTRY_VERIFY_WITH_TIMEOUT(p.probe.Seeked() >= 0, 30000);
        QCOMPARE(p.probe.Seeked(), target);
        const QByteArray heard = Hear(*sink_, 2.5);
        sink_->Stop();
        // The recording went on from before the seek: its first seconds belong to the place left.
        QCOMPARE(FirstSecondHeard(heard, target - 5), target);
        // From its start: a window of 100 ms across the next second's start is no one's.
        QVERIFY2(HeardFor(heard, target) >= 0.8, qPrintable(QString::number(HeardFor(heard, target))));
    }

private slots:
    void initTestCase();
    void picturesKeepTime_data();
    void picturesKeepTime();
    void seekHearsTarget_data();
    void seekHearsTarget();
    void clockStartsLate_data();
    void clockStartsLate();
};

void TestWriters::initTestCase()
{
    VARNIO_SKIP_WITHOUT_SINK();
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    sink_ = std::make_unique<SinkRecorder>();
    QVERIFY2(sink_->Ok(), qPrintable(sink_->Error()));
    sink_->Choose();
    for (const WriterMedia::Kind kind : WriterMedia::All())
        QVERIFY2(!WriterMedia::Path(kind).isEmpty(), qPrintable(WriterMedia::Error()));
}

void TestWriters::picturesKeepTime_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("start"); // the item's first time, seconds
    QTest::addColumn<int>("rate");     // pictures a second, 0 for a variable rate
    QTest::addColumn<bool>("whole");   // played to its end, else its first 12 s
    const auto row = [](WriterMedia::Kind kind, double start, int rate, bool whole = false) {
        QTest::newRow(qPrintable(WriterMedia::Name(kind))) << int(kind) << start << rate << whole;
    };
    row(WriterMedia::QtChunks, 0, 25);
    row(WriterMedia::GstFragments, 0, 25);
    row(WriterMedia::NonInterleaved, 0, 25);
    row(WriterMedia::MkvMerge, 0, 25);
    row(WriterMedia::WebMMerge, 0, 25);
    row(WriterMedia::FfmpegTs, 1.4, 25);
    row(WriterMedia::FfmpegFragments, 0, 25);
    row(WriterMedia::GstTs, 3600, 25);
    row(WriterMedia::LateSound, 0, 25, true);
    row(WriterMedia::ScreenCapture, 0, 0);
}

// Pictures from the first second (to the last), most of them shown, each painted when the sound
// reaches its time (lip sync within the broadcast tolerance of 45 ms).
void TestWriters::picturesKeepTime()
{
    QFETCH(int, kind);
    QFETCH(double, start);
    QFETCH(int, rate);
    QFETCH(bool, whole);
    const std::unique_ptr<Playback> p = Play(WriterMedia::Kind(kind));
    QVERIFY(p);
    if (whole)
        QTRY_VERIFY_WITH_TIMEOUT(p->probe.Ended() || !p->probe.errors.isEmpty(), 90000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(p->probe.LastPosition() >= 12 || !p->probe.errors.isEmpty(), 60000);
    QVERIFY(p->probe.errors.isEmpty());
    const QList<double>& times = p->probe.times;
    QVERIFY(!times.isEmpty());
    QVERIFY2(times.first() - start < 0.5,
             qPrintable(QStringLiteral("first picture at %1 s").arg(times.first())));
    if (whole) {
        const double last = *std::max_element(times.begin(), times.end());
        QVERIFY2(last - start > WriterMedia::kSeconds - 1.0,
                 qPrintable(QStringLiteral("last picture at %1 s").arg(last)));
    }

    // From the 3rd second to the 10th the sound plays: the pictures are timed by it.
    QList<double> early; // ms a picture came before its sound
    QList<double> distinct;
    for (int i = 0; i < times.size(); ++i) {
        const double at = times[i] - start;
        if (at < 3 || at >= 10 || p->probe.clocks[i] < 0)
            continue;
        early << times[i] * 1000.0 - double(p->probe.clocks[i]);
        if (!distinct.contains(times[i]))
            distinct << times[i];
    }
    if (rate > 0) {
        const int expected = 7 * rate;
        QVERIFY2(distinct.size() >= expected * 6 / 10,
                 qPrintable(QStringLiteral("%1 of %2 pictures shown").arg(distinct.size()).arg(expected)));
    }
    const double median = Median(early);
    QVERIFY2(std::abs(median) <= 45,
             qPrintable(QStringLiteral("pictures %1 ms before their sound").arg(median)));
}

void TestWriters::seekHearsTarget_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("target");
    QTest::newRow("screen capture, frame threads") << int(WriterMedia::ScreenCapture) << 13;
    QTest::newRow("Ogg Vorbis") << int(WriterMedia::Vorbis) << 15;
    QTest::newRow("Ogg Opus") << int(WriterMedia::Opus) << 15;
}

// An exact seek is heard from its target's second: not later (a learner going back to re-hear
// a sentence must hear it), nor with the sound dropped while the first picture is decoded.
void TestWriters::seekHearsTarget()
{
    QFETCH(int, kind);
    QFETCH(int, target);
    const std::unique_ptr<Playback> p = Play(WriterMedia::Kind(kind));
    QVERIFY(p);
    QTRY_VERIFY_WITH_TIMEOUT(p->probe.LastPosition() >= 2, 30000);
    SeekAndHear(*p, target);
}

void TestWriters::clockStartsLate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("start");
    QTest::newRow("mpegtsmux, 3600 s") << int(WriterMedia::GstTs) << 3600.0;
    QTest::newRow("ffmpeg TS, 10 h") << int(WriterMedia::TenHours) << 36001.376778;
    QTest::newRow("ffmpeg TS, 1.4 s") << int(WriterMedia::FfmpegTs) << 1.4;
}

// Positions, the length and seeks count from the item's first time: the learner sees a 30 s
// item from 0 to 30, and a seek to 20 s shows and plays its 20th second.
void TestWriters::clockStartsLate()
{
    QFETCH(int, kind);
    QFETCH(double, start);
    const std::unique_ptr<Playback> p = Play(WriterMedia::Kind(kind));
    QVERIFY(p);
    QTRY_VERIFY_WITH_TIMEOUT(p->probe.LastPosition() >= 0, 30000);
    QCOMPARE(p->decoder.Duration(), WriterMedia::kSeconds);
    QVERIFY2(p->probe.FirstPosition() <= 1, qPrintable(QString::number(p->probe.FirstPosition())));
    QTRY_VERIFY_WITH_TIMEOUT(p->probe.LastPosition() >= 3, 30000);
    QVERIFY(p->probe.LastPosition() <= 5);

    SeekAndHear(*p, 20);
    if (QTest::currentTestFailed())
        return;
    // Pictures of the place left may still have been on their way.
    const auto shown = std::find_if(p->probe.times.begin(), p->probe.times.end(),
                                    [start](double t) { return t - start >= 10; });
    QVERIFY2(shown != p->probe.times.end(), "no picture of the new place");
    QVERIFY2(std::abs(*shown - start - 20) < 0.1,
             qPrintable(QStringLiteral("the picture of %1 s").arg(*shown - start)));
    QTRY_VERIFY_WITH_TIMEOUT(p->probe.LastPosition() >= 22, 30000);
    QVERIFY(p->probe.LastPosition() <= 24);
}

VARNIO_TEST_MAIN(TestWriters)
#include "tst_writers.moc"
