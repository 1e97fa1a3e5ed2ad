#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// Keeps one running program per data folder: a second start hands its arguments (course links
// and codes) to the running one and ends, so two processes never share the database and the
// cache files.
class Instance : public QObject {
    Q_OBJECT
public:
    explicit Instance(QObject* parent = nullptr);
    ~Instance() override;

    // Sends the arguments to a running instance; true when one took them.
    bool Forward(const QStringList& arguments);
    // Starts answering later starts; false when the local socket cannot be created.
    bool Listen();

    // Starts a new detached copy of the program without arguments and quits this one. The
    // listening socket is closed first, so the new copy does not hand itself to this one.
    static void Restart();

signals:
    // One message per later start: its arguments (possibly none).
    void Received(const QStringList& arguments);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};
