#pragma once

#include <QObject>
#include <QTimer>

// When to try again after a failed exchange with the course server: 30 s after the first
// failure, twice as long after each further one, at most every 10 minutes; a success starts
// the count again.
class Backoff : public QObject {
    Q_OBJECT
public:
    explicit Backoff(QObject* parent = nullptr);

    // A try failed: Due comes after the current delay, which then grows. A try already
    // scheduled stays where it is.
    void Failed();
    // A try succeeded: nothing is scheduled and the next failure waits the first delay again.
    void Succeeded();
    bool Scheduled() const { return timer_.isActive(); }
    int Delay() const { return delay_; }

    // The first and the longest delay in milliseconds, for every Backoff made afterwards
    // (tests shorten them).
    static void SetDelays(int firstMs, int longestMs);

signals:
    void Due();

private:
    QTimer timer_;
    int delay_;
};
