/*
 * Pins down how CacheFile lays out headers and names, and how Downloader builds addresses, judges
 * a file on disk, rounds missing space and orders servers. Slots with a _data partner run once per
 * row, reading its columns through QFETCH. The slots that build a Downloader give it an open QFile
 * in a temporary folder and a mutex, both declared first so that they outlive it. Prepare can
 * leave a fetch queued, so stop is set before the event loop gets a turn.
 */
#include "player/CacheFile.h"
#include "player/Downloader.h"
#include "player/EX.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

namespace {

// Twelve different bytes, so an id read from a wrong offset cannot match by chance.
const QByteArray kId = QByteArray::fromHex("00112233445566778899aabb");

} // namespace

class TestCacheFile : public QObject {
    Q_OBJECT

private slots:
    void headers_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("idOffset");
        // An idOffset of -1 means no id is stored; a size of -1 marks an unknown version.
        QTest::newRow("0") << 0 << 186 << -1;
        QTest::newRow("1") << 1 << 184 << 13;
        QTest::newRow("2") << 2 << 186 << 15;
        QTest::newRow("3") << 3 << 184 << 13;
        QTest::newRow("4") << 4 << -1 << -1;
        QTest::newRow("255") << 255 << -1 << -1;
    }
    void headers()
    {
        QFETCH(int, version);
        QFETCH(int, size);
        QFETCH(int, idOffset);
        QCOMPARE(CacheFile::HeaderSize(version), size);
        QCOMPARE(CacheFile::IdOffset(version), idOffset);
        // Unknown versions still get a header, so tests can serve what a newer server would.
        const QByteArray header = CacheFile::MakeHeader(version, kId);
        // An unknown version falls back to a 184-byte header with the id at 13, the layout of
        // versions 1 and 3.
        QCOMPARE(header.size(), size < 0 ? 184 : size);
        // Where char is signed, version 255 would read back as -1 without the unsigned cast.
        QCOMPARE(int(static_cast<unsigned char>(header.at(0))), version);
        // The zero count equals the header size, so every byte of a version 0 header is zero.
        if (version == 0)
            QCOMPARE(header.count('\0'), 186);
        else
            QCOMPARE(header.mid(idOffset < 0 ? 13 : idOffset, 12), kId);
    }

    void names()
    {
        QCOMPARE(CacheFile::FileName(kId, false), QString("00112233445566778899aabb.kelo"));
        QCOMPARE(CacheFile::FileName(kId, true), QString("00112233445566778899aabbL.kelo"));
    }

    void url()
    {
        // The two host parts are joined with nothing between them, so the split may fall inside
        // the address.
        QCOMPARE(Downloader::Url("http://127.0.4", ".1:8080/l/a/c/x.kelo", 186, 2, 1),
                 QString("http://127.0.4.1:8080/l/a/c/x.kelo?bytes=186&r=2&f=1&v=33"));
    }

    // How Prepare judges a file before any request: whether playback may start at once, the
    // version it will ask for, or the failure it raises.
    void prepare_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("payload");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("fetching");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("failure");
        const QByteArray payload(1000, 'p');
        QTest::newRow("missing") << QByteArray() << 1000 << false << true << 3 << -1;
        QTest::newRow("complete v3") << TestMedia::Wrap(payload, 3, kId) << 1000 << true << false << 3 << -1;
        QTest::newRow("complete v0") << TestMedia::Wrap(payload, 0, kId) << 1000 << true << false << 0 << -1;
        // 186 + 999 = 1185 of 1186 bytes: not playable yet, and the fetch keeps asking for version
        // 0.
        QTest::newRow("v0 short by one")
            << TestMedia::Wrap(payload.left(999), 0, kId) << 1000 << false << true << 0 << -1;
        // The 184-byte header plus 2 payload bytes gives 186, the smallest partial version 3 file
        // that is ready; the next row has 185 and is not.
        QTest::newRow("partial v3 of 186")
            << TestMedia::Wrap(payload.left(2), 3, kId) << 1000 << true << true << 3 << -1;
        QTest::newRow("partial v3 of 185")
            << TestMedia::Wrap(payload.left(1), 3, kId) << 1000 << false << true << 3 << -1;
        // Versions 1 and 2 are not ready while partial, even with far more than 186 bytes on disk.
        QTest::newRow("partial v1") << TestMedia::Wrap(payload.left(500), 1, kId) << 1000 << false << true
                                    << 1 << -1;
        QTest::newRow("partial v2") << TestMedia::Wrap(payload.left(500), 2, kId) << 1000 << false << true
                                    << 2 << -1;
        // Only the version byte changes, so the id is still found at 13 and the failure is 581,
        // not the 16 of the last row. When a failure is expected, the ready, fetching and version
        // columns are not compared.
        QTest::newRow("version 4") << TestMedia::Wrap(payload, 3, kId).replace(0, 1, "\x04") << 1000 << false
                                   << false << 4 << 581;
        QTest::newRow("version 255") << TestMedia::Wrap(payload, 3, kId).replace(0, 1, "\xff") << 1000
                                     << false << false << 255 << 581;
        // No known version and no id where a newer format keeps it: damaged, not newer.
        QTest::newRow("unreadable header") << QByteArray(400, '\x7f') << 1000 << false << false << 127 << 16;
    }
    void prepare()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, payload);
        QFETCH(bool, ready);
        QFETCH(bool, fetching);
        QFETCH(int, failure);
        QFETCH(int, version);
        QTemporaryDir dir;
        QFile file(dir.filePath("x.kelo"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(content);
        std::mutex mutex;
        Downloader downloader(file, mutex);
        // Matches the -1 in the failure column, so one compare catches both an unexpected
        // exception and a missing one.
        int raised = -1;
        bool result = false;
        try {
            result = downloader.Prepare(QString::fromLatin1(kId.toHex()), payload, 1);
        } catch (const EX& ex) {
            raised = ex.code;
        }
        // The queued fetch must not reach a network.
        downloader.stop = true;
        // A failed compare leaves the slot at once, so stop has to be set before the first of
        // them.
        QCOMPARE(raised, failure);
        if (failure < 0) {
            QCOMPARE(result, ready);
            QCOMPARE(bool(downloader.headerReady), ready);
            QCOMPARE(bool(downloader.busy), fetching);
            QCOMPARE(int(downloader.version), version);
            // The count includes the header: 186 for the row with 2 payload bytes, not 2.
            QCOMPARE(qint64(downloader.bytes), qint64(content.size()));
        }
        // Delivers the queued fetch while the downloader still exists; with stop set it has to end
        // with busy cleared.
        QCoreApplication::processEvents();
        QVERIFY(!downloader.busy);
    }

    void shortfall_data()
    {
        QTest::addColumn<qint64>("missing");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<int>("mib");
        QTest::newRow("fits") << qint64(100) << qint64(100) << -1;
        // A negative free space means it could not be told, and that does not block the download.
        QTest::newRow("unknown space") << qint64(100) << qint64(-1) << -1;
        QTest::newRow("one byte short") << qint64(101) << qint64(100) << 1;
        QTest::newRow("3.9 MiB short") << qint64(4 * 1048576 - 1) << qint64(0) << 4;
        // The shortfall rounds up to whole MiB: 3145729 - 1048576 = 2097153 bytes, one over 2 MiB,
        // gives 3. One byte less gives exactly 2.
        QTest::newRow("2 MiB and a byte") << qint64(3 * 1048576 + 1) << qint64(1048576) << 3;
        QTest::newRow("exactly 2 MiB") << qint64(3 * 1048576) << qint64(1048576) << 2;
    }
    void shortfall()
    {
        QFETCH(qint64, missing);
        QFETCH(qint64, available);
        QFETCH(int, mib);
        QCOMPARE(Downloader::Shortfall(missing, available), mib);
    }

    void noSpace()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("x.kelo"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(TestMedia::Wrap(QByteArray(100, 'p'), 3, kId));
        std::mutex mutex;
        Downloader downloader(file, mutex);
        QString asked;
        // Replaces the real disk query with a fixed 1 MiB free on a volume called Disk.
        downloader.SetSpace([&](const QString& path) {
            asked = path;
            return Downloader::Space{1048576, QStringLiteral("Disk")};
        });
        try {
            // The leading 100 is the payload already on disk, so only the rest counts as missing.
            downloader.Prepare("x", 100 + 5 * 1048576 + 10, 1);
            QFAIL("no failure");
        } catch (const EX& ex) {
            QCOMPARE(ex.code, 14);
            QCOMPARE(ex.sub, 5); // 5 MiB + 10 missing, 1 MiB free: 4 MiB and 10 bytes short
            // The volume name is followed by U+200E, the left-to-right mark, which is invisible in
            // a failure printout.
            QCOMPARE(ex.message, QString("Disk") + QChar(0x200E));
        }
        QCOMPARE(asked, file.fileName());
        // The exception has to leave no fetch pending, so no events need processing here.
        QVERIFY(!downloader.busy);
    }

    void servers_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("servers");
        QTest::newRow("0 counts as 1") << 0 << QList<int>{0};
        QTest::newRow("-7 counts as 1") << -7 << QList<int>{0};
        QTest::newRow("1") << 1 << QList<int>{0};
        // Bit n of the mask selects server n: 5 is binary 101, hence 0 and 2.
        QTest::newRow("5") << 5 << QList<int>{0, 2};
        QTest::newRow("bits above 9 ignored") << (1 << 10 | 1 << 9) << QList<int>{9};
        QTest::newRow("all") << 1023 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void servers()
    {
        QFETCH(int, mask);
        QFETCH(QList<int>, servers);
        QTemporaryDir dir;
        QFile file(dir.filePath("x.kelo"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        std::mutex mutex;
        Downloader downloader(file, mutex);
        QSet<QVector<int>> orders;
        // With two servers in fair random order, 200 rounds practically cannot miss one of the
        // orders. No events run inside the loop, so whatever Prepare queues waits until stop is
        // set.
        for (int i = 0; i < 200; ++i) {
            downloader.Prepare("x", 1000, mask);
            downloader.stop = true;
            QVector<int> got = downloader.Servers();
            // Recorded before sorting, because the set is there to tell orders apart; the sorted
            // copy then checks only which servers were chosen.
            orders.insert(got);
            std::sort(got.begin(), got.end());
            QCOMPARE(QList<int>(got.begin(), got.end()), servers);
        }
        QCoreApplication::processEvents();
        // The shuffle reaches every order of a short list.
        if (servers.size() == 2)
            QCOMPARE(orders.size(), 2);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this source file
// rather than in a header.
VARNIO_TEST_GUILESS_MAIN(TestCacheFile)
#include "tst_cachefile.moc"
