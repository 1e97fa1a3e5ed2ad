#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>

class Decoder;
class WMedia;
struct AVFrame;

// Records what a Decoder says, on the test's thread (queued connections, as the window uses),
// and frees every painted frame on receipt, as a view does.
class EngineProbe : public QObject {
    Q_OBJECT

public:
    struct Failure {
        int code;
        int sub;
        QString message;
    };

    explicit EngineProbe(Decoder& decoder);
    // Delivers frames still on their way so none is left unfreed.
    ~EngineProbe() override;

    QList<int> playing;     // every Playing report
    QList<bool> seeked;     // its seeked flag
    QList<int> downloading; // every Downloading report
    QList<double> loading;  // every Loading progress
    QList<Failure> errors;
    int started = 0;
    QList<WMedia*> tags; // of every Started
    QSize startedSize;
    int painted = 0;
    int paintedAtEnd = -1; // painted before the end (Playing reported -2), the rewind's not counted
    QSize lastSize;        // of the last painted frame
    int lastFormat = -1;   // FFmpeg pixel format of the last painted frame
    QList<QSize> sizes;    // of every painted frame
    QList<double> times;   // media time in seconds of every painted frame, -1 when unknown
    // The engine's sound clock (what captions are timed by, ms) as each frame arrived.
    QList<long long> clocks;

    int FirstPosition() const; // first non-negative Playing report, -1 when none
    int LastPosition() const;  // last non-negative Playing report, -1 when none
    bool Ended() const { return playing.contains(-2); }
    int Seeked() const;            // the first Playing report after a seek, -1 when none yet
    bool InOrder(int count) const; // each of the first count painted frames later than the one before
    void Clear();
};
