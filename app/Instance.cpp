#include "app/Instance.h"

#include "app/Database.h"
#include "app/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QThread>

namespace {
constexpr int kTimeoutMs = 1000;
// How long a start waits for the lock's holder to answer or to end (a restart's old copy
// closing its course and downloads).
constexpr int kClaimMs = 30000;
Instance* g_listening = nullptr;
} // namespace

Instance::Instance(QObject* parent) : QObject(parent)
{
    QString folder = Database::StorageFolder();
    QDir().mkpath(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        folder = canonical + QLatin1Char('/');
    name_ = QStringLiteral("varnio-") +
            QString::fromLatin1(
                QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("varnio.lock"));
    // Held for the life of the program, however long: only a holder that no longer runs is stale.
    lock_->setStaleLockTime(0);
}

Instance::~Instance()
{
    if (g_listening == this)
        g_listening = nullptr;
}

Instance::Start Instance::Claim(const QStringList& arguments)
{
    const QDeadlineTimer deadline(kClaimMs);
    for (;;) {
        // A folder that takes no lock file takes no database either: the start goes on to
        // report that.
        if (lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError)
            return Start::Runs;
        if (Forward(arguments))
            return Start::Forwarded;
        if (deadline.hasExpired()) {
            qCWarning(Log::Platform, "the data folder is held by a program that does not answer");
            return Start::Failed;
        }
        QThread::msleep(100);
    }
}

void Instance::Restart()
{
    if (g_listening && g_listening->server_)
        g_listening->server_->close();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}

bool Instance::Forward(const QStringList& arguments)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // One argument per line; an empty line ends the message.
    QByteArray message;
    for (const QString& argument : arguments)
        message += argument.toUtf8().replace('\n', ' ') + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    socket.waitForReadyRead(kTimeoutMs); // the running instance answers once it has read it
    return true;
}

bool Instance::Listen()
{
    // A running instance keeps its name: with access options Qt's listen puts its socket file
    // in place by renaming, which would silently take the name from the running one.
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(kTimeoutMs)) {
            probe.abort();
            return false;
        }
    }
    server_ = new QLocalServer(this);
    // Only the same user may hand us links.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        if (!lock_->isLocked())
            return false;
        QLocalServer::removeServer(name_); // left over by a killed process
        if (!server_->listen(name_))
            return false;
    }
    g_listening = this;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
                if (buffered.size() > 65536) {
                    socket->abort();
                    return;
                }
                const int end = buffered.indexOf("\n\n");
                if (end < 0 && buffered != "\n") {
                    socket->setProperty("buffer", buffered);
                    return;
                }
                QStringList arguments;
                const QList<QByteArray> lines = buffered.left(qMax(end, 0)).split('\n');
                for (const QByteArray& line : lines)
                    if (!line.isEmpty())
                        arguments << QString::fromUtf8(line);
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                emit Received(arguments);
            });
        }
    });
    return true;
}
