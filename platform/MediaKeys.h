#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

// The system-wide media keys. On Windows the play/pause key is a hot key of the main window,
// reported through its native event handler; on Linux the program is an MPRIS2 player on the
// session bus, so the desktop's media keys and controls steer it.
class MediaKeys : public QObject {
    Q_OBJECT
public:
    explicit MediaKeys(QObject* parent = nullptr);
    ~MediaKeys() override;

    // Claims the keys for the window; false when the system offers no way (no session bus,
    // the hot key taken by another program). Playback works either way.
    bool Claim(QWidget* window);
    void Release();

    // Publishes the playback status ("Playing", "Paused", "Stopped") to the desktop.
    void SetPlaying(bool playing);
    void SetStopped();
    QString Status() const { return status_; }

    // For the window's native event handler: true when the message was the media key (it
    // has then emitted PlayPause and counts as handled).
    bool NativeEvent(const QByteArray& type, void* message);

    // The bus name the player is registered under, empty when not registered.
    QString ServiceName() const;

signals:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    // The desktop asks to bring the window forward.
    void Raise();

private:
    void Publish(const QString& status);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    QPointer<QWidget> window_;
    QString status_ = QStringLiteral("Stopped");
};
