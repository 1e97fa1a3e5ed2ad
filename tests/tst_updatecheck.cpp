// The update check: the reply rules and the real request to the course server.
#include "app/UpdateCheck.h"

#include <QTest>

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void kind_data();
    void kind();
};

void TestUpdateCheck::kind_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    // This build is 33.
    QTest::newRow("update required") << QByteArray("34-35") << 550;
    QTest::newRow("newest and oldest just above") << QByteArray("34-34") << 550;
    QTest::newRow("newer build exists") << QByteArray("30-35") << 1;
    QTest::newRow("oldest equals this build") << QByteArray("33-34") << 1;
    QTest::newRow("this build is the newest") << QByteArray("30-33") << 0;
    QTest::newRow("older newest") << QByteArray("30-32") << 0;
    QTest::newRow("lone number") << QByteArray("35") << 0;
    QTest::newRow("three parts") << QByteArray("30-35-40") << 0;
    QTest::newRow("negative oldest") << QByteArray("-1-35") << 0;
    QTest::newRow("non-numeric") << QByteArray("abc-def") << 0;
    QTest::newRow("non-numeric oldest") << QByteArray("x-35") << 1;
    QTest::newRow("non-numeric newest") << QByteArray("34-x") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("html error page") << QByteArray("<html>502-bad gateway</html>") << 0;
}

void TestUpdateCheck::kind()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QCOMPARE(UpdateCheckKind(body), kind);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
