// The shell shared by every part: style sheet, addresses, direction mark, icons, title metrics
// and the extra CA file.
#include "support/EnvVar.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Build.h"
#include "app/Config.h"
#include "app/Shell.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

// Checks the results of Shell's static functions by calling them directly and comparing strings,
// pixmaps, font metrics and certificate lists. Each slot ending in _data fills a table, and the
// slot of the same name runs once per row. Environment variables set inside a test supply the
// hosts and the CA file. The help base and Qt's default SSL configuration outlive a single test,
// and Qt Test runs the slots in declaration order, so caFileMissing starts from whatever caFile
// left behind.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void styleSheet();
    void serviceUrl_data();
    void serviceUrl();
    void helpBase_data();
    void helpBase();
    void directionMark();
    void icons();
    void titleMetrics();
    void caFile();
    void caFileMissing();
};

void TestShell::styleSheet()
{
    const QString sheet = Shell::StyleSheet();
    QVERIFY(sheet.startsWith(QStringLiteral("Win {background: #000; border: 0px}WSide {background: #031415"
                                            "}#SHead {background: #0c2c96}#SHead QLabel {color: #FFF;")));
    QVERIFY(
        sheet.endsWith(QStringLiteral("#FFF}WSegment > #head > #name {font-size: 15px; font-weight: bold}")));
    QVERIFY(sheet.contains(QStringLiteral("stop:0 #d5d7e5, stop:1 #515ba4)}")));
    QVERIFY(sheet.contains(QStringLiteral("#submit {border-radius:5px; background: #00aa1b}")));
    QVERIFY(sheet.contains(QStringLiteral("#reset {background: #e40d41; font-weight: bold;")));

    // The capture runs up to the next semicolon or brace, so a rule with a fallback list such as
    // "klfont, Arial" would be captured whole and fail the last comparison.
    QStringList families;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("font-family: ([^;}]+)")).globalMatch(sheet);
    while (it.hasNext())
        families << it.next().captured(1);
    QCOMPARE(families.size(), 6);
    // removeDuplicates edits the list in place and returns how many entries it dropped: six equal
    // names lose five and leave one. The size therefore has to be checked before this line.
    QCOMPARE(families.removeDuplicates(), 5);
    QCOMPARE(families, QStringList{QStringLiteral("klfont")});
}

void TestShell::serviceUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    const QString query = QStringLiteral("?p=1&v=33&u=") + Build::PublisherId();
    // A null path, not merely an empty one, marks the row that calls ServiceUrl without an
    // argument.
    QTest::newRow("post form") << QString() << QStringLiteral("https://courses.test:8443/") + query;
    QTest::newRow("update check") << QStringLiteral("player/")
                                  << QStringLiteral("https://courses.test:8443/player/") + query;
    QTest::newRow("picture") << QStringLiteral("img/cover.jpg")
                             << QStringLiteral("https://courses.test:8443/img/cover.jpg") + query;
}

void TestShell::serviceUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    EnvVar host("VARNIO_SERVICE_HOST", "courses.test:8443");
    QCOMPARE(path.isNull() ? Shell::ServiceUrl() : Shell::ServiceUrl(path), url);
    // The expected addresses are built from the same PublisherId, so a wrong length would go
    // unnoticed in the comparison above.
    QCOMPARE(Build::PublisherId().size(), 24);
}

void TestShell::helpBase_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("base");
    QTest::newRow("Farsi") << "Farsi"
                           << "help.test/fa";
    QTest::newRow("English") << "English"
                             << "help.test/en";
    QTest::newRow("Kurdi") << "Kurdi"
                           << "help.test/ku";
    // The last part is at most the first two letters in lower case: "Farsi" gives "fa", "X" just
    // "x", and an empty name leaves the bare slash.
    QTest::newRow("one letter") << "X"
                                << "help.test/x";
    QTest::newRow("empty") << ""
                           << "help.test/";
}

void TestShell::helpBase()
{
    QFETCH(QString, language);
    QFETCH(QString, base);
    EnvVar host("VARNIO_HELP_HOST", "help.test");
    Shell::SetHelpBase(language);
    QCOMPARE(Shell::HelpBase(), base);
    QCOMPARE(Shell::HelpUrl(QStringLiteral("net")),
             QStringLiteral("https://") + base + QStringLiteral("/player/help/net"));
}

void TestShell::directionMark()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // Both directions are set explicitly, so the stored default doesn't matter. U+200E is the
    // left-to-right mark, U+200F the right-to-left one.
    Config::Get().ltr = true;
    QCOMPARE(Shell::DirectionMark(), QChar(0x200E));
    Config::Get().ltr = false;
    QCOMPARE(Shell::DirectionMark(), QChar(0x200F));
}

void TestShell::icons()
{
    Shell::FillIcons();
    for (const char* key : {"vid", "aud", "exm", "txt", "dls"}) {
        const QPixmap icon = Shell::Icon(QLatin1String(key));
        QVERIFY2(!icon.isNull(), key);
        // A pixmap's size is in device pixels, so it is divided by the ratio: 26x26 at ratio 2
        // counts as 13x13.
        QCOMPARE(icon.size() / icon.devicePixelRatio(), QSize(13, 13));
    }
    for (const char* key : {"uw", "ub", "dw", "db"})
        QCOMPARE(Shell::Icon(QLatin1String(key)).size() / Shell::Icon(QLatin1String(key)).devicePixelRatio(),
                 QSize(15, 15));
    // The down arrows are the up arrows turned half a circle.
    const QTransform half = QTransform().rotate(180);
    // A half turn moves whole pixels without blending, so the images can be compared exactly.
    QCOMPARE(Shell::Icon(QStringLiteral("dw")).toImage(),
             Shell::Icon(QStringLiteral("uw")).toImage().transformed(half));
    QCOMPARE(Shell::Icon(QStringLiteral("db")).toImage(),
             Shell::Icon(QStringLiteral("ub")).toImage().transformed(half));
    // Blank or symmetric arrows would pass the two comparisons above; this one rules them out.
    QVERIFY(Shell::Icon(QStringLiteral("uw")).toImage() != Shell::Icon(QStringLiteral("dw")).toImage());
    QVERIFY(Shell::Icon(QStringLiteral("nope")).isNull());
}

void TestShell::titleMetrics()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    Shell::MakeTitleMetrics();
    // The tolerance below accepts widths from 70 to 86.
    const QFontMetrics& metrics = Shell::TitleMetrics();
    // Sized from a probe so that an average character is about 78 pixels wide.
    QVERIFY2(qAbs(metrics.averageCharWidth() - 78) <= 8,
             qPrintable(QString::number(metrics.averageCharWidth())));
    // Compares addresses, not values: a second call must hand out the same object.
    QCOMPARE(&Shell::TitleMetrics(), &metrics);
}

void TestShell::caFile()
{
    QTemporaryDir dir;
    const QString pem = dir.filePath(QStringLiteral("ca.pem"));
    QProcess openssl;
    // Makes a self-signed certificate; -nodes leaves the key without a passphrase, so openssl has
    // nothing to prompt for.
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                              "-subj", "/CN=Varnio Shell Test CA", "-keyout",
                                              dir.filePath(QStringLiteral("ca.key")), "-out", pem});
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    const QList<QSslCertificate> mine = QSslCertificate::fromPath(pem);
    // Also guards mine.first() below, since a failed comparison leaves the test.
    QCOMPARE(mine.size(), 1);

    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    {
        // The variable is needed only during the call; the checks after this block read the
        // process-wide default configuration.
        EnvVar file("VARNIO_CA_FILE", pem.toUtf8());
        Shell::InstallCaFile();
    }
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    QVERIFY(trusted.contains(mine.first()));
    // Added to the system's roots, not instead of them.
    for (const QSslCertificate& root : system)
        QVERIFY(trusted.contains(root));
    // Adding a root must leave peer verification at Qt's default mode.
    QCOMPARE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::AutoVerifyPeer);
}

void TestShell::caFileMissing()
{
    // Taken from the current default, not the system's list, because caFile may already have added
    // its certificate in this process.
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    EnvVar file("VARNIO_CA_FILE", "/nonexistent/ca.pem");
    // Has to be registered before the call that warns. It also fails the test if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("holds no certificate")));
    Shell::InstallCaFile();
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
}

VARNIO_TEST_MAIN(TestShell)
#include "tst_shell.moc"
