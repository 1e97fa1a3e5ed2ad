// The player's downloads against the stand-in content network: resuming, restarting, host order,
// fatal answers, the header checks, free space, and buffering with seeks and stops.
// ctest: timeout=600
#include "support/DevServerFixture.h"
#include "support/EngineProbe.h"
#include "support/Holds.h"
#include "support/ShapeMedia.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/Downloader.h"
#include "player/EX.h"
#include "player/TailFetch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(DevServer::Fault)

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDownloader : public QObject {
    Q_OBJECT

    TempStorage storage_;
    std::unique_ptr<DevServerFixture> fixture_;
    DevServer::Course course_;
    DevServer::Course gone_; // of HalfOffline
    std::unique_ptr<QTemporaryDir> folder_;
    QByteArray id_;
    QString name_;

    DevServer& Server() { return fixture_->Server(); }
    QString Local() const { return folder_->filePath(name_); }

    // The media on the server (header of `version`), and the first `part` of it (with a header of
    // `localVersion`) on disk.
    MediaItem Media(TestMedia::Kind kind, double part, int localVersion = 3, int mask = 1, int version = 3)
    {
        const QByteArray payload = TestMedia::Bytes(kind);
        Server().AddMedia(course_.lid, course_.cid, name_, payload, version);
        if (part > 0)
            TestMedia::WriteCache(Local(), payload.left(int(payload.size() * part)), localVersion, id_);
        MediaItem item;
        item.id = id_;
        item.size[0] = payload.size();
        item.cdn[0] = mask;
        return item;
    }

    void Course(Decoder& decoder) { Course(decoder, course_); }
    void Course(Decoder& decoder, const DevServer::Course& course)
    {
        decoder.Course(QDir(folder_->path()), CacheFile::MediaPrefix(course.lid, course.access, course.cid));
    }

    // A content network of the test's own (its course in gone_) with `payload`, whose first half
    // is on disk, stopped before the item plays; no id when the file could not be written.
    MediaItem HalfOffline(DevServerFixture& network, const QByteArray& payload, int duration)
    {
        gone_ = network.AddSampleCourse();
        network.Server().AddMedia(gone_.lid, gone_.cid, name_, payload, 3);
        network.Server().Stop();
        MediaItem item;
        if (!TestMedia::WriteCache(Local(), payload.left(payload.size() / 2), 3, id_))
            return item;
        item.id = id_;
        item.size[0] = payload.size();
        item.cdn[0] = 1;
        item.duration = duration;
        return item;
    }

    QList<DevServer::MediaRequest> Requests() { return Server().MediaRequests(); }

    // Plays an item until its file equals the server's and a picture shows, without an error.
    void PlaysWhole(const MediaItem& item)
    {
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(Read(Local()), Server().FileBytes(name_), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QVERIFY(probe.errors.isEmpty());
    }

    // The same for a file of `local` bytes the host has start again: the first request resumes,
    // the second asks from byte 0.
    void PlaysRestarted(const MediaItem& item, qint64 local)
    {
        PlaysWhole(item);
        const QList<DevServer::MediaRequest> requests = Requests();
        QVERIFY(requests.size() >= 2);
        QCOMPARE(requests[0].bytes, local);
        QCOMPARE(requests[1].bytes, qint64(0));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the sound server of scripts/services.sh");
        QVERIFY(storage_.OpenDatabase());
        Config::Get().pcont = false;
        fixture_ = std::make_unique<DevServerFixture>();
        QVERIFY2(fixture_->Ok(), qPrintable(Server().ErrorString()));
        course_ = fixture_->AddSampleCourse();
        QVERIFY2(!TestMedia::Path(TestMedia::Movie).isEmpty(), qPrintable(TestMedia::Error()));
    }

    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        id_ = DevServer::RandomId();
        name_ = CacheFile::FileName(id_, false);
        Server().ClearMediaRequests();
        Config::Get().pcache = 2;
    }

    void cleanupTestCase() { fixture_.reset(); }

    void completeFilePlaysWithoutNetwork()
    {
        const MediaItem item = Media(TestMedia::Movie, 1.0);
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QCOMPARE(probe.downloading, QList<int>{12});
        QVERIFY(!probe.loading.contains(0.0));
        // Playing on asks the network for nothing either.
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 1, 20000);
        QVERIFY(Requests().isEmpty());
    }

    // A partial version-3 file plays at once while the rest arrives from its end on.
    void partialStartsAtOnce()
    {
        const MediaItem item = Media(TestMedia::Movie, 0.4);
        const qint64 local = QFileInfo(Local()).size();
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QVERIFY(!probe.loading.contains(0.0));
        QTRY_VERIFY_WITH_TIMEOUT(probe.downloading.contains(12), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Read(Local()), Server().FileBytes(name_), 20000);
        const QList<DevServer::MediaRequest> requests = Requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests[0].bytes, local);
        QCOMPARE(requests[0].format, 3);
        QCOMPARE(requests[0].attempt, 0);
        QVERIFY(requests[0].playerForm);
        QVERIFY(!requests[0].tls);
        QCOMPARE(requests[0].path,
                 CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid)
                         .mid(CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid).indexOf('/')) +
                     name_);
        QVERIFY(probe.errors.isEmpty());
    }

    // An empty file waits for its header (Loading 0) and then plays from the download.
    void emptyFileWaitsForHeader()
    {
        const MediaItem item = Media(TestMedia::Movie, 0);
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        Server().ScriptMedia(name_, {DevServer::Fault::Stall(400)});
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QVERIFY(probe.loading.contains(0.0));
        QCOMPARE(Requests().value(0).bytes, qint64(0));
        QCOMPARE(Requests().value(0).format, 3);
        QVERIFY(probe.errors.isEmpty());
    }

    // An older partial file is resumed with its own version; a 500 restarts it as version 3.
    void olderVersionResumedThenRestarted()
    {
        const MediaItem item = Media(TestMedia::Movie, 0.5, 1);
        const qint64 local = QFileInfo(Local()).size();
        Server().ScriptMedia(name_, {DevServer::Fault::Status(500)});
        PlaysRestarted(item, local);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Requests()[0].format, 1);
        QCOMPARE(Requests()[0].status, 500);
        QCOMPARE(Requests()[1].format, 3);
    }

    // A connection lost midway resumes from the bytes stored; nothing on disk is written twice.
    void droppedConnectionResumes()
    {
        const MediaItem item = Media(TestMedia::Movie, 0.1);
        Server().ScriptMedia(name_, {DevServer::Fault::Drop(50000)});
        PlaysWhole(item);
        const QList<DevServer::MediaRequest> requests = Requests();
        QVERIFY(requests.size() >= 2);
        // Bytes that came with the failure itself may be dropped and asked for again.
        QVERIFY(requests[1].bytes >= requests[0].bytes);
        QVERIFY(requests[1].bytes <= requests[0].bytes + 50000);
    }

    // The host's whole file is shorter than the size the course names (the answer came whole,
    // its length announced): what is on disk plays, and the host is not asked again.
    void wholeFileShortOfTheSize()
    {
        const QByteArray payload = TestMedia::Bytes(TestMedia::Movie);
        Server().AddMedia(course_.lid, course_.cid, name_, payload.left(payload.size() / 2));
        MediaItem item;
        item.id = id_;
        item.size[0] = payload.size();
        item.cdn[0] = 1;
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        const qint64 served = Server().FileBytes(name_).size();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(Local()).size(), served, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QVERIFY(Holds([this] { return Requests().size() == 1; }, 3000));
        QCOMPARE(Requests()[0].bytes, qint64(0));
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        QVERIFY(probe.errors.isEmpty());
    }

    // A host that answers every request with 500 or 400: the file is discarded once, and each
    // further request waits the growing pause.
    void noRequestStorms_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("400") << 400;
    }
    void noRequestStorms()
    {
        QFETCH(int, status);
        const MediaItem item = Media(TestMedia::Movie, 0.5);
        DevServer::Fault fault = DevServer::Fault::Status(status);
        fault.times = -1;
        Server().ScriptMedia(name_, {fault});
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!Requests().isEmpty(), 20000);
        // The code before this asked thousands of times in these five seconds.
        QVERIFY2(Holds([this] { return Requests().size() < 20; }, 5000),
                 qPrintable(QString::number(Requests().size())));
        qInfo("%d requests in 5 s", int(Requests().size()));
        QCOMPARE(QFileInfo(Local()).size(), qint64(0));
        QVERIFY(probe.errors.isEmpty());
        // Once the host serves again, the file arrives whole from byte 0.
        Server().ClearFaults(name_);
        QTRY_COMPARE_WITH_TIMEOUT(Read(Local()), Server().FileBytes(name_), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 20000);
        QVERIFY(probe.errors.isEmpty());
    }

    // A resumed answer that does not continue the file restarts it from byte 0, unspliced.
    void resumeNotContinued_data()
    {
        QTest::addColumn<int>(
            "shape"); // 0: offset ignored, 1: with Content-Range, 2: another file, 3: shorter
        QTest::newRow("offset ignored") << 0;
        QTest::newRow("offset ignored, named in a Content-Range") << 1;
        QTest::newRow("another file") << 2;
        QTest::newRow("a shorter copy from byte 0") << 3; // its first bytes give it away
    }
    void resumeNotContinued()
    {
        QFETCH(int, shape);
        const MediaItem item = Media(TestMedia::Movie, 0.5);
        const qint64 local = QFileInfo(Local()).size();
        const QString other = CacheFile::FileName(DevServer::RandomId(), false);
        Server().AddMedia(course_.lid, course_.cid, other,
                          TestMedia::Bytes(TestMedia::Movie) + QByteArray(1000, 'x'));
        DevServer::Fault fault =
            shape == 2 ? DevServer::Fault::OtherFile(other) : DevServer::Fault::IgnoreOffset(shape == 1);
        if (shape == 3)
            fault.shorter = item.size[0] / 2 + 1000;
        Server().ScriptMedia(name_, {fault});
        PlaysRestarted(item, local);
    }

    // Hosts for the first four attempts when every attempt fails with a 404.
    void hostOrder_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("5") << 5;
    }
    void hostOrder()
    {
        QFETCH(int, mask);
        const MediaItem item = Media(TestMedia::Movie, 0, 3, mask);
        DevServer::Fault fault = DevServer::Fault::Status(404);
        fault.times = 4;
        Server().ScriptMedia(name_, {fault});
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 30000);
        const QList<DevServer::MediaRequest> requests = Requests();
        QVERIFY(requests.size() >= 5);
        QList<int> hosts;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(requests[i].attempt, i);
            hosts.push_back(requests[i].host);
        }
        if (mask == 5) {
            QVERIFY(hosts == (QList<int>{0, 4, 1, 5}) || hosts == (QList<int>{4, 0, 5, 1}));
        } else {
            QCOMPARE(hosts, (QList<int>{0, 1, 0, 1}));
        }
        QVERIFY(probe.errors.isEmpty());
    }

    void fatal_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<int>("code");
        DevServer::Fault moved = DevServer::Fault::Status(302);
        moved.times = -1;
        QTest::newRow("every host moved") << 5 << moved << 580;
        QTest::newRow("refused") << 1 << DevServer::Fault::Status(584) << 584;
        QTest::newRow("newer format") << 1 << DevServer::Fault::Version(7) << 581;
        QTest::newRow("other item") << 1 << DevServer::Fault::WrongId(DevServer::RandomId()) << 15;
    }
    void fatal()
    {
        QFETCH(int, mask);
        QFETCH(DevServer::Fault, fault);
        QFETCH(int, code);
        const MediaItem item = Media(TestMedia::Movie, 0, 3, mask);
        Server().ScriptMedia(name_, {fault});
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(probe.errors.size(), 1, 20000);
        QCOMPARE(probe.errors[0].code, code);
        QCOMPARE(probe.started, 0);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        QVERIFY(!decoder.Fetcher()->busy);
    }

    void noSpace()
    {
        const MediaItem item = Media(TestMedia::Movie, 0.2);
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.Fetcher()->SetSpace([](const QString&) {
            return Downloader::Space{1000, QStringLiteral("Data")};
        });
        decoder.PlayItem(item, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(probe.errors.size(), 1, 20000);
        QCOMPARE(probe.errors[0].code, 14);
        QCOMPARE(probe.errors[0].sub, 1); // less than one MiB short is advice to free 1 MB
        QCOMPARE(probe.errors[0].message, QString("Data") + QChar(0x200E));
        QVERIFY(Requests().isEmpty());
    }

    // An MP4 whose index follows its media data starts once its first seconds and its end (asked
    // for on its own) are there, long before the whole file is; the cache file only ever grows
    // in order, so it is the server's file cut short until it is complete.
    void indexAtTheEndStartsEarly()
    {
        QVERIFY2(!TestMedia::Path(TestMedia::TailIndex).isEmpty(), qPrintable(TestMedia::Error()));
        const MediaItem item = Media(TestMedia::TailIndex, 0);
        const QByteArray whole = Server().FileBytes(name_);
        // The fill from the first byte trickles; a request for the end does not.
        DevServer::Fault slow = DevServer::Fault::Slow(int(whole.size() / 20));
        slow.fromByte = 0;
        Server().ScriptMedia(name_, {slow});
        Config::Get().pcache = 1;
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0, 60000);
        const QByteArray local = Read(Local());
        QVERIFY2(local.size() < whole.size() * 3 / 4,
                 qPrintable(QStringLiteral("%1 of %2 bytes").arg(local.size()).arg(whole.size())));
        QVERIFY(whole.startsWith(local));
        QVERIFY(probe.errors.isEmpty());
        const QList<DevServer::MediaRequest> requests = Requests();
        QVERIFY(std::any_of(requests.begin(), requests.end(),
                            [&](const DevServer::MediaRequest& r) { return r.bytes > whole.size() / 2; }));
        // Plays on while the rest arrives, and the file ends up whole.
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(Read(Local()).size(), whole.size(), 60000);
        QCOMPARE(Read(Local()), whole);
        QTRY_VERIFY_WITH_TIMEOUT(probe.downloading.contains(decoder.Duration()), 20000);
        QVERIFY(probe.errors.isEmpty());
    }

    // The same with the end out of reach: the item waits for it, showing that it loads, and a
    // stop ends the wait at once with no error and nothing left running.
    void indexAtTheEndOutOfReach()
    {
        QVERIFY2(!TestMedia::Path(TestMedia::TailIndex).isEmpty(), qPrintable(TestMedia::Error()));
        const MediaItem item = Media(TestMedia::TailIndex, 0.5);
        DevServer::Fault missing = DevServer::Fault::Status(404);
        missing.times = -1;
        Server().ScriptMedia(name_, {missing});
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.loading.contains(0.0), 20000);
        const qint64 local = QFileInfo(Local()).size();
        const auto askedForTheEnd = [&] {
            const QList<DevServer::MediaRequest> requests = Requests();
            return std::any_of(requests.begin(), requests.end(),
                               [&](const DevServer::MediaRequest& r) { return r.bytes > local + 1048576; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedForTheEnd(), 20000);
        QCOMPARE(probe.started, 0);
        QElapsedTimer timer;
        timer.start();
        decoder.Stop(true);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!decoder.Fetcher()->busy);
        QVERIFY(!decoder.Fetcher()->Tail()->busy);
        QVERIFY(probe.errors.isEmpty());
    }

    // The content network goes away with a partial file on disk whose demuxer looks at the
    // file's end while it opens (for the last timestamps, fragments, tags): once no host answers,
    // the item starts from what is there and plays.
    void partialPlaysWhenTheNetworkIsGone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("MPEG-TS") << int(ShapeMedia::TransportStream);
        QTest::newRow("fragmented MP4") << int(ShapeMedia::FragmentedMp4);
        QTest::newRow("Matroska (mkvmerge)") << int(ShapeMedia::MkvmergeMkv);
        QTest::newRow("Ogg Opus (opusenc)") << int(ShapeMedia::OggOpus);
    }
    void partialPlaysWhenTheNetworkIsGone()
    {
        QFETCH(int, kind);
        QFile file(ShapeMedia::Path(ShapeMedia::Kind(kind)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(ShapeMedia::Error()));
        const QByteArray payload = file.readAll();
        DevServerFixture gone;
        QVERIFY2(gone.Ok(), qPrintable(gone.Server().ErrorString()));
        const MediaItem item = HalfOffline(gone, payload, 60);
        QVERIFY(!item.id.isEmpty());
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder, gone_);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 2, 60000);
        // Nothing came.
        QCOMPARE(Read(Local()), TestMedia::Wrap(payload.left(payload.size() / 2), 3, id_));
        decoder.Stop(true);
        QVERIFY(probe.errors.isEmpty());
    }

    // The same with an MP4 whose index follows its media data: nothing on disk opens it. Offline
    // the learner is told at once that the lesson needs the network, the seek bar shows nothing
    // as downloaded, and once the network is back a retry fetches the index and plays.
    void indexAtTheEndNeedsTheNetwork()
    {
        QVERIFY2(!TestMedia::Path(TestMedia::TailIndex).isEmpty(), qPrintable(TestMedia::Error()));
        DevServerFixture gone;
        QVERIFY2(gone.Ok(), qPrintable(gone.Server().ErrorString()));
        DevServer::Options again;
        again.servicePort = gone.Server().ServicePort();
        again.cdnPort = gone.Server().CdnPort();
        again.certDir = DevServerFixture::CertDir();
        const MediaItem item = HalfOffline(gone, TestMedia::Bytes(TestMedia::TailIndex), 30);
        QVERIFY(!item.id.isEmpty());
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder, gone_);
        decoder.PlayItem(item, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(probe.errors.size(), 1, 10000);
        QCOMPARE(probe.errors[0].code, int(Code::NeedsNetwork));
        // No translator is installed: the key, with the host and the network's reason.
        QVERIFY2(probe.errors[0].message.startsWith(QStringLiteral("DL Not Stored 127.0.")) &&
                     probe.errors[0].message.endsWith(QStringLiteral(" Net Refused..")),
                 qPrintable(probe.errors[0].message));
        QCOMPARE(probe.started, 0);
        QVERIFY(decoder.Available() <= 0);
        QVERIFY(
            std::all_of(probe.downloading.begin(), probe.downloading.end(), [](int s) { return s <= 0; }));
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
        QVERIFY(!decoder.Fetcher()->busy);

        QVERIFY2(gone.Server().Start(again), qPrintable(gone.Server().ErrorString()));
        probe.Clear();
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 2, 60000);
        QVERIFY(probe.errors.isEmpty());
        decoder.Stop(true);
    }

    // While the network trickles, the reader buffers; a seek back ends the wait at once, and a
    // stop ends it with no error.
    void bufferingSeekAndStop()
    {
        const MediaItem item = Media(TestMedia::Long, 0.3);
        DevServer::Fault slow = DevServer::Fault::Slow(4000);
        slow.times = -1;
        Server().ScriptMedia(name_, {slow});
        Decoder decoder;
        EngineProbe probe(decoder);
        Course(decoder);
        decoder.PlayItem(item, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(probe.painted > 0 && decoder.Available() >= 20, 20000);
        // Jump to the end of what is there, so the reader soon runs dry.
        decoder.Seek(decoder.Available() - 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(probe.loading.begin(), probe.loading.end(), [](double p) { return p < 1.0; }), 30000);
        probe.Clear();
        decoder.Seek(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.contains(true), 10000);
        // Reported when the second differs from the last one reported, which may have been 0.
        QVERIFY(probe.playing[probe.seeked.indexOf(true)] <= 1);
        QVERIFY(probe.loading.contains(1.0));

        probe.Clear();
        decoder.Seek(decoder.Available() - 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(probe.loading.begin(), probe.loading.end(), [](double p) { return p < 1.0; }), 60000);
        decoder.Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 2000);
        QVERIFY(!decoder.Fetcher()->busy);
        QVERIFY(probe.errors.isEmpty());
    }
};

VARNIO_TEST_MAIN(TestDownloader)
#include "tst_downloader.moc"
