#pragma once

#include <QByteArray>
#include <QObject>

// The system asking the program to end: SIGTERM or SIGHUP on Linux, the end of the desktop
// session on Windows (WM_QUERYENDSESSION, then WM_ENDSESSION). Each becomes Ending, which the
// program answers with its normal close, so the playing item's position and watch report are
// kept as when the learner closes the window.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    // For the window's native event handler (Windows): true when the message was the session's
    // end, which has then been answered; Ending was emitted before it returns, since the system
    // may end the process as soon as WM_ENDSESSION is answered.
    bool NativeEvent(const QByteArray& eventType, void* message, long* result);

signals:
    void Ending();

private:
    int pipe_[2] = {-1, -1};
};
