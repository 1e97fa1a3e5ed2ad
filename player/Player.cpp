#include "player/Player.h"

#include "player/Decoder.h"
#include "player/EX.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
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

} // namespace

Player::Player(Decoder* decoder) : decoder_(decoder) {}

Player::~Player()
{
    Halt();
    wait();
}

void Player::Configure(bool audio, const QAudioDeviceInfo& device, const QAudioFormat& format,
                       double videoTimeBase)
{
    audio_ = audio;
    device_ = device;
    format_ = format;
    videoTimeBase_ = videoTimeBase;
}

void Player::Begin()
{
    running = true;
    playing = true;
    start(QThread::TimeCriticalPriority);
}

void Player::Push(AVFrame* frame)
{
    if (!running) {
        av_frame_free(&frame);
        return;
    }
    QMutexLocker lock(&mutex_);
    if (queue_.size() > 30)
        notFull_.wait(&mutex_);
    if (running)
        queue_.push_back(frame);
    else
        av_frame_free(&frame);
    notEmpty_.wakeOne();
}

void Player::FreeQueued()
{
    for (AVFrame* frame : queue_)
        av_frame_free(&frame);
    queue_.clear();
}

void Player::Flush()
{
    QMutexLocker lock(&mutex_);
    FreeQueued();
    notFull_.wakeOne();
}

void Player::Drain()
{
    while (Count() > 0 && running)
        QThread::msleep(50);
}

void Player::Halt()
{
    running = false;
    playing = true;
    {
        QMutexLocker lock(&mutex_);
        notFull_.wakeOne();
        resume_.wakeOne();
        notEmpty_.wakeOne();
    }
    Flush();
}

int Player::Count()
{
    QMutexLocker lock(&mutex_);
    return static_cast<int>(queue_.size());
}

void Player::Resume()
{
    // Under the lock, so the wake cannot fall between the loop's test and its wait.
    QMutexLocker lock(&mutex_);
    resume_.wakeOne();
}

// Video-only pacing: holds a picture until its timestamp is due on a clock that restarts after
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
    const qint64 due = static_cast<qint64>((t - base_) / rate * 1000.0);
    if (clock_.elapsed() > due + 500) {
        rebase(); // late after a stall: start over rather than rush
        return running;
    }
    while (running && !dropAudio) {
        if (!playing) {
            QMutexLocker lock(&mutex_);
            while (running && !playing && !dropAudio)
                resume_.wait(&mutex_);
            rebase();
            break;
        }
        const qint64 left = due - clock_.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
    return running;
}

void Player::run()
{
    dropAudio = false;
    written = 0;
    clock_.invalidate();
    std::unique_ptr<QAudioOutput> output;
    QIODevice* device = nullptr;
    int bytesPerFrame = 0;
    int period = 0;
    std::unique_ptr<Ring> fifo;
    QByteArray scratch;
    const auto failed = [&]() -> bool {
        const QAudio::Error error = output->error();
        if (error == QAudio::NoError || error == QAudio::UnderrunError)
            return false;
        decoder_->stop_ = true;
        Halt();
        emit decoder_->Error(4, static_cast<int>(error), QString());
        return true;
    };
    if (audio_) {
        bytesPerFrame = format_.bytesPerFrame();
        output = std::make_unique<QAudioOutput>(device_, format_);
        output->setBufferSize(format_.sampleRate() * bytesPerFrame / 10);
        device = output->start();
        if (!device || failed()) {
            if (!device && output->error() == QAudio::NoError) {
                decoder_->stop_ = true;
                Halt();
                emit decoder_->Error(4, QAudio::OpenError, QString());
            }
            return;
        }
        fifo = std::make_unique<Ring>(2 * output->bufferSize());
        period = output->periodSize() > 0 ? output->periodSize() : output->bufferSize() / 4;
        period = std::max(period - period % std::max(bytesPerFrame, 1), bytesPerFrame);
        scratch.resize(period);
    }

    while (running) {
        AVFrame* frame = nullptr;
        {
            QMutexLocker lock(&mutex_);
            if (!playing && !dropAudio)
                resume_.wait(&mutex_);
            if (queue_.empty() && running)
                notEmpty_.wait(&mutex_);
            if (!queue_.empty() && running) {
                frame = queue_.front();
                queue_.pop_front();
                notFull_.wakeOne();
            }
        }
        if (!frame)
            continue;
        if (frame->width != 0) {
            if (!audio_ && !Pace(frame)) {
                av_frame_free(&frame);
                continue;
            }
            if (!audio_ && frame->best_effort_timestamp != AV_NOPTS_VALUE)
                decoder_->subtitles_.SetClock(
                    static_cast<long long>(frame->best_effort_timestamp * videoTimeBase_ * 1000.0));
            decoder_->Present(frame);
            dropAudio = false;
            continue;
        }
        if (dropAudio || !audio_) {
            av_frame_free(&frame);
            continue;
        }
        if (failed()) {
            av_frame_free(&frame);
            break;
        }
        const int bytes = frame->nb_samples * bytesPerFrame;
        if (bytes <= fifo->Free())
            fifo->Put(reinterpret_cast<const char*>(frame->data[0]), bytes);
        const int64_t media = frame->pts;
        av_frame_free(&frame);
        while (fifo->Size() >= period && running) {
            fifo->Take(scratch.data(), period);
            while (output->bytesFree() < period && running)
                QThread::msleep(3);
            if (running) {
                device->write(scratch.constData(), period);
                written += period;
            }
        }
        if (media != AV_NOPTS_VALUE && format_.sampleRate() > 0) {
            // What is heard now lies behind the frame just queued by the bytes still ahead of it.
            const int ahead = fifo->Size() + output->bufferSize() - output->bytesFree();
            const double perMs = format_.sampleRate() * double(bytesPerFrame) / 1000.0;
            decoder_->subtitles_.SetClock(media - static_cast<long long>(ahead / perMs * decoder_->rate_));
        }
    }
    if (output)
        output->stop();
}
