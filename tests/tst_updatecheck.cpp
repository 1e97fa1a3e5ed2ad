// The update check: the reply rules and the real request to the course server.
#include "support/DevServerFixture.h"
#include "support/TestMain.h"

#include "app/Build.h"
#include "app/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslError>
#include <QTest>

namespace {

// Runs one update check and returns what it asked to show once the reply has been handled.
QList<int> Check(QNetworkAccessManager* network)
{
    QList<int> shown;
    // The spy is attached before the request starts, so its finished signal cannot be missed.
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    UpdateCheck(network, [&shown](int kind) { shown << kind; });
    if (!finished.wait(30000))
        return {-1};
    QTest::qWait(0); // the check's own handler runs in the same delivery
    return shown;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariant, so the pointer and list types carried by
        // finished and sslErrors are registered before a spy records them.
        qRegisterMetaType<QNetworkReply*>();
        qRegisterMetaType<QList<QSslError>>();
    }
    void kind_data();
    void kind();
    void server_data();
    void server();
    void untrustedServer();
    void unreachableServer();
};

void TestUpdateCheck::kind_data()
{
    QTest::addColumn<QByteArray>("body");
    // Expected result for a body of the form oldest-newest: 550 when both numbers are above 33, 1
    // when only the newest is, 0 when there is nothing to show.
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
    // The minus sign is also the separator, so this text has three pieces: an empty one, 1 and 35.
    QTest::newRow("negative oldest") << QByteArray("-1-35") << 0;
    QTest::newRow("non-numeric") << QByteArray("abc-def") << 0;
    // An unreadable oldest number does not hide a newer build: 35 is above 33, so the milder
    // notice is still expected.
    QTest::newRow("non-numeric oldest") << QByteArray("x-35") << 1;
    // Here 34 alone would be above this build, but without a readable newest number nothing is
    // shown.
    QTest::newRow("non-numeric newest") << QByteArray("34-x") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // The page holds exactly one dash, so it has two parts like a real reply, but neither is a
    // number.
    QTest::newRow("html error page") << QByteArray("<html>502-bad gateway</html>") << 0;
}

void TestUpdateCheck::kind()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QCOMPARE(UpdateCheckKind(body), kind);
}

void TestUpdateCheck::server_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("34-35") << QByteArray("34-35") << QList<int>{550};
    QTest::newRow("30-35") << QByteArray("30-35") << QList<int>{1};
    // Kind 0 never reaches the callback, so the expected list is empty rather than holding a 0.
    QTest::newRow("30-33") << QByteArray("30-33") << QList<int>{};
    QTest::newRow("35") << QByteArray("35") << QList<int>{};
    QTest::newRow("non-numeric") << QByteArray("new-build") << QList<int>{};
}

void TestUpdateCheck::server()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, shown);
    DevServerFixture fixture;
    QVERIFY2(fixture.Ok(), qPrintable(fixture.Server().ErrorString()));
    fixture.Server().SetUpdateReply(body);
    QNetworkAccessManager network;
    QCOMPARE(Check(&network), shown);

    const QList<DevServer::ServiceRequest> requests = fixture.Server().ServiceRequests();
    // QCOMPARE leaves the test on a mismatch, so the first() calls below run only on a list with
    // one entry.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QStringLiteral("GET"));
    QCOMPARE(requests.first().path, QStringLiteral("/player/"));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("p")), QStringLiteral("1"));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("v")), QString::number(Build::BuildNumber));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("u")), Build::PublisherId());
}

void TestUpdateCheck::untrustedServer()
{
    // A certificate nobody trusts: the reply fails, whatever the body says.
    DevServer::Options options;
    options.untrusted = true;
    DevServerFixture fixture(options);
    QVERIFY2(fixture.Ok(), qPrintable(fixture.Server().ErrorString()));
    // Over a working connection this body shows 550, as in server(), so an empty list here comes
    // from the failed reply.
    fixture.Server().SetUpdateReply("34-35");
    QNetworkAccessManager network;
    QSignalSpy sslErrors(&network, &QNetworkAccessManager::sslErrors);
    QCOMPARE(Check(&network), QList<int>{});
    // Ties the failure to the certificate; an unrelated network error would also have shown
    // nothing.
    QVERIFY(!sslErrors.isEmpty());
}

void TestUpdateCheck::unreachableServer()
{
    DevServerFixture fixture;
    QVERIFY2(fixture.Ok(), qPrintable(fixture.Server().ErrorString()));
    fixture.Server().SetUpdateReply("34-35");
    fixture.Server().Stop();
    QNetworkAccessManager network;
    // The request must still finish, with an error: a hang would return -1 and fail the
    // comparison.
    QCOMPARE(Check(&network), QList<int>{});
}

VARNIO_TEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
