#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>

struct AVFrame;
class Decoder;

// The presentation thread: takes frames from the one bounded queue the decoder thread fills,
// writes audio to the output device (whose blocking writes pace everything) and hands pictures
// to the view through the decoder's Paint signal. Without audio, pictures are paced by their
// timestamps against a clock instead.
class Player : public QThread {
    Q_OBJECT

public:
    explicit Player(Decoder* decoder);
    ~Player() override;

    // Set by the audio setup before each start; audio false means video-only pacing.
    void Configure(bool audio, const QAudioDeviceInfo& device, const QAudioFormat& format,
                   double videoTimeBase);
    void Begin(); // running and playing, then start at time-critical priority

    void Push(AVFrame* frame); // takes ownership
    void Flush();
    void Drain();
    void Halt();
    int Count();
    void Resume(); // wakes the paused loop once (Pause and seeks)

    std::atomic<bool> running{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> dropAudio{false};
    // Bytes handed to the audio device since start; lets tests see that sound went out.
    std::atomic<long long> written{0};

protected:
    void run() override;

private:
    void FreeQueued();
    bool Pace(AVFrame* frame);

    Decoder* decoder_;
    QMutex mutex_;
    QWaitCondition notEmpty_;
    QWaitCondition notFull_;
    QWaitCondition resume_;
    std::deque<AVFrame*> queue_;

    bool audio_ = true;
    QAudioDeviceInfo device_;
    QAudioFormat format_;
    double videoTimeBase_ = 0;
    QElapsedTimer clock_;
    double base_ = 0;
    double baseRate_ = 0;
};
