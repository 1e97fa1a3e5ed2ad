// Hostile input and trust: TLS refused for unknown CAs, identifiers that never become odd file
// names, SQL only through "?" parameters, deletion limited to the course's own files, and a
// corrupt database leading to the error report and a fresh database.
// ctest: timeout=600
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/EngineProbe.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Activation.h"
#include "app/Config.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/RefreshReply.h"
#include "app/Shell.h"
#include "app/UpdateCheck.h"
#include "app/Win.h"
#include "course/Document.h"
#include "course/MError.h"
#include "course/MediaItem.h"
#include "library/SDownloads.h"
#include "library/WCourse.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/WMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// In milliseconds. The waits end as soon as their condition holds, so only a failing test uses the
// full 30 seconds.
constexpr int kWait = 30000;

// Works on the default connection, so a database has to be open. The names are sorted to let two
// calls be compared as lists, and sqlite_master holds indexes as well as tables. A failed query
// gives an empty list.
QStringList Tables()
{
    QStringList names;
    QSqlQuery query;
    query.exec(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Each text would change a statement it was pasted into: closing quotes, a second statement, a
// condition that always holds, the marks of QString::arg and of bound parameters, letters outside
// ASCII, and backslashes with a control byte. hostileTextsStayData depends on the order: it
// compares the stored download names with this list and expects the last entry in the course row.
QStringList Hostile()
{
    return {QStringLiteral("x'); DROP TABLE courses; --"),
            QStringLiteral("\"; DELETE FROM configs; --"),
            QStringLiteral("a' OR '1'='1"),
            QStringLiteral("%1 %2 ?; ?"),
            QStringLiteral("ن'ام;\""),
            QString::fromUtf8("\\'\\\"\x01")};
}

// A file that can't be opened reads as empty, just like an empty file. The source scan skips both,
// since neither contains "QSql".
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data runs once per
// row. The tests share no members: those that need a database hold a TempStorage as a local, so
// rows written by one are not seen by the next.
class TestSecurity : public QObject {
    Q_OBJECT

private slots:
    void untrustedCertificateRefused();
    void updateCheckIgnoresUntrustedServer();
    void engineRefusesMalformedIds_data();
    void engineRefusesMalformedIds();
    void documentIdsAreTwelveBytesOrNone_data();
    void documentIdsAreTwelveBytesOrNone();
    void downloadRowsWithMalformedIdsNeverFetch();
    void pictureNamesStayInData_data();
    void pictureNamesStayInData();
    void hostileTextsStayData();
    void activationCodesRejectStatementText();
    void statementsNeverBuiltFromText();
    void deleteFilesSparesForeignFiles();
    void corruptDatabaseReportsAndResets();
    void refreshStampOutOfRange_data();
    void refreshStampOutOfRange();
};

void TestSecurity::untrustedCertificateRefused()
{
    // The server presents a certificate from a CA nobody trusts; the program's own CA file is
    // still installed, so only the verification can refuse it. Every kind of request goes
    // through the program's own window: update check, refresh, pictures, activation, exam
    // check, upload.
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServer::Options options;
    options.untrusted = true;
    DevServerFixture fx(options);
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    DevServer::Course course = fx.AddSampleCourse();
    fx.Server().SetPicture(QStringLiteral("pic.png"), "png");
    // The row is stored together with its document. The refresh is bound to fail here, so this
    // copy is what lets the course open and ask for its pictures.
    CourseRows::Add(course.lid, course.cid, course.info, &course.data, course.sync);

    Win win;
    QHash<QString, int> refused;
    int accepted = 0;
    // Sorts each finished request by how it ended. Only a failed TLS handshake counts as refused.
    // Any other outcome, even a different error such as a closed connection, raises accepted, so a
    // server that is simply down can't pass for a refused certificate. GET requests are counted by
    // path, the rest together under "POST".
    connect(win.Network(), &QNetworkAccessManager::finished, this, [&](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::SslHandshakeFailedError)
            ++refused[reply->operation() == QNetworkAccessManager::GetOperation ? reply->url().path()
                                                                                : QStringLiteral("POST")];
        else
            ++accepted;
    });
    // The refresh fails, the stored document opens and its pictures are asked for.
    QVERIFY(CourseRows::Open(win, course.lid, course.cid));
    QVERIFY2(win.IsCourseOpen(), qPrintable(win.Main()->Error()->MessageLabel()->text()));
    win.Activate(course.code);
    win.ExamCheck(DevServer::RandomId(), nullptr);
    // The length 4 is given explicitly because the bytes contain zeros. Without it QByteArray
    // would stop at the first one and append nothing.
    const QByteArray payload = DevServer::RandomId() + QByteArray("\x00\x01\x00\x04", 4);
    win.Upload(-1, payload, false);
    // value() gives 0 for a path not seen yet, so the condition stays false until all the requests
    // have failed. The counts are compared for equality, so a request sent twice makes the wait
    // time out as well.
    QTRY_VERIFY_WITH_TIMEOUT(refused.value(QStringLiteral("/player/")) == 1 &&
                                 refused.value(QStringLiteral("/img/pic.png")) == 1 &&
                                 refused.value(QStringLiteral("/img/cover.png")) == 1 &&
                                 refused.value(QStringLiteral("POST")) == 4,
                             kWait);
    QCOMPARE(accepted, 0);
    // The server's own record is checked too: a handshake that fails ends before the request is
    // sent, so neither the activation code nor the payload has left the program.
    QVERIFY(fx.Server().ServiceRequests().isEmpty());
    QVERIFY(!QFile::exists(
        QDir(CourseRows::Read(course.lid, course.cid).path).filePath(QStringLiteral("data/pic.png"))));
    // The refused upload keeps its row, so its payload is still stored after the failure.
    QSqlQuery uploads(QStringLiteral("SELECT COUNT(*) FROM uploads"));
    QVERIFY(uploads.next());
    QCOMPARE(uploads.value(0).toInt(), 1);
}

void TestSecurity::updateCheckIgnoresUntrustedServer()
{
    DevServer::Options options;
    options.untrusted = true;
    DevServerFixture fx(options);
    QVERIFY(fx.Ok());
    fx.Server().SetUpdateReply("34-35"); // would demand an update if it were believed
    QNetworkAccessManager network;
    int shown = 0;
    // The spy has to be in place before the check sends its request. Waiting for a finished reply
    // also keeps the test from passing merely because nothing was asked, in which case shown would
    // be 0 too.
    QSignalSpy finished(&network, &QNetworkAccessManager::finished);
    UpdateCheck(&network, [&](int) { ++shown; });
    QVERIFY(finished.wait(kWait));
    QTest::qWait(0); // the check's own handler runs in the same delivery
    QCOMPARE(shown, 0);
}

// The rows lie on both sides of the twelve bytes an id has. The last one is a good id in its
// document spelling: 24 characters of hexadecimal text where the engine expects the 12 raw bytes.
void TestSecurity::engineRefusesMalformedIds_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("11 bytes") << QByteArray(11, 'a');
    QTest::newRow("13 bytes") << QByteArray(13, 'a');
    QTest::newRow("24 hex digits as text") << QByteArray("0123456789abcdef01234567");
}

// The id is put straight into a MediaItem, past the document parser, so the refusal has to come
// from the engine itself. It must report code 11 and leave no file in the course folder.
void TestSecurity::engineRefusesMalformedIds()
{
    QFETCH(QByteArray, id);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    QTemporaryDir folder;
    Decoder decoder;
    EngineProbe probe(decoder);
    decoder.Course(QDir(folder.path()), QStringLiteral(".1:1/x/"));
    // Size and cdn are filled in the same way for each row, which leaves the id as the only thing
    // that differs.
    MediaItem item;
    item.id = id;
    item.size[0] = 1000;
    item.cdn[0] = 1;
    decoder.PlayItem(item, nullptr);
    // The error arrives while events are being processed, so the test polls for it instead of
    // reading it right after PlayItem. Only the first error's code is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!probe.errors.isEmpty(), kWait);
    QCOMPARE(probe.errors.first().code, 11);
    decoder.Stop(true);
    // Hidden files are listed as well, because a cache name made from an empty id would start with
    // the dot of ".kelo", which hides it on Unix.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A good id is 24 hexadecimal digits in either case. The path, slash, query and spaces rows are 24
// characters long too, so a length check alone would let them through. Lenient decoding is not
// enough either: QByteArray::fromHex skips characters that are not digits, and the 23 digits left
// in the spaces row would still give 12 bytes.
void TestSecurity::documentIdsAreTwelveBytesOrNone_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << "0123456789abcdef01234567" << true;
    QTest::newRow("upper") << "0123456789ABCDEF01234567" << true;
    QTest::newRow("path") << "../../../../etc/passwd00" << false;
    QTest::newRow("slash") << "0123456789abcdef0123/567" << false;
    QTest::newRow("short") << "0123" << false;
    QTest::newRow("long") << "0123456789abcdef012345678" << false;
    QTest::newRow("query") << "0123456789abcdef0123?a=1" << false;
    QTest::newRow("spaces") << " 123456789abcdef01234567" << false;
}

void TestSecurity::documentIdsAreTwelveBytesOrNone()
{
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    const QJsonObject element{{QStringLiteral("_id"), hex}};
    const QByteArray id = Doc::Id(element);
    // A bad id becomes empty and is never shortened or padded. MediaItem::FromJson has to agree
    // with Doc::Id, as the item's id is what the cache file is named after.
    QCOMPARE(id.size(), valid ? 12 : 0);
    const MediaItem item = MediaItem::FromJson(element);
    QCOMPARE(item.id, id);
    if (valid) {
        // The digits must come out in lower case even for the upper row, because the name is built
        // from the decoded bytes and not from the document's text. The pattern accepts the
        // optional L for both calls, so it doesn't tell which flag value adds it.
        static const QRegularExpression name(QStringLiteral("^[0-9a-f]{24}L?\\.kelo$"));
        QVERIFY(name.match(CacheFile::FileName(item.id, false)).hasMatch());
        QVERIFY(name.match(CacheFile::FileName(item.id, true)).hasMatch());
    }
}

// The ids are handed to the pane as raw bytes of length 7, 0 and 13, without the document parser
// in between. The rows must end by themselves, with no media request on the server and nothing in
// the course folder.
void TestSecurity::downloadRowsWithMalformedIdsNeverFetch()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course course = fx.AddSampleCourse();
    const QString folder = storage.Root() + QStringLiteral("/course");
    QVERIFY(CourseRows::AddFolder(course, folder));

    SDownloads pane;
    pane.SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    pane.Add(course.lid, course.cid, QByteArray("../../x"), 0, 100, QStringLiteral("path"));
    pane.Add(course.lid, course.cid, QByteArray(), 0, 100, QStringLiteral("empty"));
    pane.Add(course.lid, course.cid, QByteArray(13, '\x01'), 0, 100, QStringLiteral("long"));
    // With the clock fixed at 12, a window from 0 to 24 is open whatever the real time is. The
    // rows are therefore free to start, and the missing requests are due to the ids and not to a
    // closed window.
    pane.SetWindow(0, 24);
    // Each row is refused before it asks the network.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // A code below 1 means that the row is still undecided. The lambda is run again on
            // each poll until no such row is left.
            for (WDownload* row : pane.Rows())
                if (row->code < 1)
                    return false;
            return true;
        }(),
        kWait);
    QVERIFY(fx.Server().MediaRequests().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    for (WDownload* row : pane.Rows())
        QVERIFY(row->code >= 1);
}

// Some names climb only once they are resolved: under data, "a/../../x.png" becomes "x.png" beside
// the data folder. The backslash, drive and UNC forms have a special meaning on Windows only, but
// they are expected to be refused on every platform.
void TestSecurity::pictureNamesStayInData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow("plain") << "a.png" << true;
    QTest::newRow("parent") << "../x.png" << false;
    QTest::newRow("deep parent") << "a/../../x.png" << false;
    QTest::newRow("backslash parent") << "..\\x.png" << false;
    QTest::newRow("absolute") << "/etc/x.png" << false;
    QTest::newRow("drive") << "C:x.png" << false;
    QTest::newRow("unc") << "\\\\host\\x.png" << false;
    QTest::newRow("dots only") << ".." << false;
}

void TestSecurity::pictureNamesStayInData()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    // The same name is placed in a top-level img, in an imgs list and in a nested item. A refused
    // name must be missing from the result, so none of the three places may let it through.
    const QJsonArray data{
        QJsonObject{{QStringLiteral("img"), name}},
        QJsonObject{{QStringLiteral("imgs"), QJsonArray{name}},
                    {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("img"), name}}}}}};
    const QStringList images = Doc::Images(data);
    QCOMPARE(images.contains(name), kept);
    for (const QString& image : images) {
        // cleanPath works on the text alone, so no such folder has to exist. "../x.png" would turn
        // into "/course/x.png" and fail the prefix test below.
        const QString path = QDir::cleanPath(QStringLiteral("/course/data/") + image);
        QVERIFY2(path.startsWith(QLatin1String("/course/data/")), qPrintable(path));
    }
}

// Sends each text through the places that store text and reads it back unchanged, except for the
// access segment, which must come back empty. The object list taken at the start and the version
// row read at the end show that no part of a text was run as a statement.
void TestSecurity::hostileTextsStayData()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    const QStringList before = Tables();
    const QByteArray lid = DevServer::RandomId();
    const QByteArray cid = DevServer::RandomId();
    int n = 0;
    for (const QString& text : Hostile()) {
        ++n;
        // Configuration keys and values.
        QVERIFY(Config::Get().Write(text, text.toUtf8()));
        // Read with a query of its own instead of through Config, so the comparison is with the
        // stored row. The key is bound here too, so the row is found only if the key was stored
        // unchanged.
        QSqlQuery read;
        read.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
        read.addBindValue(text);
        QVERIFY(read.exec() && read.next());
        QCOMPARE(QString::fromUtf8(read.value(0).toByteArray()), text);

        // A course row with hostile info, path and name, as adding a course writes it.
        QSqlQuery course;
        // lid and cid stay the same in each pass, so every text replaces the row of the one before
        // and a single row is left, holding the last text. REPLACE removes the old row first,
        // which sets columns not named here back to their defaults.
        course.prepare(
            QStringLiteral("REPLACE INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
        const QByteArray info =
            QJsonDocument(QJsonObject{{QStringLiteral("name"), text}}).toJson(QJsonDocument::Compact);
        course.addBindValue(lid);
        course.addBindValue(cid);
        course.addBindValue(info);
        course.addBindValue(text);
        course.addBindValue(n);
        QVERIFY(course.exec());

        // The learner record and access segment kept for the course.
        CourseStore::SetLearner(lid, cid, QJsonObject{{QStringLiteral("note"), text}});
        QCOMPARE(CourseStore::Learner(lid, cid).value(QStringLiteral("note")).toString(), text);
        // The note above may hold any text, but an access value must have the form of a segment.
        // The test asks only that nothing comes back out, neither from Access nor in the prefix
        // built for media.
        CourseStore::SetAccess(lid, cid, text);
        QCOMPARE(CourseStore::Access(lid, cid), QString()); // not a segment: never used in a URL
        QCOMPARE(CourseStore::MediaPrefix(lid, cid), QString());
    }
    // Download names through the download list.
    {
        // The inner block destroys the pane before the table is read, so the names compared below
        // come from the stored rows. The fourth argument alternates between 0 and 1, and the
        // random ids keep the six rows apart.
        SDownloads pane;
        int k = 0;
        for (const QString& text : Hostile())
            pane.Add(lid, cid, DevServer::RandomId(), k++ % 2, 100, text);
        QCOMPARE(pane.Rows().size(), Hostile().size());
    }
    // Ordering by id gives the order of insertion, so the names can be compared with Hostile() as
    // a list.
    QSqlQuery names(QStringLiteral("SELECT name FROM downloads ORDER BY id"));
    QStringList stored;
    while (names.next())
        stored << names.value(0).toString();
    QCOMPARE(stored, Hostile());
    QSqlQuery row(QStringLiteral("SELECT path FROM courses"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), Hostile().last());
    QCOMPARE(Tables(), before);
    // The second hostile text would have emptied configs if it had run. The version row is not
    // written by this test, so finding it with its value shows that the table was left alone.
    QSqlQuery ver(QStringLiteral("SELECT val FROM configs WHERE key='ver'"));
    QVERIFY(ver.next());
    QCOMPARE(ver.value(0).toByteArray(), QByteArray("1"));
}

// A code that holds statement text is refused as a whole, not cut off at the first odd character,
// and this applies to the link form too. The last check makes sure that an ordinary code still
// passes, since a function refusing everything would satisfy the others.
void TestSecurity::activationCodesRejectStatementText()
{
    for (const QString& text : Hostile())
        QCOMPARE(Activation::Code(text), QString());
    QCOMPARE(Activation::Code(QStringLiteral("varnio:add?code=x';DROP TABLE courses")), QString());
    QVERIFY(!Activation::Code(QStringLiteral("SAMPLE-1234")).isEmpty());
}

void TestSecurity::statementsNeverBuiltFromText()
{
    // Every statement of the program is a literal (or an entry of a literal table) handed to
    // prepare or exec; values travel only as bound parameters.
    const QString source = BuiltProgram::SourceDir();
    // Matches a member call of exec or prepare, a named QSqlQuery built with arguments and a
    // temporary one. Only the first form fills group 1, which the filter for non-SQL calls uses.
    // Each form ends just after the opening parenthesis, so the argument list starts at
    // capturedEnd().
    static const QRegularExpression call(
        QStringLiteral("(?:\\.|->)(exec|prepare)\\s*\\(|QSqlQuery\\s+\\w+\\s*\\(|QSqlQuery\\s*\\("));
    int statements = 0;
    QStringList offenders;
    for (const char* part : {"app", "player", "course", "library", "platform"}) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(part),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = QString::fromUtf8(ReadFile(path));
            // Files that never mention a Qt SQL class are left out, which keeps most exec() calls
            // of dialogs and menus from being examined at all.
            if (!text.contains(QLatin1String("QSql")))
                continue;
            QRegularExpressionMatchIterator m = call.globalMatch(text);
            while (m.hasNext()) {
                const QRegularExpressionMatch match = m.next();
                // The argument list up to its closing parenthesis.
                int depth = 1;
                int i = match.capturedEnd();
                const int begin = i;
                // Counts parentheses inside string literals as well, which works as long as they
                // are balanced. For exec(QStringLiteral("SELECT COUNT(*) FROM t")) the depth goes
                // 1, 2, 3, 2, 1, 0. The loop stops one past the last parenthesis, hence the extra
                // -1 in mid().
                while (i < text.size() && depth > 0) {
                    if (text[i] == QLatin1Char('('))
                        ++depth;
                    else if (text[i] == QLatin1Char(')'))
                        --depth;
                    ++i;
                }
                const QString args = text.mid(begin, i - begin - 1).simplified();
                if (args.isEmpty() || (match.captured(0).startsWith(QLatin1String("QSqlQuery")) &&
                                       !args.contains(QLatin1Char('"'))))
                    continue; // exec() of a prepared query, or a query on a named connection
                // An exec call without a literal is still counted when its argument mentions
                // "statement", which is how entries of a statement table are recognised. A new
                // table run through a variable of another name would be skipped here. A prepare
                // call is counted in either case.
                if (match.captured(1) == QLatin1String("exec") && !args.contains(QLatin1Char('"')) &&
                    !args.contains(QLatin1String("statement")))
                    continue; // QDialog::exec, QMenu::exec and other non-SQL calls
                ++statements;
                // The search covers the whole argument text, the quoted part included, so a plus
                // sign within the SQL itself is reported too.
                const bool built = args.contains(QLatin1String(".arg(")) ||
                                   args.contains(QLatin1String("+")) ||
                                   args.contains(QLatin1String("asprintf"));
                if (built)
                    offenders << QDir(source).relativeFilePath(path) + QStringLiteral(": ") + args;
            }
        }
    }
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    // Guards the scan itself: with a wrong source folder or a pattern that no longer matches,
    // there would be no offenders and also no statements.
    QVERIFY(statements > 20);
}

void TestSecurity::deleteFilesSparesForeignFiles()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    const QString folder = storage.Root() + QStringLiteral("/Videos");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/data")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/holiday")));
    const QStringList ours = {QStringLiteral("0123456789abcdef01234567.kelo"),
                              QStringLiteral("0123456789abcdef01234567L.kelo"),
                              QStringLiteral("data/pic.png")};
    // Near misses on purpose: names without an id, an id of 23 digits, a further suffix, and a
    // correct name in a folder that isn't the course's. Deleting by the .kelo ending or searching
    // subfolders would remove some of them.
    const QStringList foreign = {QStringLiteral("notes.txt"),
                                 QStringLiteral(".kelo"),
                                 QStringLiteral("L.kelo"),
                                 QStringLiteral("x.kelo"),
                                 QStringLiteral("0123456789abcdef0123456.kelo"),
                                 QStringLiteral("0123456789abcdef01234567.kelo.txt"),
                                 QStringLiteral("holiday/0123456789abcdef01234567.kelo")};
    for (const QString& name : ours + foreign) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QSqlRecord record;
    const QByteArray lid = DevServer::RandomId();
    const QByteArray cid = DevServer::RandomId();
    QSqlQuery insert;
    // The course's document names the item and the picture: only those are its files.
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(lid);
    insert.addBindValue(cid);
    insert.addBindValue(QByteArray("{\"name\":\"C\",\"img\":\"pic.png\"}"));
    insert.addBindValue(
        QByteArray("[{\"_id\":\"0123456789abcdef01234567\",\"type\":\"vid\",\"name\":\"V\"}]"));
    insert.addBindValue(folder);
    QVERIFY(insert.exec());
    // WCourse is built from a record, so the row is read back with all its columns, including
    // those the INSERT left at their defaults.
    QSqlQuery rows(QStringLiteral("SELECT * FROM courses"));
    QVERIFY(rows.next());
    WCourse course(nullptr, rows.record());
    course.RemoveFiles();
    for (const QString& name : ours)
        QVERIFY2(!QFile::exists(folder + QLatin1Char('/') + name), qPrintable(name));
    for (const QString& name : foreign)
        QVERIFY2(QFile::exists(folder + QLatin1Char('/') + name), qPrintable(name));

    // A course whose path is empty or relative removes nothing at all.
    for (const QString& path : {QString(), QStringLiteral("relative")}) {
        // A relative path would be resolved against the working directory of the process, and an
        // empty one names no folder of the course. The same object is used again with only its
        // path changed.
        course.path = path;
        course.RemoveFiles();
    }
    for (const QString& name : foreign)
        QVERIFY(QFile::exists(folder + QLatin1Char('/') + name));
}

void TestSecurity::corruptDatabaseReportsAndResets()
{
    TempStorage storage;
    const QString file = Database::StorageFolder() + QStringLiteral("kl5.db");
    QVERIFY(QDir().mkpath(Database::StorageFolder()));
    {
        // The block closes the file, which flushes the junk to disk before SQLite opens it.
        QFile db(file);
        QVERIFY(db.open(QIODevice::WriteOnly));
        // The 15 characters and the zero byte make up the 16-byte mark at the start of every
        // SQLite 3 file. The zero is appended separately because the constructor stops at the end
        // of the string. The 4096 bytes after it are no valid header, so the file looks like a
        // database only at first sight.
        QByteArray junk("SQLite format 3");
        junk.append(char(0));
        junk.append(QByteArray(4096, '\x5a'));
        db.write(junk);
    }
    // SQLite opens the file lazily; the first read of the course list fails and is reported.
    QVERIFY(storage.OpenDatabase());
    QSqlQuery query;
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM courses ORDER BY last DESC")));
    const QSqlError error = query.lastError();
    // A statement error and not a connection error, since opening has already succeeded. Code that
    // watched only the opening would miss this damage.
    QCOMPARE(error.type(), QSqlError::StatementError);
    QVERIFY(DbReportText(error).contains(error.text()));
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVERIFY(DbReport(window.get(), error) != nullptr);
    // A default QSqlError has the type NoError, for which no report is made.
    QVERIFY(DbReport(window.get(), QSqlError()) == nullptr);

    // The program's reset moves exactly this file aside and restarts; the next start builds a
    // working database.
    bool restarted = false;
    // Has to be set before Reset(), which calls it at the end. The flag takes the place of a real
    // restart, so the test goes on running.
    Database::SetRestart([&restarted] { restarted = true; });
    Database::Reset();
    QVERIFY(restarted);
    QVERIFY(!QFile::exists(file));
    // The pattern requires the "@", so it finds the file that was moved aside but would not match
    // a new kl5.db.
    const QStringList kept =
        QDir(Database::StorageFolder()).entryList({QStringLiteral("kl5@*.db")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile old(Database::StorageFolder() + kept.first());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("SQLite format 3"));
    // The same call as before now finds no file and builds the tables. The query that failed above
    // succeeds with no rows, and uploads shows that more than the course table was made.
    QVERIFY(storage.OpenDatabase());
    QSqlQuery fresh;
    QVERIFY(fresh.exec(QStringLiteral("SELECT * FROM courses ORDER BY last DESC")));
    QVERIFY(!fresh.next());
    QVERIFY(Tables().contains(QStringLiteral("uploads")));
}

// JSON numbers are read as doubles. 1734567890123 is below 2^53 and so stays exact, while 1e300
// and -1e19 lie outside qint64, which ends near 9.22e18 on either side, and converting them
// directly would be undefined in C++. Those two and the stamp given as text must become 0.
void TestSecurity::refreshStampOutOfRange_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("sync");
    QTest::newRow("normal") << QByteArray("{\"crs\":{\"info\":{},\"data\":[],\"sync\":1734567890123}}")
                            << qint64(1734567890123);
    QTest::newRow("huge") << QByteArray("{\"crs\":{\"info\":{},\"data\":[],\"sync\":1e300}}") << qint64(0);
    QTest::newRow("below") << QByteArray("{\"crs\":{\"info\":{},\"data\":[],\"sync\":-1e19}}") << qint64(0);
    QTest::newRow("text") << QByteArray("{\"crs\":{\"info\":{},\"data\":[],\"sync\":\"5\"}}") << qint64(0);
}

void TestSecurity::refreshStampOutOfRange()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, sync);
    const RefreshReply reply = RefreshReply::Parse(body);
    // A bad stamp costs only the stamp: the course that came with it is still accepted in each
    // row.
    QVERIFY(reply.hasCourse);
    QCOMPARE(reply.sync, sync);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// .moc has to be included after it.
VARNIO_TEST_MAIN(TestSecurity)
#include "tst_security.moc"
