// The configuration store: defaults, conversions and ranges at load, and writes.
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Puts raw bytes straight into the table, past Config::Write, so a test can plant text that is no
// number or a key Config does not know. Config sees the row only after a later Config::Load(). A
// failed QVERIFY marks the test as failed but returns from this helper only.
void Store(const QString& key, const QByteArray& val)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(val);
    QVERIFY(query.exec());
}

// Returns every row for the key, so comparing with a one-element list checks both the value and
// that no second row exists. A failed query gives an empty list, just like an absent key.
QList<QByteArray> Stored(const QString& key)
{
    QList<QByteArray> values;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(key);
    if (query.exec()) {
        while (query.next())
            values << query.value(0).toByteArray();
    }
    return values;
}

// Integer and boolean members by key, booleans as 0 or 1.
int Number(const Config& c, const QString& key)
{
    const QHash<QString, int> values = {
        {"vgpu", c.vgpu},         {"vhwd", c.vhwd},     {"vlow", c.vlow},     {"ppause", c.ppause},
        {"pcont", c.pcont},       {"pratea", c.pratea}, {"prate", c.prate},   {"pgain", c.pgain},
        {"vquality", c.vquality}, {"pcache", c.pcache}, {"dlfrom", c.dlfrom}, {"dltill", c.dltill},
        {"arate", c.arate},       {"amono", c.amono},   {"aamp", c.aamp},
    };
    // The fallback equals none of the expected values in numbers_data(), so a key missing from the
    // table above fails the comparison.
    return values.value(key, -12345);
}

} // namespace

// Config is one shared object, so each test first opens a fresh TempStorage; opening also brings
// the members back to what that database holds. Tests that plant rows afterwards must call
// Config::Load() before they compare.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void numbers_data();
    void numbers();
    void texts();
    void unknownKeysSkipped();
    void writes();
    void memberChangeWithoutWrite();
};

void TestConfig::defaults()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // No Load() here: the values checked are those that opening an empty database leaves behind.
    const Config& c = Config::Get();
    QCOMPARE(c.vgpu, false);
    QCOMPARE(c.vhwd, false);
    QCOMPARE(c.vlow, false);
    QCOMPARE(c.ppause, false);
    QCOMPARE(c.pcont, true);
    QCOMPARE(c.pratea, false);
    QCOMPARE(c.ltr, false);
    QCOMPARE(c.prate, 5);
    QCOMPARE(c.pgain, 50);
    QCOMPARE(c.vquality, 1);
    QCOMPARE(c.pcache, 2);
    QCOMPARE(c.dlfrom, -1);
    QCOMPARE(c.dltill, 0);
    QCOMPARE(c.arate, 0);
    QCOMPARE(c.amono, 0);
    QCOMPARE(c.aamp, 0);
    QCOMPARE(c.vapi, QStringLiteral("Auto"));
    QCOMPARE(c.adevice, QStringLiteral("Default Output Device"));
    QCOMPARE(c.asample, QStringLiteral("Auto"));
    QVERIFY(c.plang.isEmpty());
    QVERIFY(c.precs.isEmpty());
}

void TestConfig::numbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("vquality 0") << "vquality" << QByteArray("0") << 1;
    QTest::newRow("vquality -3") << "vquality" << QByteArray("-3") << 1;
    QTest::newRow("vquality 2") << "vquality" << QByteArray("2") << 2;
    // Numbers outside the range move to its nearest end: with 1 to 3 allowed, 7 becomes 3 and -3
    // becomes 1.
    QTest::newRow("vquality 7") << "vquality" << QByteArray("7") << 3;
    QTest::newRow("vquality abc") << "vquality" << QByteArray("abc") << 1;
    QTest::newRow("pcache 0") << "pcache" << QByteArray("0") << 1;
    QTest::newRow("pcache 50") << "pcache" << QByteArray("50") << 50;
    QTest::newRow("pcache 500") << "pcache" << QByteArray("500") << 100;
    // Unreadable text does not bring back the default of 2: it counts as 0, which the lower limit
    // raises to 1.
    QTest::newRow("pcache abc") << "pcache" << QByteArray("abc") << 1;
    QTest::newRow("amono 2 stays an integer") << "amono" << QByteArray("2") << 2;
    QTest::newRow("ppause 5 is true") << "ppause" << QByteArray("5") << 1;
    QTest::newRow("pcont 0") << "pcont" << QByteArray("0") << 0;
    // The default is true, so this too shows that unreadable text counts as 0 and not as an absent
    // key.
    QTest::newRow("pcont abc is false") << "pcont" << QByteArray("abc") << 0;
    QTest::newRow("dlfrom -1") << "dlfrom" << QByteArray("-1") << -1;
    QTest::newRow("dltill 24") << "dltill" << QByteArray("24") << 24;
    QTest::newRow("prate unranged") << "prate" << QByteArray("250") << 250;
    QTest::newRow("arate") << "arate" << QByteArray("48000") << 48000;
}

void TestConfig::numbers()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(int, loaded);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // The row must go in after the database is open and before Load(), or the member would keep
    // its default.
    Store(key, stored);
    Config::Load();
    QCOMPARE(Number(Config::Get(), key), loaded);
}

void TestConfig::texts()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    const QString device = QStringLiteral("Lautsprecher (Gerät) – 2");
    Store(QStringLiteral("adevice"), device.toUtf8());
    Store(QStringLiteral("plang"), QByteArray("Farsi"));
    Store(QStringLiteral("asample"), QByteArray("Int16"));
    Store(QStringLiteral("vapi"), QByteArray("gl"));
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once. The bytes 0xff and 0x80 are not valid UTF-8, so a detour through text would damage
    // them.
    const QByteArray raw("\x00\x01\xff\x80", 4);
    Store(QStringLiteral("precs"), raw);
    Config::Load();
    const Config& c = Config::Get();
    QCOMPARE(c.adevice, device);
    QCOMPARE(c.plang, QStringLiteral("Farsi"));
    QCOMPARE(c.asample, QStringLiteral("Int16"));
    QCOMPARE(c.vapi, QStringLiteral("gl"));
    QCOMPARE(c.precs, raw);
}

void TestConfig::unknownKeysSkipped()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // Keys must match exactly: upper case or a trailing space makes a different key, and prate
    // keeps its default of 5.
    Store(QStringLiteral("PRATE"), QByteArray("9"));
    Store(QStringLiteral("prate "), QByteArray("9"));
    // ltr is a real member, yet a stored row does not set it.
    Store(QStringLiteral("ltr"), QByteArray("1"));
    Config::Load();
    QCOMPARE(Config::Get().prate, 5);
    QCOMPARE(Config::Get().ltr, false);
}

void TestConfig::writes()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config& c = Config::Get();
    QVERIFY(c.Write(QStringLiteral("prate"), 3));
    // The second write must replace the first row; a plain insert would leave both 3 and 7 in the
    // list.
    QVERIFY(c.Write(QStringLiteral("prate"), 7));
    QCOMPARE(Stored(QStringLiteral("prate")), QList<QByteArray>{QByteArray("7")});
    QCOMPARE(c.prate, 5); // a write leaves the member alone

    QVERIFY(c.Write(QStringLiteral("pratea"), int(true)));
    QVERIFY(c.Write(QStringLiteral("dlfrom"), -1));
    QVERIFY(c.Write(QStringLiteral("precs"), QByteArray("\x00z", 2)));
    QCOMPARE(Stored(QStringLiteral("pratea")), QList<QByteArray>{QByteArray("1")});
    QCOMPARE(Stored(QStringLiteral("dlfrom")), QList<QByteArray>{QByteArray("-1")});
    QCOMPARE(Stored(QStringLiteral("precs")), QList<QByteArray>{QByteArray("\x00z", 2)});

    // Unlike Write(), SetLanguage() changes the member and the stored row together.
    c.SetLanguage(QStringLiteral("Farsi"));
    QCOMPARE(c.plang, QStringLiteral("Farsi"));
    QCOMPARE(Stored(QStringLiteral("plang")), QList<QByteArray>{QByteArray("Farsi")});

    // What was written is what the next start reads.
    Config::Load();
    // prate was still 5 in memory, so the 7 can only come from the table.
    QCOMPARE(Config::Get().prate, 7);
    QCOMPARE(Config::Get().pratea, true);
    QCOMPARE(Config::Get().plang, QStringLiteral("Farsi"));
}

void TestConfig::memberChangeWithoutWrite()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    QVERIFY(Config::Get().Write(QStringLiteral("prate"), 8));
    Config::Get().prate = 12; // moved in memory, the process then dies before the close
    // If closing saved the members, the reopened database would give 12; only the value passed to
    // Write() may survive.
    storage.CloseDatabase();
    QVERIFY(storage.OpenDatabase());
    QCOMPARE(Config::Get().prate, 8);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
VARNIO_TEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
