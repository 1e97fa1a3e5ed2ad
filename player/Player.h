#pragma once

#include "player/Frame.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

class Decoder;
class QAudioOutput;
class QIODevice;

// The presentation thread: takes frames from the one bounded queue the decoder thread fills,
// writes audio to the output device (whose blocking writes pace everything) and hands pictures
// to the view through the decoder. Without audio (none in the item, no output device, or an
// output that was lost), pictures are paced by their timestamps against a clock instead.
class Player : public QThread {
    Q_OBJECT

public:
    // The producer waits while more frames than this are queued; it bounds memory and makes a
    // seek or a stop take effect within a few frames.
    static constexpr int kQueueLimit = 30;
    // An output that takes no data for this long while playing is taken for lost.
    static constexpr int kStallMs = 3000;

    explicit Player(Decoder* decoder);
    ~Player() override;

    // Set by the audio setup before each start; audio false means timestamp pacing. video says
    // whether pictures can carry on when the sound output is lost.
    void Configure(bool audio, bool video, const QAudioDeviceInfo& device, const QAudioFormat& format,
                   double videoTimeBase);
    void Begin(); // waits for the previous run, then running and playing, time-critical priority
    void WaitEnded();

    void Push(Av::Frame frame);
    void Flush();
    void Drain();
    void Halt();
    int Count();
    void Resume(); // wakes the paused loop once (Pause and seeks)
    // A seek (decoder thread, after the queue was flushed): sound is dropped until the new
    // place's first picture, and a picture taken out of the queue before the seek is not shown.
    void Seeked();

    std::atomic<bool> running{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> dropAudio{false};
    // Bytes handed to the audio device since start; lets tests see that sound went out.
    std::atomic<long long> written{0};
    // Pictures handed to the view since start.
    std::atomic<long long> pictures{0};

protected:
    void run() override;

private:
    class Output;

    bool Pace(AVFrame* frame);
    // Waits until media time t (seconds) is due on the clock Pace keeps; at once when it is not
    // set, the player pauses or a seek drops the sound.
    void Until(double t);
    // When media time t (seconds) is due on that clock, in its milliseconds.
    qint64 DueMs(double t) const;
    // Sleeps up to ms; the end of the run wakes it at once, and so does a seek's dropping of
    // sound.
    void Nap(qint64 ms);
    void Fail(int error);

    Decoder* decoder_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::condition_variable resume_;
    std::deque<Av::Frame> queue_;
    // Seeked calls, changed under mutex_: a picture taken out before the latest one belongs to
    // the place left, and showing it would end the new place's dropping of sound and restart
    // the timestamp clock on the old place, holding the next picture for the jump's length.
    std::atomic<int> seeks_{0};
    // Taken at the end of every run and after QThread::wait, so that what the ended run did is
    // ordered before the next Configure in a way ThreadSanitizer sees.
    std::mutex ended_;

    bool audio_ = true;
    bool video_ = false;
    QAudioDeviceInfo device_;
    QAudioFormat format_;
    double videoTimeBase_ = 0;
    QElapsedTimer clock_;
    double base_ = 0;
    double baseRate_ = 0;
};
