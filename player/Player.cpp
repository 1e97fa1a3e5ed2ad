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
        const QByteArray silence(free, unsigned8 ? char(0x80) : char(0));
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
                player.Nap(UntilRoomMs());
            }
            if (!player.running || player.dropAudio)
                break;
            fifo_->Take(scratch_.data(), period_);
            device_->write(scratch_.constData(), period_);
            written += period_;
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
    notFull_.wait(lock, [this] { return !running || static_cast<int>(queue_.size()) <= kQueueLimit; });
    if (running)
        queue_.push_back(std::move(frame));
    notEmpty_.notify_one();
}

void Player::Flush()
{
    std::deque<Av::Frame> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old.swap(queue_);
        notFull_.notify_one();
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
    return static_cast<int>(queue_.size());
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

    while (running) {
        Av::Frame frame;
        int seeks = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            resume_.wait(lock, [this] { return !running || playing || dropAudio; });
            notEmpty_.wait(lock, [this] { return !running || !queue_.empty(); });
            if (!running)
                break;
            frame = std::move(queue_.front());
            queue_.pop_front();
            seeks = seeks_;
            notFull_.notify_one();
        }
        if (frame->width != 0) {
            const bool paced = !audio_ || asleep;
            if (paced && !Pace(frame.get()))
                continue;
            if (seeks != seeks_)
                continue; // of the place a seek left while it waited
            if (paced && frame->best_effort_timestamp != AV_NOPTS_VALUE)
                decoder_->subtitles_.SetClock(
                    static_cast<long long>(frame->best_effort_timestamp * videoTimeBase_ * 1000.0));
            ++pictures;
            decoder_->Present(std::move(frame));
            std::lock_guard<std::mutex> lock(mutex_);
            if (seeks == seeks_)
                dropAudio = false;
            continue;
        }
        if (dropAudio || !audio_)
            continue;
        int error = output->Error();
        if (error == 0 && asleep) {
            // Held until its time on the pictures' clock, so that the queue empties no faster
            // than when the device plays (the decoder's drop rule reads the queue's length).
            if (frame->pts != AV_NOPTS_VALUE)
                Until(frame->pts * 0.001);
            if (output->Lost()) {
                error = QAudio::IOError;
            } else if (!output->Room()) {
                continue; // its time passed unheard
            } else {
                asleep = false; // awake: sound from here on, in step with the pictures
                output->Clear();
            }
        }
        if (error == 0) {
            const int64_t media = frame->pts;
            output->Put(frame.get());
            frame.reset();
            error = output->Write(*this, written, video_);
            if (error == kAsleep) {
                asleep = true;
                clock_.invalidate(); // the next picture sets the clock
                error = 0;
                continue;
            }
            if (error == 0 && media != AV_NOPTS_VALUE)
                decoder_->subtitles_.SetClock(media -
                                              static_cast<long long>(output->AheadMs() * decoder_->rate_));
        }
        if (error != 0 && running && !lost(error))
            break;
    }
}
