#include "player/Player.h"

#include "app/Log.h"
#include "player/Decoder.h"
#include "player/EX.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
}

namespace {

// A byte ring of fixed capacity between decoded frames and whole device periods.
class Ring {
public:
    explicit Ring(int capacity) : data_(std::max(capacity, 1)) {}
    int Size() const { return size_; }
    int Free() const { return data_.size() - size_; }
    void Put(const char* bytes, int count)
    {
        for (int i = 0; i < count;) {
            const int at = (head_ + size_) % data_.size();
            const int chunk = std::min(count - i, int(data_.size()) - at);
            std::memcpy(data_.data() + at, bytes + i, chunk);
            size_ += chunk;
            i += chunk;
        }
    }
    void Take(char* bytes, int count)
    {
        for (int i = 0; i < count;) {
            const int chunk = std::min(count - i, int(data_.size()) - head_);
            std::memcpy(bytes + i, data_.data() + head_, chunk);
            head_ = (head_ + chunk) % data_.size();
            size_ -= chunk;
            i += chunk;
        }
    }

private:
    QVector<char> data_;
    int head_ = 0;
    int size_ = 0;
};

// Write's answer for a device that has not begun to take sound (QAudio's errors are not negative).
constexpr int kAsleep = -1;
// Sound that starts later than where the sound before it ended, by more than this (media ms), has
// the gap before it played as silence; by less, it follows on. Frames may also overlap by up to
// kOverlapMs and still follow on (a tempo change's frames, rounded container times).
constexpr double kGapMs = 40;
constexpr double kOverlapMs = 150;
// How far beyond the first queued sound the queued pictures must reach for the sound to wait.
constexpr double kCoverMs = 200;

bool Healthy(QAudio::Error error)
{
    return error == QAudio::NoError || error == QAudio::UnderrunError;
}

} // namespace

// One opened audio output in push mode with its byte FIFO and period buffer. Lives and dies on
// the presentation thread.
class Player::Output {
public:
    Output(const QAudioDeviceInfo& info, const QAudioFormat& format)
        : bytesPerFrame_(std::max(format.bytesPerFrame(), 1)),
          bytesPerMs_(format.sampleRate() * double(format.bytesPerFrame()) / 1000.0), output_(info, format)
    {
        output_.setBufferSize(format.sampleRate() * format.bytesPerFrame() / 10);
        device_ = output_.start();
        if (!device_ || !Healthy(output_.error()))
            return;
        fifo_ = std::make_unique<Ring>(2 * output_.bufferSize());
        period_ = output_.periodSize() > 0 ? output_.periodSize() : output_.bufferSize() / 4;
        period_ = std::max(period_ - period_ % bytesPerFrame_, bytesPerFrame_);
        scratch_.resize(period_);
        // Silence at once, while the item is still opening: a device that needs a while before
        // it takes sound (a server waking on its timer, a headset connecting) starts on it, and
        // one that starts at once has played it before the first sound is decoded.
        const int free = output_.bytesFree() - output_.bytesFree() % bytesPerFrame_;
        const bool unsigned8 = format.sampleType() == QAudioFormat::UnSignedInt && format.sampleSize() == 8;
        silence_ = unsigned8 ? char(0x80) : char(0);
        const QByteArray silence(free, silence_);
        const qint64 wrote = device_->write(silence);
        filledMs_ = bytesPerMs_ > 0 && wrote > 0 ? wrote / bytesPerMs_ : 0;
        filled_.start();
    }
    ~Output() { output_.stop(); }

    // 0 when the output works, else its error (an output that did not start is an open error).
    int Error() const
    {
        if (!Healthy(output_.error()))
            return output_.error();
        return device_ && fifo_ ? 0 : QAudio::OpenError;
    }

    // How long the sound still waiting in the FIFO and the device takes to be heard.
    double AheadMs() const
    {
        const int bytes = fifo_->Size() + output_.bufferSize() - output_.bytesFree();
        return bytesPerMs_ > 0 ? bytes / bytesPerMs_ : 0;
    }

    // A frame that does not fit in the FIFO's free space is skipped.
    void Put(const AVFrame* frame)
    {
        const int bytes = frame->nb_samples * bytesPerFrame_;
        if (bytes <= fifo_->Free())
            fifo_->Put(reinterpret_cast<const char*>(frame->data[0]), bytes);
    }
    // Silence of about ms in whole frames, written out before what follows: a gap in the sound
    // (a track that starts after the pictures) is heard as long as it lasts.
    void PutSilence(double ms, Player& player, std::atomic<long long>& written)
    {
        long long bytes = static_cast<long long>(ms * bytesPerMs_);
        bytes -= bytes % bytesPerFrame_;
        const QByteArray chunk(period_, silence_);
        while (bytes > 0 && player.running && !player.dropAudio) {
            const int count = static_cast<int>(std::min<long long>(bytes, std::min(period_, fifo_->Free())));
            if (count <= 0 || Write(player, written, false) != 0)
                return;
            fifo_->Put(chunk.constData(), count);
            bytes -= count;
        }
    }

    // Writes every whole period, waiting for room. Returns 0, kAsleep when the device has not
    // yet begun to take sound and asleep allows not to wait for it, or the error when the output
    // failed or took nothing for kStallMs while playing. A seek ends the wait and drops what is
    // left: it is sound of the place being left, and the new place's first picture would wait
    // for the device to take it (a device that pauses takes nothing for up to seconds).
    int Write(Player& player, std::atomic<long long>& written, bool asleep)
    {
        while (fifo_->Size() >= period_ && player.running && !player.dropAudio) {
            QElapsedTimer waiting;
            waiting.start();
            while (!Room() && player.running && !player.dropAudio) {
                if (const int error = Error())
                    return error;
                if (!player.playing)
                    waiting.restart(); // a paused learner is no lost device
                else if (waiting.elapsed() >= kStallMs)
                    return QAudio::IOError;
                else if (asleep && Asleep())
                    return kAsleep;
                // Pictures fall due while the device plays what it holds.
                qint64 nap = UntilRoomMs();
                if (!asleep && player.soundClock_) {
                    const qint64 due = player.ShowDue();
                    if (due >= 0)
                        nap = std::clamp<qint64>(due, 1, nap);
                }
                if (!player.playing)
                    player.anchor_.restart(); // the clock stands while paused
                player.Nap(nap);
            }
            if (!player.running || player.dropAudio)
                break;
            fifo_->Take(scratch_.data(), period_);
            device_->write(scratch_.constData(), period_);
            written += period_;
            player.Anchor(AheadMs());
        }
        if (player.dropAudio)
            Clear();
        return Error();
    }

    // Room for a whole period. The first room after the device was full shows that it plays.
    bool Room()
    {
        if (output_.bytesFree() >= period_) {
            awake_ = awake_ || full_;
            return true;
        }
        full_ = true;
        return false;
    }

    // Filled, and nothing taken for longer than what it was filled with lasts: the device has
    // not begun to play yet.
    bool Asleep() const { return !awake_ && full_ && filled_.elapsed() > filledMs_ + kWakeMs; }
    // Asleep for kStallMs: the device is taken for lost.
    bool Lost() const { return !awake_ && filled_.elapsed() > filledMs_ + kStallMs; }

    // Drops the sound waiting for the device: what the device takes once it wakes is the sound
    // of that moment.
    void Clear() { fifo_ = std::make_unique<Ring>(2 * output_.bufferSize()); }

private:
    // How long a device may take beyond the silence it was filled with before it counts as
    // not yet playing; a device that plays frees room well within this.
    static constexpr int kWakeMs = 50;

    // How long the device takes to play out enough for a free period: one wake-up per period
    // instead of polling.
    qint64 UntilRoomMs() const
    {
        const int missing = period_ - output_.bytesFree();
        const double ms = bytesPerMs_ > 0 ? std::ceil(missing / bytesPerMs_) : 1;
        return std::clamp<qint64>(static_cast<qint64>(ms), 1, 50);
    }

    int bytesPerFrame_;
    double bytesPerMs_;
    QAudioOutput output_;
    QIODevice* device_ = nullptr;
    std::unique_ptr<Ring> fifo_;
    int period_ = 0;
    char silence_ = 0;
    QByteArray scratch_;
    QElapsedTimer filled_; // since the silence went in
    double filledMs_ = 0;
    bool full_ = false;  // the device had no room once
    bool awake_ = false; // and made room after that: it plays
};

Player::Player(Decoder* decoder) : decoder_(decoder) {}

Player::~Player()
{
    Halt();
    WaitEnded();
}

void Player::Configure(bool audio, bool video, const QAudioDeviceInfo& device, const QAudioFormat& format,
                       double videoTimeBase)
{
    WaitEnded();
    audio_ = audio;
    video_ = video;
    device_ = device;
    format_ = format;
    videoTimeBase_ = videoTimeBase;
}

void Player::Begin()
{
    WaitEnded();
    running = true;
    playing = true;
    start(QThread::TimeCriticalPriority);
}

void Player::WaitEnded()
{
    wait();
    std::lock_guard<std::mutex> lock(ended_);
}

void Player::Push(Av::Frame frame)
{
    if (!running)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (frame->width != 0) {
        notFull_.wait(lock, [this] { return !running || static_cast<int>(pictures_.size()) <= kQueueLimit; });
        if (running)
            pictures_.push_back(std::move(frame));
        notEmpty_.notify_one();
        return;
    }
    const double ms = SoundMs(frame.get());
    const auto over = [this] { return queuedSoundMs_ >= kSoundAheadMs; };
    const auto room = [&] {
        // Half the limit: the positions reported as sound is decoded run no further ahead of
        // what is heard than when one queue held both.
        if (static_cast<int>(queue_.size()) <= kQueueLimit / 2)
            return true;
        // Pictures queued reach little beyond the sound (kCoverMs): the decoder reads on to
        // the ones it owes (those a file keeps after its sound, those frame threads hold).
        // The sound of a place a seek has left waits for that place's first picture: sound too
        // far before it is dropped, oldest first.
        const bool starved =
            pictures_.empty() || TimeMs(pictures_.back().get()) < TimeMs(queue_.front().get()) + kCoverMs;
        return video_ && starved && (!over() || dropAudio);
    };
    notFull_.wait(lock, [&] { return !running || room(); });
    if (!running)
        return;
    while (dropAudio && over() && !queue_.empty()) {
        queuedSoundMs_ -= SoundMs(queue_.front().get());
        queue_.pop_front();
    }
    queuedSoundMs_ += ms;
    queue_.push_back(std::move(frame));
    notEmpty_.notify_one();
}

void Player::Flush()
{
    std::deque<Av::Frame> old;
    std::deque<Av::Frame> oldPictures;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old.swap(queue_);
        oldPictures.swap(pictures_);
        queuedSoundMs_ = 0;
        restart_ = true;
        notFull_.notify_all();
    }
}

void Player::Drain()
{
    while (Count() > 0 && running)
        QThread::msleep(50);
}

void Player::Halt()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running = false;
        playing = true;
        notFull_.notify_all();
        resume_.notify_all();
        notEmpty_.notify_all();
    }
    Flush();
}

int Player::Count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(queue_.size() + pictures_.size());
}

void Player::Resume()
{
    // Under the lock, so the wake cannot fall between the loop's test and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    resume_.notify_one();
}

void Player::Seeked()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++seeks_;
    dropAudio = true;
    resume_.notify_one();
    notEmpty_.notify_one();
}

// Timestamp pacing: holds a picture until its timestamp is due on a clock that restarts after
// a seek, a pause, a rate change or a stall. False when the player stopped meanwhile.
bool Player::Pace(AVFrame* frame)
{
    const int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE)
        return running;
    const double t = pts * videoTimeBase_;
    const double rate = decoder_->rate_;
    const auto rebase = [&] {
        base_ = t;
        baseRate_ = rate;
        clock_.restart();
    };
    if (dropAudio || !clock_.isValid() || rate != baseRate_ || t < base_) {
        rebase();
        return running;
    }
    const qint64 due = DueMs(t);
    if (clock_.elapsed() > due + 500) {
        rebase(); // late after a stall: start over rather than rush
        return running;
    }
    while (running && !dropAudio) {
        if (!playing) {
            std::unique_lock<std::mutex> lock(mutex_);
            resume_.wait(lock, [this] { return !running || playing || dropAudio; });
            rebase();
            break;
        }
        const qint64 left = due - clock_.elapsed();
        if (left <= 0)
            break;
        // A long gap between timestamps is slept in parts, so a pause is seen within 50 ms.
        Nap(std::min<qint64>(left, 50));
    }
    return running;
}

qint64 Player::DueMs(double t) const
{
    return static_cast<qint64>((t - base_) / baseRate_ * 1000.0);
}

void Player::Until(double t)
{
    if (!clock_.isValid() || baseRate_ <= 0)
        return;
    const qint64 due = DueMs(t);
    for (qint64 left = due - clock_.elapsed(); left > 0 && running && playing && !dropAudio;
         left = due - clock_.elapsed())
        Nap(std::min<qint64>(left, 50));
}

void Player::Nap(qint64 ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    resume_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running || dropAudio; });
}

void Player::Fail(int error)
{
    decoder_->stop_ = true;
    Halt();
    emit decoder_->Error(Code::AudioOutput, error, QString());
}

void Player::run()
{
    struct EndMark {
        std::mutex& ended;
        ~EndMark() { std::lock_guard<std::mutex> lock(ended); }
    } mark{ended_}; // last of all, after the output is gone
    dropAudio = false;
    written = 0;
    pictures = 0;
    clock_.invalidate();
    std::unique_ptr<Output> output;
    bool reopened = false;
    // The device has not begun to take sound: pictures go by their timestamps, and sound whose
    // time passes meanwhile is dropped, so that picture and sound meet once the device plays.
    bool asleep = false;
    // The output failed or stopped taking data: open it once more, then go on with pictures
    // only when there are any, else fail. False when the run ends.
    const auto lost = [&](int error) {
        qCWarning(Log::Engine, "sound device lost (error %d)%s", error, reopened ? "" : ", opening it again");
        output.reset();
        asleep = false;
        if (!reopened) {
            reopened = true;
            output = std::make_unique<Output>(device_, format_);
            error = output->Error();
            if (error == 0)
                return true;
            output.reset();
        }
        if (video_ && running) {
            audio_ = false;
            clock_.invalidate();
            emit decoder_->NoSound();
            return true;
        }
        Fail(error);
        return false;
    };
    if (audio_) {
        output = std::make_unique<Output>(device_, format_);
        if (const int error = output->Error()) {
            reopened = true; // a device that does not open now will not a moment later
            if (!lost(error))
                return;
        }
    }

    // Writes one sound frame; false when the run ends. The first sound since a start, seek or
    // stall sets the sound clock; pictures shown before it by the wall clock (a track that
    // starts late) go on meeting the sound, and a gap up to its time is heard as silence.
    const auto play = [&](Av::Frame sound) {
        int error = output->Error();
        if (error == 0) {
            const double t = TimeMs(sound.get());
            double gap = 0;
            if (t >= 0 && soundClock_)
                gap = t - soundEnd_;
            else if (t >= 0 && clock_.isValid() && baseRate_ > 0)
                gap = t - (base_ * 1000.0 + clock_.elapsed() * baseRate_);
            if (gap > kGapMs && gap < kSoundAheadMs)
                output->PutSilence(gap / decoder_->rate_, *this, written);
            // Frames a tempo change cut from one decoded frame share its time: they follow on.
            const bool follows = soundClock_ && t >= 0 && gap >= -kOverlapMs && gap <= kGapMs;
            if (!follows && t >= 0)
                soundEnd_ = t;
            soundEnd_ += SoundMs(sound.get()) * decoder_->rate_;
            soundClock_ = true;
            output->Put(sound.get());
            sound.reset();
            Anchor(output->AheadMs());
            error = output->Write(*this, written, video_);
            if (error == kAsleep) {
                asleep = true;
                soundClock_ = false;
                clock_.invalidate(); // the next picture sets the clock
                return true;
            }
            if (error == 0)
                decoder_->subtitles_.SetClock(static_cast<long long>(ClockMs()));
        }
        return error == 0 || !running || lost(error);
    };

    while (running) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!playing && !dropAudio) {
                resume_.wait(lock, [this] { return !running || playing || dropAudio; });
                anchor_.restart(); // the clock stood while paused
            }
        }
        if (audio_ && soundClock_ && !asleep && !dropAudio) {
            // Sound as the device takes it, pictures as the sound reaches their times.
            const qint64 due = ShowDue();
            Av::Frame sound = TakeSound();
            if (sound) {
                if (!play(std::move(sound)))
                    break;
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            const auto work = [this] { return !running || dropAudio || restart_ || !queue_.empty(); };
            if (due < 0)
                notEmpty_.wait(lock, [&] { return work() || !pictures_.empty(); });
            else
                notEmpty_.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(due, 1, 50)), work);
            continue;
        }
        int seeks = 0;
        Av::Frame frame = TakeNext(seeks);
        if (!frame)
            continue;
        if (frame->width != 0) {
            // Paced by the wall clock: there is no sound clock (yet).
            const bool first = dropAudio;
            if (!Pace(frame.get()))
                continue;
            const double t = TimeMs(frame.get());
            if (t >= 0)
                decoder_->subtitles_.SetClock(static_cast<long long>(t));
            if (first && seeks == seeks_) {
                // The sound of the new place starts with its first picture.
                std::lock_guard<std::mutex> lock(mutex_);
                soundFrom_ = t;
            }
            Show(std::move(frame), seeks);
            continue;
        }
        if (!audio_)
            continue;
        if (asleep && output->Error() == 0) {
            // Held until its time on the pictures' clock, so that the queue empties no faster
            // than when the device plays (the decoder's drop rule reads the queue's length).
            if (frame->pts != AV_NOPTS_VALUE)
                Until(frame->pts * 0.001);
            if (output->Lost()) {
                if (running && !lost(QAudio::IOError))
                    break;
                continue;
            }
            if (!output->Room())
                continue;   // its time passed unheard
            asleep = false; // awake: sound from here on, in step with the pictures
            output->Clear();
        }
        if (!play(std::move(frame)))
            break;
    }
}

double Player::TimeMs(const AVFrame* frame) const
{
    if (frame->width == 0)
        return frame->pts != AV_NOPTS_VALUE ? double(frame->pts) : -1;
    const int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    return pts != AV_NOPTS_VALUE ? pts * videoTimeBase_ * 1000.0 : -1;
}

double Player::SoundMs(const AVFrame* frame) const
{
    return format_.sampleRate() > 0 ? frame->nb_samples * 1000.0 / format_.sampleRate() : 0;
}

double Player::ClockMs() const
{
    return anchorMs_ + (anchor_.isValid() ? anchor_.elapsed() * decoder_->rate_ : 0.0);
}

void Player::Anchor(double aheadMs)
{
    anchorMs_ = soundEnd_ - aheadMs * decoder_->rate_;
    anchor_.restart();
}

qint64 Player::ShowDue()
{
    for (;;) {
        Av::Frame frame;
        int seeks = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pictures_.empty() || !running)
                return -1;
            const double now = ClockMs();
            const double t = TimeMs(pictures_.front().get());
            if (!playing || t > now)
                return playing ? static_cast<qint64>(std::ceil((t - now) / decoder_->rate_)) : 50;
            frame = std::move(pictures_.front());
            pictures_.pop_front();
            seeks = seeks_;
            notFull_.notify_all();
            // Late, and the next is due as well: only the latest is worth the view's time.
            if (!pictures_.empty() && TimeMs(pictures_.front().get()) <= now) {
                ++late;
                continue;
            }
        }
        Show(std::move(frame), seeks);
    }
}

void Player::Show(Av::Frame frame, int seeks)
{
    if (seeks != seeks_)
        return; // of the place a seek left while it waited
    ++pictures;
    decoder_->Present(std::move(frame));
    std::lock_guard<std::mutex> lock(mutex_);
    if (seeks == seeks_)
        dropAudio = false;
}

void Player::Restart()
{
    if (!restart_)
        return;
    restart_ = false;
    soundClock_ = false;
    soundFrom_ = -1;
}

Av::Frame Player::TakeSound()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Restart();
    while (!queue_.empty()) {
        Av::Frame frame = std::move(queue_.front());
        queue_.pop_front();
        queuedSoundMs_ -= SoundMs(frame.get());
        notFull_.notify_all();
        const double t = TimeMs(frame.get());
        if (soundFrom_ < 0 || t < 0 || t + SoundMs(frame.get()) * decoder_->rate_ > soundFrom_)
            return frame;
    }
    return {};
}

Av::Frame Player::TakeNext(int& seeks)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Restart();
    // The first picture of a seek's new place comes first; its sound waits for it.
    notEmpty_.wait(lock, [this] {
        return !running || !pictures_.empty() || (!dropAudio && !queue_.empty()) || (!playing && !dropAudio);
    });
    if (!running || (!playing && !dropAudio))
        return {};
    bool picture = !pictures_.empty();
    if (picture && !dropAudio && !queue_.empty()) {
        const double soundAt = TimeMs(queue_.front().get());
        picture = soundAt < 0 || TimeMs(pictures_.front().get()) < soundAt;
    }
    if (picture) {
        seeks = seeks_;
        Av::Frame frame = std::move(pictures_.front());
        pictures_.pop_front();
        notFull_.notify_all();
        return frame;
    }
    lock.unlock();
    return TakeSound();
}
