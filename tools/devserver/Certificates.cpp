/*
 * Creates, checks and loads the PEM keys and certificates that the development servers use, all
 * kept in one folder. Ensure takes a lock file, returns at once when the set is present and not
 * about to expire, and otherwise builds both CA and server pairs with the openssl tool in a
 * temporary subfolder before it moves them into place. ServerConfiguration only reads, so it needs
 * an earlier successful Ensure on the same folder. Failures come back as false with a message in
 * the error string.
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

// The result is the error text, so an empty string means success. When the file cannot be opened,
// data keeps its old content.
QString Read(const QString& path, QByteArray* data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    *data = file.readAll();
    return QString();
}

// Looks at the first certificate in the file only. The two days are a margin: a certificate with
// 36 hours left already counts as unusable and is replaced before it runs out. An unreadable file
// or one without a PEM certificate gives false as well.
bool Usable(const QString& path)
{
    QByteArray pem;
    if (!Read(path, &pem).isEmpty())
        return false;
    const QList<QSslCertificate> certs = QSslCertificate::fromData(pem, QSsl::Pem);
    return !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(2);
}

// Keys are tested for existence alone, certificates also for their remaining life. One missing or
// expired file makes the whole set incomplete, and Ensure then remakes all of it, because server
// certificates signed by an old CA key would not match a new CA.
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
    // openssl writes its complaints to standard error; with the channels merged, the single
    // readAll below picks them up for the message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted(10000)) {
        *error = QStringLiteral("cannot run openssl (is it installed?): %1").arg(openssl.errorString());
        return false;
    }
    openssl.waitForFinished(60000);
    // After a crash the exit code has no meaning, so the exit status is tested first.
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.value(0), QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    return true;
}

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
    // "-nodes" leaves the keys unencrypted, so no step asks for a passphrase. The key type is tied
    // to ServerConfiguration, which loads the key as QSsl::Ec; change both together.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString ca = prefix + QStringLiteral("ca");
    const QString server = prefix + QStringLiteral("server");
    // With "-x509" the req command writes a self-signed certificate and not a request. Run starts
    // openssl inside the work folder, which is why bare file names are enough here.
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
    // Makes the server's key and a signing request. The extensions are not put in here, since
    // signing with "x509 -req" does not copy them from the request by default; they go into the
    // .ext file below.
    if (!Run(work,
             QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), server + QStringLiteral(".key"),
                             QStringLiteral("-out"), server + QStringLiteral(".csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=localhost")},
             error))
        return false;
    QByteArray names = "subjectAltName=DNS:localhost";
    for (int n = 0; n < 256; ++n)
        names += ",IP:127.0." + QByteArray::number(n) + ".1";
    const QByteArray ext = names +
                           "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                           "extendedKeyUsage=serverAuth\n";
    if (!WriteText(work + QLatin1Char('/') + server + QStringLiteral(".ext"), ext, error))
        return false;
    // The serial is the current time in milliseconds, so certificates from later runs differ under
    // the same issuer name. The 3000 days stay inside the CA's 3650, so the CA outlives what it
    // signed.
    return Run(work,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                server + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-set_serial"),
                QString::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-days"),
                QStringLiteral("3000"), QStringLiteral("-extfile"), server + QStringLiteral(".ext"),
                QStringLiteral("-out"), server + QStringLiteral(".pem")},
               error);
}

} // namespace

namespace Certificates {

// Only builds the path; the file is there once Ensure has succeeded for dir.
QString CaFile(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("ca.pem"));
}

bool Ensure(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make the certificate folder %1").arg(dir);
        return false;
    }
    // Processes that share the folder take turns. One that waited finds the set complete and makes
    // nothing. A lock counts as stale after 120 seconds, less than the 180 seconds a waiter
    // allows, so a leftover lock does not make the wait fail.
    QLockFile lock(QDir(dir).filePath(QStringLiteral(".lock")));
    lock.setStaleLockTime(120000);
    if (!lock.tryLock(180000)) {
        *error = QStringLiteral("certificate folder %1 stays locked").arg(dir);
        return false;
    }
    if (Complete(dir))
        return true;
    // Lying inside dir, the work folder is on the same file system as the targets. Its destructor
    // deletes it together with leftovers such as the .csr and .ext files.
    QTemporaryDir work(QDir(dir).filePath(QStringLiteral("make-XXXXXX")));
    if (!work.isValid()) {
        *error = QStringLiteral("cannot make a work folder in %1").arg(dir);
        return false;
    }
    if (!MakePair(work.path(), QString(), QStringLiteral("Varnio stand-in CA"), error) ||
        !MakePair(work.path(), QStringLiteral("untrusted-"), QStringLiteral("Varnio unknown CA"), error))
        return false;
    // Moving starts only when both pairs are finished, so a failing openssl run leaves the old
    // files untouched.
    for (const char* name : {"ca.key", "ca.pem", "server.key", "server.pem", "untrusted-ca.key",
                             "untrusted-ca.pem", "untrusted-server.key", "untrusted-server.pem"}) {
        const QString target = QDir(dir).filePath(QLatin1String(name));
        // QFile::rename does not overwrite, so an old file has to go first.
        QFile::remove(target);
        if (!QFile::rename(QDir(work.path()).filePath(QLatin1String(name)), target)) {
            *error = QStringLiteral("cannot move %1 into %2").arg(QLatin1String(name), dir);
            return false;
        }
        // Keys of a throwaway CA still should not be readable by other users.
        if (QByteArray(name).endsWith(".key"))
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

bool ServerConfiguration(const QString& dir, bool untrusted, QSslConfiguration* config, QString* error)
{
    const QDir d(dir);
    const QString prefix = untrusted ? QStringLiteral("untrusted-") : QString();
    QByteArray certPem, keyPem, caPem;
    // Each later read runs only while problem is empty, so the first failure is the one reported.
    QString problem = Read(d.filePath(prefix + QStringLiteral("server.pem")), &certPem);
    if (problem.isEmpty())
        problem = Read(d.filePath(prefix + QStringLiteral("server.key")), &keyPem);
    if (problem.isEmpty())
        problem = Read(d.filePath(prefix + QStringLiteral("ca.pem")), &caPem);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QList<QSslCertificate> cert = QSslCertificate::fromData(certPem, QSsl::Pem);
    const QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (cert.isEmpty() || key.isNull()) {
        *error = QStringLiteral("cannot load the server certificate in %1").arg(dir);
        return false;
    }
    // The settings are gathered in a local copy and assigned at the end; config stays unchanged on
    // failure.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    // TLS sends the chain with the server's own certificate first and its issuer after it, so this
    // order matters.
    c.setLocalCertificateChain(cert + QSslCertificate::fromData(caPem, QSsl::Pem));
    c.setPrivateKey(key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // servers do not ask clients for certificates
    c.setProtocol(QSsl::TlsV1_2OrLater);
    *config = c;
    return true;
}

} // namespace Certificates
