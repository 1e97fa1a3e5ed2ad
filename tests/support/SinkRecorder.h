#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "Wine.h"

// The sink is made with pactl and recorded with parec; a test that listens skips where they
// cannot run (in initTestCase: all of it).
#define VARNIO_SKIP_WITHOUT_SINK() VARNIO_SKIP_WITHOUT_HOST_TOOL("pactl, parec")

// A PulseAudio null sink of one test's own (so sound of tests running beside it stays out),
// and a recorder of its monitor: 48 kHz mono 16-bit samples through parec.
class SinkRecorder {
public:
    SinkRecorder();
    ~SinkRecorder(); // unloads the sink
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // False without a sound server (PULSE_SERVER) or when the sink cannot be made.
    bool Ok() const { return !module_.isEmpty(); }
    QString Error() const { return error_; }
    // The sink's name, which is also the device name Qt lists for it (the adevice setting).
    QString Sink() const { return sink_; }
    // Makes the sink the program's sound device as the settings pane does: in memory and in the
    // open database's settings, so a window made later plays into it.
    void Choose() const;

    void Start();
    // What was recorded since Start (or the last Take), in whole samples, and goes on recording.
    QByteArray Take();
    void Stop();
    // Waits until what is recorded since Start (or the last Take) holds this many seconds of
    // sound, taking it; false when timeoutMs passed first.
    bool WaitForSound(double seconds, int timeoutMs = 30000);

    // Waits until the sink has been silent for a while: what the device had buffered played out.
    bool FallsQuiet(int timeoutMs = 30000);

    // Seconds of loud samples (magnitude above 1000 of 32768) in a recording.
    static double LoudSeconds(const QByteArray& raw);
    // True when a recording's last ms milliseconds are there and silent.
    static bool EndsQuiet(const QByteArray& raw, int ms);

private:
    QString sink_;
    QString module_;
    QString error_;
    QProcess recorder_;
    QByteArray raw_;
};
