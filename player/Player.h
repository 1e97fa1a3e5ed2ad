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

// The presentation thread: takes frames from the two bounded queues the decoder thread fills
// (sound and pictures), writes sound to the output device and hands each picture to the view
// through the decoder when its time comes on the sound clock: what the device has played of the
// sound written. Files keep their pictures and sound in runs of up to a second or more (chunks,
// fragments, laced blocks), so the order in which frames arrive says nothing of when they are
// due. Without a sound clock (no audio in the item, no output device, an output that was lost or
// has not begun to play, the time before the first sound), pictures are paced by their
// timestamps against a wall clock instead.
class Player : public QThread {
    Q_OBJECT

public:
    // The producer waits while more frames than this are queued; it bounds memory and makes a
    // seek or a stop take effect within a few frames.
    static constexpr int kQueueLimit = 30;
    // While the queued pictures reach little beyond the sound, sound may run this far ahead
    // (device milliseconds), so that the decoder reads on to the pictures a file keeps after
    // its sound and a threaded video decoder lets out its picture: with 4 frame threads and
    // B-frames, a slide of a screen recording shown for a second comes out 5 s after its packet.
    static constexpr int kSoundAheadMs = 10000;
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
    // A seek (decoder thread, after the queue was flushed): sound waits for the new place's
    // first picture and starts with its time, and a picture taken out of the queue before the
    // seek is not shown.
    void Seeked();

    std::atomic<bool> running{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> dropAudio{false};
    // Bytes handed to the audio device since start; lets tests see that sound went out.
    std::atomic<long long> written{0};
    // Pictures handed to the view since start.
    std::atomic<long long> pictures{0};
    // Pictures whose time passed while a later one was due as well, since start.
    std::atomic<long long> late{0};

protected:
    void run() override;

private:
    class Output;

    bool Pace(AVFrame* frame);
    // The sound clock, media milliseconds: the time of the sound being heard.
    double ClockMs() const;
    // Sets the sound clock from what is still to be heard of the sound written (ms of device
    // time).
    void Anchor(double aheadMs);
    // Hands over every picture due on the sound clock; of several due, only the last. Returns
    // how long until the next one is due (ms), -1 when none is queued.
    qint64 ShowDue();
    // Hands a picture taken out of the queue to the view, unless a seek came meanwhile.
    void Show(Av::Frame frame, int seeks);
    // Sound frames and pictures in the order of their times, the new place's first picture
    // first after a seek. Waits for one; empty when the run ends.
    Av::Frame TakeNext(int& seeks); // seeks: Seeked calls when it was taken
    // After a Flush: the sound clock and a seek's start belong to the place left. Under mutex_.
    void Restart();
    // The next sound frame, empty when none is queued.
    Av::Frame TakeSound();
    // Media time of a frame in milliseconds, -1 when it has none.
    double TimeMs(const AVFrame* frame) const;
    double SoundMs(const AVFrame* frame) const; // device milliseconds a sound frame lasts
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
    std::deque<Av::Frame> queue_;    // sound
    std::deque<Av::Frame> pictures_; // in decoding order, which is their time order
    double queuedSoundMs_ = 0;       // device milliseconds of queue_
    // Flush came: the sound that follows belongs to another place (player thread clears it).
    bool restart_ = false;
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
    // The sound clock: set while sound is written and heard since the last start, seek or
    // stall (player thread; read under mutex_ by ShowDue's callers only on that thread).
    bool soundClock_ = false;
    double soundEnd_ = 0;   // media ms where the sound written ends
    double soundFrom_ = -1; // sound before this media ms is not played (the seek's first picture)
    double anchorMs_ = 0;   // the clock when anchor_ started
    QElapsedTimer anchor_;
};
