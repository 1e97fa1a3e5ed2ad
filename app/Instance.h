#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

// Keeps one running program per data folder: a second start hands its arguments (course links
// and codes) to the running one and ends, so two processes never share the database and the
// cache files.
class Instance : public QObject {
    Q_OBJECT
public:
    explicit Instance(QObject* parent = nullptr);
    ~Instance() override;

    enum class Start { Runs, Forwarded, Failed };
    // What a start does first: takes the data folder's lock and runs, or hands the arguments to
    // the program that holds it and ends. A holder that does not answer yet (it is starting, or
    // ending for a restart) is asked again until it answers or lets the lock go.
    Start Claim(const QStringList& arguments);

    // Sends the arguments to a running instance; true when one took them.
    bool Forward(const QStringList& arguments);
    // Starts answering later starts; false when the local socket cannot be created. A socket
    // file that nobody answers on is removed only by the holder of the lock: without it, the
    // file may be another program's that is about to listen.
    bool Listen();

    // Starts a new detached copy of the program without arguments and quits this one. The
    // listening socket is closed first, so the new copy does not hand itself to this one.
    static void Restart();

signals:
    // One message per later start: its arguments (possibly none).
    void Received(const QStringList& arguments);

private:
    // Both from the folder's canonical path, so that every way to the folder (a symbolic link,
    // another spelling) meets the same lock and socket.
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
