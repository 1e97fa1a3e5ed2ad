/*
 * Builds a folder of test certificates by running the openssl tool, and turns one of them into a
 * server's TLS configuration. Ensure takes a lock, checks the folder and has MakePair and
 * MakeFlawed write into a temporary work folder, from which MoveInto carries the finished files
 * over. MakeFlawed signs with the CA found in the target folder, so the new pairs must be moved
 * there before it runs. ServerConfiguration only reads, so Ensure has to succeed first. File
 * prefixes tie the steps together: the kind "expired" becomes "expired-server.pem".
 */
#include "tools/devserver/Certificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Returns the error text, so an empty string means success. *data is left alone when the file
// cannot be opened.
QString Read(const QString& path, QByteArray* data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    *data = file.readAll();
    return QString();
}

bool Usable(const QString& path)
{
    QByteArray pem;
    if (!Read(path, &pem).isEmpty())
        return false;
    const QList<QSslCertificate> certs = QSslCertificate::fromData(pem, QSsl::Pem);
    // The margin of two days keeps a certificate from ending while a server is using it: one with
    // 36 hours left is refused here, one with 72 passes. The isEmpty test must come first, since
    // first() needs a non-empty list.
    return !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(2);
}

// Keys are checked for existence only, certificates for their remaining life too. One failing file
// out of the eight makes the whole set incomplete.
bool Complete(const QString& dir)
{
    const QDir d(dir);
    for (const char* key : {"ca.key", "server.key", "untrusted-ca.key", "untrusted-server.key"}) {
        if (!QFile::exists(d.filePath(QLatin1String(key))))
            return false;
    }
    for (const char* cert : {"ca.pem", "server.pem", "untrusted-ca.pem", "untrusted-server.pem"}) {
        if (!Usable(d.filePath(QLatin1String(cert))))
            return false;
    }
    return true;
}

bool Run(const QString& workDir, const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(workDir);
    // openssl reports its errors on stderr; merging the channels lets the readAll below pick them
    // up for the message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted(10000)) {
        *error = QStringLiteral("cannot run openssl (is it installed?): %1").arg(openssl.errorString());
        return false;
    }
    openssl.waitForFinished(60000);
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.value(0), QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    return true;
}

// A short write counts as a failure just like a failed open. An empty text is valid and leaves an
// empty file, which MakeFlawed needs for its database.
bool WriteText(const QString& path, const QByteArray& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A CA and a server certificate signed by it, named <prefix>ca.* and <prefix>server.*.
bool MakePair(const QString& work, const QString& prefix, const QString& caName, QString* error)
{
    // Shared by both requests: a new P-256 key, with -nodes leaving the key file unencrypted so
    // that ServerConfiguration can load it without a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString ca = prefix + QStringLiteral("ca");
    const QString server = prefix + QStringLiteral("server");
    // -x509 makes this a self-signed certificate at once, and CA:TRUE with keyCertSign is what
    // allows it to sign the one below. Its 3650 days outlast the server's 3000, so the CA does not
    // end first.
    if (!Run(work,
             QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                             ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("3650"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=") + caName,
                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
             error))
        return false;
    // Without -x509 this gives a key and a signing request. The request carries just the common
    // name; the host names come from the extension file written next.
    if (!Run(work,
             QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), server + QStringLiteral(".key"),
                             QStringLiteral("-out"), server + QStringLiteral(".csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=localhost")},
             error))
        return false;
    // Clients match the host they asked for against this list. The loop adds 256 loopback
    // addresses, and all of them must stay on one line, because a line break starts the next
    // extension.
    QByteArray names = "subjectAltName=DNS:localhost";
    for (int n = 0; n < 256; ++n)
        names += ",IP:127.0." + QByteArray::number(n) + ".1";
    const QByteArray ext = names +
                           "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                           "extendedKeyUsage=serverAuth\n";
    if (!WriteText(work + QLatin1Char('/') + server + QStringLiteral(".ext"), ext, error))
        return false;
    return Run(work,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                server + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-set_serial"),
                QString::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-days"),
                QStringLiteral("3000"), QStringLiteral("-extfile"), server + QStringLiteral(".ext"),
                QStringLiteral("-out"), server + QStringLiteral(".pem")},
               error);
}

// Server certificates signed by the trusted CA that a client must still refuse, each for one
// reason: "wrongname-" names another host, "expired-" ended and "early-" begins in the future.
const char* const Flawed[] = {"wrongname-", "expired-", "early-"};

// Looks at existence only: the expired certificate could never pass Usable, so an expiry test
// would have the set made again on each call.
bool FlawedComplete(const QString& dir)
{
    const QDir d(dir);
    for (const char* prefix : Flawed) {
        for (const char* end : {"server.key", "server.pem"})
            if (!QFile::exists(d.filePath(QLatin1String(prefix) + QLatin1String(end))))
                return false;
    }
    return true;
}

bool MakeFlawed(const QString& dir, const QString& work, QString* error)
{
    const QDir w(work);
    // "openssl ca" is the tool that sets arbitrary dates; it keeps a small database.
    const QByteArray config = "[ca]\ndefault_ca = c\n[c]\ndatabase = index.txt\nnew_certs_dir = .\n"
                              "serial = serial\ndefault_md = sha256\npolicy = p\nunique_subject = no\n"
                              "copy_extensions = none\n[p]\ncommonName = supplied\n";
    // Relative names in the config resolve in work, where Run starts openssl. The index begins
    // empty, and serial holds the first number in hex, which openssl raises for each certificate.
    // unique_subject = no matters because "expired-" and "early-" share the subject CN=localhost,
    // and the second would otherwise be refused.
    if (!WriteText(w.filePath(QStringLiteral("ca.cnf")), config, error) ||
        !WriteText(w.filePath(QStringLiteral("index.txt")), QByteArray(), error) ||
        !WriteText(w.filePath(QStringLiteral("serial")),
                   QByteArray::number(QDateTime::currentSecsSinceEpoch(), 16) + "\n", error))
        return false;
    const QString ca = QDir(dir).filePath(QStringLiteral("ca"));
    for (const char* flaw : Flawed) {
        const QString prefix = QLatin1String(flaw);
        const QString server = prefix + QStringLiteral("server");
        const bool wrongName = prefix == QLatin1String("wrongname-");
        QByteArray names =
            wrongName ? "subjectAltName=DNS:elsewhere.invalid" : "subjectAltName=DNS:localhost";
        // The two certificates with wrong dates must still match the host, so that the date is the
        // one reason to refuse them.
        if (!wrongName) {
            for (int n = 0; n < 256; ++n)
                names += ",IP:127.0." + QByteArray::number(n) + ".1";
        }
        if (!WriteText(w.filePath(server + QStringLiteral(".ext")),
                       names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n", error))
            return false;
        if (!Run(work,
                 {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                  QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), server + QStringLiteral(".key"),
                  QStringLiteral("-out"), server + QStringLiteral(".csr"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=") +
                      (wrongName ? QStringLiteral("elsewhere.invalid") : QStringLiteral("localhost"))},
                 error))
            return false;
        const QDate today = QDate::currentDate();
        // Counted in years from today, "expired-" runs from -2 to -1, "early-" from +20 to +28 and
        // "wrongname-" from -2 to +6, so the last is within its dates and fails by name alone.
        const QDate from = prefix == QLatin1String("early-") ? today.addYears(20) : today.addYears(-2);
        const QDate till = prefix == QLatin1String("expired-") ? today.addYears(-1) : from.addYears(8);
        const auto stamp = [](const QDate& date) {
            return date.toString(QStringLiteral("yyyyMMdd")) + "000000Z";
        };
        if (!Run(work,
                 {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"),
                  QStringLiteral("-config"), QStringLiteral("ca.cnf"), QStringLiteral("-cert"),
                  ca + QStringLiteral(".pem"), QStringLiteral("-keyfile"), ca + QStringLiteral(".key"),
                  QStringLiteral("-in"), server + QStringLiteral(".csr"), QStringLiteral("-extfile"),
                  server + QStringLiteral(".ext"), QStringLiteral("-startdate"), stamp(from),
                  QStringLiteral("-enddate"), stamp(till), QStringLiteral("-out"),
                  server + QStringLiteral(".pem")},
                 error))
            return false;
    }
    return true;
}

// Moves the named files from work into dir; keys readable by their owner only.
bool MoveInto(const QString& work, const QString& dir, const QStringList& names, QString* error)
{
    for (const QString& name : names) {
        const QString target = QDir(dir).filePath(name);
        // QFile::rename does not overwrite, so an older file has to go first. The result is
        // ignored because there may be none.
        QFile::remove(target);
        if (!QFile::rename(QDir(work).filePath(name), target)) {
            *error = QStringLiteral("cannot move %1 into %2").arg(name, dir);
            return false;
        }
        // Keys of a throwaway CA still should not be readable by other users.
        if (name.endsWith(QLatin1String(".key")))
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

} // namespace

namespace Certificates {

QString CaFile(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("ca.pem"));
}

// The lock is held from the check to the last move, so a second process that waited finds the
// finished files and returns early. The work folder is declared after the lock and is therefore
// removed before the lock is released.
bool Ensure(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make the certificate folder %1").arg(dir);
        return false;
    }
    QLockFile lock(QDir(dir).filePath(QStringLiteral(".lock")));
    // A lock older than 120 seconds may be treated as left behind. The wait of 180 seconds is
    // longer, so a waiting process can still take over an abandoned lock.
    lock.setStaleLockTime(120000);
    if (!lock.tryLock(180000)) {
        *error = QStringLiteral("certificate folder %1 stays locked").arg(dir);
        return false;
    }
    const bool complete = Complete(dir);
    // When the main set is usable but a flawed file is absent, the CA is kept and only the flawed
    // certificates are made.
    if (complete && FlawedComplete(dir))
        return true;
    QTemporaryDir work(QDir(dir).filePath(QStringLiteral("make-XXXXXX")));
    if (!work.isValid()) {
        *error = QStringLiteral("cannot make a work folder in %1").arg(dir);
        return false;
    }
    // One unusable file replaces both pairs, since a server certificate is of no use without the
    // CA that signed it.
    if (!complete) {
        if (!MakePair(work.path(), QString(), QStringLiteral("Varnio stand-in CA"), error) ||
            !MakePair(work.path(), QStringLiteral("untrusted-"), QStringLiteral("Varnio unknown CA"),
                      error) ||
            !MoveInto(work.path(), dir,
                      {QStringLiteral("ca.key"), QStringLiteral("ca.pem"), QStringLiteral("server.key"),
                       QStringLiteral("server.pem"), QStringLiteral("untrusted-ca.key"),
                       QStringLiteral("untrusted-ca.pem"), QStringLiteral("untrusted-server.key"),
                       QStringLiteral("untrusted-server.pem")},
                      error))
            return false;
    }
    // Signed by the CA in dir, so made again whenever it is.
    QStringList flawed;
    // Lists a key and a certificate for each prefix. The requests and extension files stay in the
    // work folder and vanish with it.
    for (const char* prefix : Flawed)
        flawed << QLatin1String(prefix) + QStringLiteral("server.key")
               << QLatin1String(prefix) + QStringLiteral("server.pem");
    return MakeFlawed(dir, work.path(), error) && MoveInto(work.path(), dir, flawed, error);
}

// An empty kind reads server.* with ca.pem, "expired" reads expired-server.* with the same ca.pem,
// and "untrusted" reads untrusted-server.* with untrusted-ca.pem, the CA that signed it. An
// unknown kind fails when its file cannot be read. *config is written only on success.
bool ServerConfiguration(const QString& dir, const QString& kind, QSslConfiguration* config, QString* error)
{
    const QDir d(dir);
    const QString prefix = kind.isEmpty() ? QString() : kind + QLatin1Char('-');
    const QString caPrefix = kind == QLatin1String("untrusted") ? prefix : QString();
    QByteArray certPem, keyPem, caPem;
    QString problem = Read(d.filePath(prefix + QStringLiteral("server.pem")), &certPem);
    if (problem.isEmpty())
        problem = Read(d.filePath(prefix + QStringLiteral("server.key")), &keyPem);
    if (problem.isEmpty())
        problem = Read(d.filePath(caPrefix + QStringLiteral("ca.pem")), &caPem);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QList<QSslCertificate> cert = QSslCertificate::fromData(certPem, QSsl::Pem);
    // The algorithm has to be named to load a key. Ec matches what MakePair and MakeFlawed
    // request; another key type there would give a null key here.
    const QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (cert.isEmpty() || key.isNull()) {
        *error = QStringLiteral("cannot load the server certificate in %1").arg(dir);
        return false;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first in the chain, followed by its issuer.
    c.setLocalCertificateChain(cert + QSslCertificate::fromData(caPem, QSsl::Pem));
    c.setPrivateKey(key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // servers do not ask clients for certificates
    c.setProtocol(QSsl::TlsV1_2OrLater);
    *config = c;
    return true;
}

} // namespace Certificates
