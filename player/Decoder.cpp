#include "player/Decoder.h"

#include "app/Config.h"
#include "app/Log.h"
#include "course/WContent.h"
#include "player/CacheFile.h"
#include "player/Downloader.h"
#include "player/Graphs.h"
#include "player/Player.h"
#include "player/TailFetch.h"

#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace {

constexpr int kBlock = 131072;
// How far beyond the sequential fill a read must lie to be served from the file's tail.
constexpr qint64 kTailGap = 1048576;

// How far a video's index runs behind its pictures' times. An MP4 index holds decoding times,
// which come before the pictures' by the reordering of B-frames (two pictures with x264), and its
// demuxer allows for that when it seeks: the key frame at or after a picture time t is the one
// indexed at or after t minus this. Asked with t itself, the index had none after a target just
// before the last key frame, and the seek went back a whole group of pictures instead. Taken from
// the first picture; kept within a second.
int64_t IndexLead(AVStream* stream)
{
    if (stream->start_time == AV_NOPTS_VALUE || avformat_index_get_entries_count(stream) == 0)
        return 0;
    const int64_t lead = stream->start_time - avformat_index_get_entry(stream, 0)->timestamp;
    return std::clamp<int64_t>(lead, 0, av_rescale_q(1, AVRational{1, 1}, stream->time_base));
}

// The streams' codec names, for the log line of an open ("h264,aac").
QByteArray Codecs(const AVFormatContext* format)
{
    QByteArray names;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecDescriptor* codec = avcodec_descriptor_get(format->streams[i]->codecpar->codec_id);
        names += (names.isEmpty() ? "" : ",") + QByteArray(codec ? codec->name : "?");
    }
    return names;
}

} // namespace

// Runs picture deliveries on the thread that created the engine.
class Decoder::Relay : public QObject {
public:
    explicit Relay(Decoder* decoder) : decoder_(decoder) {}
    void Deliver() { decoder_->Deliver(); }
    void Landed() { decoder_->Landed(); }

private:
    Decoder* decoder_;
};

Decoder::Decoder()
{
    qRegisterMetaType<WMedia*>("WMedia*");
    qRegisterMetaType<AVFrame*>("AVFrame*");

    relay_ = std::make_unique<Relay>(this);
    packet_ = Av::NewPacket();
    audioFrame_ = Av::NewFrame();
    videoFrame_ = Av::NewFrame();
    player_ = std::make_unique<Player>(this);
    downloader_ = std::make_unique<Downloader>(file_, fileMutex_);
    downloader_->SetAvailable([this] { Available(); });
    downloaderThread_ = std::make_unique<QThread>();
    downloader_->moveToThread(downloaderThread_.get());
    downloaderThread_->start();
    QMetaObject::invokeMethod(downloader_.get(), &Downloader::Init, Qt::QueuedConnection);

    moveToThread(this);
    start(QThread::TimeCriticalPriority);
}

Decoder::~Decoder()
{
    Stop(true);
    player_->Halt();
    player_->wait();
    // The network objects belong to the downloader thread: let it delete them itself.
    {
        std::lock_guard<std::mutex> lock(ended_);
        retired_ = downloader_.release();
    }
    QObject::connect(downloaderThread_.get(), &QThread::finished, this, &Decoder::DropFetcher,
                     Qt::DirectConnection);
    downloaderThread_->quit();
    downloaderThread_->wait();
    std::lock_guard<std::mutex> lock(ended_);
}

void Decoder::run()
{
    exec();
    std::lock_guard<std::mutex> lock(ended_);
}

void Decoder::DropFetcher()
{
    Downloader* downloader = nullptr;
    {
        std::lock_guard<std::mutex> lock(ended_);
        std::swap(downloader, retired_);
    }
    delete downloader;
}

void Decoder::Course(const QDir& folder, const QString& mediaPrefix)
{
    {
        std::lock_guard<std::mutex> lock(courseMutex_);
        folder_ = folder;
    }
    downloader_->SetPrefix(mediaPrefix);
}

void Decoder::Play(WMedia* item)
{
    PlayItem(*item, item);
}

void Decoder::PlayItem(const MediaItem& item, WMedia* tag)
{
    heading_ = -1;
    ++pending_;
    OpenRequest request{item, tag, 0, 0, Config::Get().Playback()};
    int& start = request.start;
    if (Config::Get().pcont &&
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
        query.addBindValue(item.id);
        if (query.exec() && query.next())
            start = query.value(0).toInt();
    }
    {
        std::lock_guard<std::mutex> lock(openMutex_);
        request.stops = stops_;
        opens_.push_back(std::move(request));
    }
    QMetaObject::invokeMethod(this, &Decoder::NextOpen, Qt::QueuedConnection);
}

void Decoder::NextOpen()
{
    OpenRequest request;
    bool go = false;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(openMutex_);
        if (opens_.empty())
            return;
        request = std::move(opens_.front());
        opens_.pop_front();
        // A stop that came after this request was queued cancels it.
        go = request.stops == stops_;
        if (go)
            stop_ = false;
        hook = openHook_;
    }
    if (go) {
        if (hook)
            hook();
        settings_ = request.settings;
        Open(request.item, request.tag, request.start);
    }
    --pending_;
}

void Decoder::SetOpenHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(openMutex_);
    openHook_ = std::move(hook);
}

void Decoder::Stop(bool wait)
{
    {
        std::lock_guard<std::mutex> lock(openMutex_);
        ++stops_;
        stop_ = true;
    }
    heading_ = -1;
    player_->Halt();
    if (wait) {
        quit();
        QThread::wait();
        std::lock_guard<std::mutex> lock(ended_);
    }
}

bool Decoder::Pause(int mode)
{
    if (stop_ || (!player_->running && mode == 0))
        return false;
    const bool playing = mode < 0 ? !player_->playing : mode != 0;
    player_->playing = playing;
    if (playing)
        player_->Resume();
    return playing;
}

void Decoder::Seek(int seconds, int flags)
{
    if (!opened_ || seconds > available_)
        return;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        Ask(seconds, flags, -1);
        headingVersion_ = seekVersion_;
    }
    heading_ = std::max(seconds, 0);
    player_->Flush();
}

void Decoder::Ask(int target, int flags, double redraw)
{
    seekTarget_ = target;
    seekFlags_ = flags;
    redrawAt_ = redraw;
    ++seekVersion_;
    seekPending_ = true;
}

void Decoder::Rate(double rate)
{
    rate_ = rate;
    tempoChanged_ = true;
}

void Decoder::Volume(double volume)
{
    volume_ = volume;
    volumeChanged_ = true;
}

void Decoder::Size(const QSize& size)
{
    if (size.width() == width_ && size.height() == height_)
        return;
    width_ = size.width();
    height_ = size.height();
    sizeChanged_ = true;
    // Queued pictures carry no decoded source (it would cost a 1080p frame each): a held picture
    // is decoded again instead. Playing on replaces it within a frame anyway.
    if (shownAt_ >= 0 && opened_ && player_->running && !player_->playing)
        Redraw(shownAt_);
}

void Decoder::Redraw(double at)
{
    if (seekPending_) {
        redrawAgain_ = true; // the picture on its way may be made for the size before this one
        return;
    }
    redrawAgain_ = false;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        Ask(seekTarget_, seekFlags_, at);
    }
    player_->Flush();
}

int Decoder::Pending() const
{
    return pending_;
}

void Decoder::Present(Av::Frame frame)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&Decoder::Paint)))
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        frame.swap(picture_); // a picture the view has not taken yet is dropped
        post = !posted_;
        posted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(relay_.get(), &Relay::Deliver, Qt::QueuedConnection);
}

void Decoder::Deliver()
{
    Av::Frame frame;
    {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        frame.swap(picture_);
        posted_ = false;
        if (frame) {
            const int64_t pts =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            shownAt_ = raster_ && pts != AV_NOPTS_VALUE && frame->time_base.den > 0
                           ? pts * av_q2d(frame->time_base)
                           : -1;
        }
    }
    if (!frame || !isSignalConnected(QMetaMethod::fromSignal(&Decoder::Paint)))
        return;
    emit Paint(frame.release());
    if (redrawAgain_ && shownAt_ >= 0 && player_->running && !player_->playing)
        Redraw(shownAt_);
}

int Decoder::Available()
{
    std::lock_guard<std::mutex> lock(indexMutex_);
    int candidate = -1;
    if (opened_) {
        const qint64 present = downloader_->bytes - headerSize_; // payload bytes on disk
        if (present + headerSize_ >= totalSize_) {
            candidate = duration_;
        } else {
            int i = cursor_;
            while (i < index_.size() && index_[i].pos < present)
                ++i;
            if (i >= index_.size()) {
                // An index that ends before the download does (the key frames a Matroska file's
                // first clusters named) says nothing about the rest.
                candidate = Estimate(present - tagBytes_, payloadSize_ - tagBytes_, duration_);
            } else if (i == 0) {
                return available_;
            } else {
                cursor_ = i - 1;
                const double at = double(indexNum_) * index_[i - 1].timestamp / indexDen_ - start_;
                candidate = std::max(0, static_cast<int>(at));
            }
        }
    }
    if (candidate > available_) {
        available_ = candidate;
        emit Downloading(candidate);
    }
    return available_;
}

int Decoder::Estimate(qint64 present, qint64 payload, int duration)
{
    if (duration <= 0 || payload <= 0 || present <= 0)
        return -1;
    // The bit rate of a whole file is no promise for its first part: keep a margin of 5 % of
    // the duration, at least 2 s, below the proportional figure.
    const double seconds = double(std::min(present, payload)) / double(payload) * duration;
    const double margin = std::max(2.0, 0.05 * duration);
    const int estimate = static_cast<int>(std::floor(seconds - margin));
    return estimate >= 0 ? estimate : -1;
}

int Decoder::Fail(const EX& ex)
{
    if (!failed_) {
        failure_ = ex;
        failed_ = true;
    }
    return AVERROR_EXIT;
}

void Decoder::Raise()
{
    failed_ = false;
    const EX ex = failure_;
    failure_ = EX();
    throw ex;
}

void Decoder::Check(int ret, int code)
{
    if (ret < 0)
        throw EX{code, ret, {}};
}

void Decoder::Open(const MediaItem& item, WMedia* tag, int start)
{
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        seekPending_ = false;
        redrawAt_ = -1;
    }
    seeked_ = false;
    failed_ = false;
    readPos_ = 0;
    counter_ = 0;
    lastSecond_ = -1;
    duration_ = -1;
    start_ = 0;
    {
        std::lock_guard<std::mutex> lock(indexMutex_);
        cursor_ = 0;
        available_ = -1;
        index_.clear();
    }
    emit Playing(-1);

    Log::RouteMedia();
    try {
        OpenCache(item);
        if (stop_)
            throw EX();
        OpenInput();
        // A partial file opened offline lacks what its duration is read from (the last
        // timestamps of an MPEG-TS or Ogg file): the course knows it.
        AVFormatContext* format = format_.get();
        courseDuration_ =
            item.duration > 0 &&
            (cutShort_ || duration_ < 0 || format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE);
        if (courseDuration_)
            duration_ = item.duration;

        int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && (format->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = -1; // a cover picture is no video
        const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (stop_)
                throw EX();
            if (static_cast<int>(i) == video) {
                VideoGraph(format->streams[i]);
            } else if (static_cast<int>(i) == audio) {
                // Without an output device a video is still a lesson: it goes on silently.
                if (!AudioGraph(format->streams[i], video >= 0 ? format->streams[video] : nullptr))
                    emit NoSound();
            }
        }
        if (stop_)
            throw EX();
        if (!audioStream_ && videoStream_) {
            player_->Configure(false, true, QAudioDeviceInfo(), QAudioFormat(),
                               av_q2d(videoStream_->time_base));
            player_->Begin();
        }

        // Available reads this copy, never the demuxer's live index. Matroska cues often name
        // only the video track and an MP3 has none: the other stream's index, else the byte
        // estimate in Available.
        for (AVStream* indexed : {audioStream_, videoStream_}) {
            const int count = indexed ? avformat_index_get_entries_count(indexed) : 0;
            if (count == 0)
                continue;
            std::lock_guard<std::mutex> lock(indexMutex_);
            index_.reserve(count);
            for (int i = 0; i < count; ++i) {
                const AVIndexEntry* entry = avformat_index_get_entry(indexed, i);
                index_.push_back({entry->pos, entry->timestamp});
            }
            indexNum_ = indexed->time_base.num;
            indexDen_ = std::max(indexed->time_base.den, 1);
            break;
        }

        subtitles_.Open(format);
        opened_ = true;
        // The size the picture shows at: its display aspect, upright.
        QSize shown(0, 0);
        if (videoCodec_) {
            const AVRational sar = av_guess_sample_aspect_ratio(format, videoStream_, nullptr);
            shown = Graphs::DisplaySize(videoCodec_->width, videoCodec_->height, sar.num, sar.den, turns_);
        }
        qCInfo(Log::Engine, "opened %s: %s, %s, %d s", item.id.toHex().constData(), format->iformat->name,
               Codecs(format).constData(), duration_.load());
        emit Started(tag, shown.width(), shown.height());
        // Also the first report of the available seconds when nothing is left to download.
        const int available = Available();
        if (start != 0 && start < available && duration_ - start > 30) {
            std::lock_guard<std::mutex> lock(seekMutex_);
            if (!seekPending_) // a learner's seek made since Started wins
                Ask(start, seekFlags_, -1);
        }
        Loop();
    } catch (const EX& ex) {
        if (!stop_) {
            qCWarning(Log::Engine, "error %d-%d %s", ex.code, ex.sub, qUtf8Printable(ex.message));
            emit Error(ex.code, ex.sub, ex.message);
        }
    }
    Close();
}

void Decoder::OpenCache(const MediaItem& item)
{
    // The id names the file: anything but 12 bytes would open a file no item owns (".kelo").
    if (item.id.size() != 12)
        throw EX{Code::CacheOpen, static_cast<int>(QFileDevice::OpenError), {}};
    const bool low = item.UseLow();
    const QString name = CacheFile::FileName(item.id, low);
    QDir folder;
    {
        std::lock_guard<std::mutex> lock(courseMutex_);
        folder = folder_;
    }
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        file_.setFileName(folder.filePath(name));
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw EX{Code::CacheOpen, static_cast<int>(file_.error()), {}};
    }
    const qint64 payload = item.size[low ? 1 : 0];
    payloadSize_ = payload;
    totalSize_ = payload + CacheFile::MaxHeaderSize; // refined once the header is read
    if (!downloader_->Prepare(name.left(name.size() - 5), payload, item.cdn[low ? 1 : 0])) {
        while (!downloader_->headerReady) {
            emit Loading(0, downloader_->Message());
            if (stop_ || downloader_->error)
                throw EX{downloader_->error, static_cast<int>(file_.error()), {}};
            QThread::msleep(50);
        }
    }

    QByteArray head;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (!file_.seek(0))
            throw EX{Code::CacheRead, static_cast<int>(file_.error()), {}};
        head = file_.read(CacheFile::MaxHeaderSize);
    }
    const CacheFile::Header header = CacheFile::CheckHeader(head, item.id);
    if (header.code != 0)
        throw EX{header.code, header.sub, {}};
    version_ = header.version;
    headerSize_ = header.size;
    totalSize_ = payload + headerSize_;
}

void Decoder::OpenInput()
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        throw EX{Code::FormatAlloc, 0, {}};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBlock));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBlock, 0, this, &Decoder::ReadPacket, nullptr,
                                                  &Decoder::SeekPacket)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        avformat_free_context(format);
        throw EX{Code::IoAlloc, 0, {}};
    }
    io_.reset(io);
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // FFmpeg's own loops (probing, stream information, seeking) ask this between reads, so that
    // none of them can outlive a stop even where the byte source is not called.
    format->interrupt_callback.callback = &Decoder::Interrupt;
    format->interrupt_callback.opaque = this;
    // On failure FFmpeg frees the context itself and nulls the pointer. An open that succeeded
    // while a callback recorded a failure (a stop) must still be owned before it is raised.
    indexMissing_ = -1;
    cutShort_ = false;
    tagBytes_ = 0;
    int ret = avformat_open_input(&format, nullptr, nullptr, nullptr);
    format_.reset(format);
    if (failed_)
        Raise();
    Check(ret, Code::InputOpen);
    tagBytes_ = TagBytes();
    ret = avformat_find_stream_info(format, nullptr);
    if (failed_)
        Raise();
    Check(ret, Code::StreamInfo);
    // Matroska keeps its cues at the end, which a partial file lacks; reading them at the first
    // seek would wait for the whole download. Its seeks then use the key frames of the clusters
    // read so far and read on through the clusters on disk.
    if (downloader_->bytes < totalSize_ && std::strstr(format->iformat->name, "matroska"))
        format->flags |= AVFMT_FLAG_IGNIDX;
    duration_ = format->duration == AV_NOPTS_VALUE ? -1 : static_cast<int>(format->duration / 1000000);
    // Broadcast recordings, joined segments and GStreamer's MPEG-TS (3600 s) start their clock
    // late: the learner's seconds count from the item's start. One a little before 0 (a sound
    // decoder's delay) is no start to count from.
    start_ =
        format->start_time == AV_NOPTS_VALUE ? 0 : std::max(0.0, format->start_time / double(AV_TIME_BASE));
}

int Decoder::Second(int64_t ts, const AVStream* stream) const
{
    const double at = ts * av_q2d(stream->time_base) - start_;
    return std::max(0, static_cast<int>(std::floor(at + kTimeSlack)));
}

int Decoder::Interrupt(void* opaque)
{
    return static_cast<Decoder*>(opaque)->stop_ ? 1 : 0;
}

int Decoder::ReadPacket(void* opaque, unsigned char* buffer, int size)
{
    return static_cast<Decoder*>(opaque)->Read(buffer, size);
}

int64_t Decoder::SeekPacket(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<Decoder*>(opaque);
    if (self->stop_)
        return self->Fail(EX());
    if (whence & AVSEEK_SIZE)
        return self->payloadSize_;
    self->readPos_ = offset;
    return 0;
}

int Decoder::Read(unsigned char* buffer, int size)
{
    if (stop_)
        return Fail(EX());
    if (readPos_ >= payloadSize_)
        return AVERROR_EOF; // nothing lies there, however far the download is
    // The host's file ended short of the size the course names: nothing more will come.
    if (const qint64 end = downloader_->end; end >= 0 && readPos_ >= end - headerSize_)
        return AVERROR_EOF;
    if (InTail())
        return ReadTail(buffer, size);
    // A seek reads what it needs to find its place, often only a little: it waits only when
    // nothing at all lies ahead. Playback keeps a block ahead and buffers below that.
    // Offline no block is coming: what is there is read, however little.
    const bool nothingAhead = downloader_->bytes - headerSize_ <= readPos_;
    const bool wait =
        seeking_ || downloader_->offline ? nothingAhead : downloader_->bytes - readPos_ < kBlock;
    if (wait) {
        if (nothingAhead && EndsOffline())
            return failed_ ? AVERROR_EXIT : AVERROR_EOF;
        Buffer();
        if (failed_)
            return AVERROR_EXIT;
        // Only a read of the play loop gives way to a pending seek. The demuxer's own seek reads
        // too (an MP3 resync, the generic search): to it a try-again is an end of file that it
        // can loop on for ever.
        if (SeekWaiting())
            return AVERROR(EAGAIN);
    }
    qint64 count = 0;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (!file_.seek(headerSize_ + readPos_))
            return Fail(EX{Code::CacheRead, static_cast<int>(file_.error()), {}});
        count = file_.read(reinterpret_cast<char*>(buffer), size);
        if (count < 0)
            return Fail(EX{Code::CacheRead, static_cast<int>(file_.error()), {}});
    }
    readPos_ += count;
    return count == 0 ? AVERROR_EOF : static_cast<int>(count);
}

bool Decoder::InTail() const
{
    // Only a demuxer looking for its index jumps this far beyond the fill; playback reads
    // stay within a little of it.
    const qint64 present = downloader_->bytes - headerSize_;
    return readPos_ >= present + kTailGap && payloadSize_ - readPos_ <= TailFetch::kMax;
}

int Decoder::ReadTail(unsigned char* buffer, int size)
{
    TailFetch* tail = downloader_->Tail();
    tail->Want(readPos_, payloadSize_);
    bool waited = false;
    for (;;) {
        if (stop_)
            return Fail(EX());
        const qint64 count = tail->Read(readPos_, reinterpret_cast<char*>(buffer), size);
        if (count > 0) {
            if (waited)
                emit Loading(1.0, QString());
            readPos_ += count;
            return static_cast<int>(count);
        }
        if (!InTail())
            return Read(buffer, size); // the fill got there first
        if (SeekWaiting())
            return AVERROR(EAGAIN);
        if (EndsOffline())
            return failed_ ? AVERROR_EXIT : AVERROR_EOF;
        if (const int error = downloader_->error) {
            std::lock_guard<std::mutex> lock(fileMutex_);
            return Fail(EX{error, static_cast<int>(file_.error()), {}});
        }
        emit Loading(0, downloader_->Message());
        waited = true;
        QThread::msleep(50);
    }
}

void Decoder::Buffer()
{
    while (player_->running && player_->Count() > 0 && !SeekWaiting()) {
        if (stop_) {
            Fail(EX());
            return;
        }
        QThread::msleep(50);
    }
    const qint64 d = downloader_->bytes;
    const qint64 need = std::min<qint64>(totalSize_ - d, qint64(settings_.pcache) * 1048576 +
                                                             std::max<qint64>(readPos_ - d, 0));
    for (;;) {
        if (stop_) {
            Fail(EX());
            return;
        }
        if (SeekWaiting() || EndsOffline())
            break;
        const qint64 got = downloader_->bytes - d;
        if (got >= need || downloader_->end >= 0)
            break;
        if (const int error = downloader_->error) {
            std::lock_guard<std::mutex> lock(fileMutex_);
            Fail(EX{error, static_cast<int>(file_.error()), {}});
            return;
        }
        emit Loading(double(got) / double(need), downloader_->Message());
        QThread::msleep(50);
    }
    emit Loading(1.0, QString());
}

void Decoder::Loop()
{
    AVFormatContext* format = format_.get();
    while (!stop_) {
        if (seekPending_)
            SeekNow();
        Commands();
        av_packet_unref(packet_.get());
        const int ret = av_read_frame(format, packet_.get());
        if (failed_) {
            if (stop_ || failure_.code == 0)
                break;
            Raise();
        }
        if (ret >= 0) {
            if (packet_->flags & AV_PKT_FLAG_CORRUPT)
                continue;
            if (packet_->stream_index == audioIndex_)
                AudioPacket();
            else if (packet_->stream_index == videoIndex_)
                VideoPacket();
            else
                subtitles_.Packet(packet_.get());
            continue;
        }
        if (stop_)
            break;
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret != AVERROR_EOF)
            throw EX{Code::ReadPacket, ret, {}};
        EndOfStream();
    }
}

void Decoder::SeekNow()
{
    AVFormatContext* format = format_.get();
    // What the demuxer, the byte source and the decoders still hold belongs to the old place.
    // Dropped after the seek instead, it would take with it what the seek itself read (an MP3's
    // resync), and the demuxer would go on 128 KiB further with its timestamps reset.
    avformat_flush(format);
    avio_flush(format->pb);
    format->pb->error = 0;
    format->pb->eof_reached = 0;
    if (videoCodec_) {
        avcodec_flush_buffers(videoCodec_.get());
        videoCodec_->skip_frame = AVDISCARD_DEFAULT;
    }
    if (audioCodec_)
        avcodec_flush_buffers(audioCodec_.get());
    player_->Flush();
    subtitles_.Seeked();

    AVStream* stream = videoStream_ ? videoStream_ : audioStream_;
    discardUntil_ = -1;
    int version = 0;
    int wanted = 0;
    double redraw = -1;
    double target = 0;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        version = seekVersion_;
        wanted = seekFlags_;
        redraw = redrawAt_;
        redrawAt_ = -1;
        // A redraw's time is the picture's own; a learner's target counts from the item's start.
        target = redraw >= 0 ? redraw : double(seekTarget_) + start_;
    }
    if (stream) {
        const int64_t first =
            stream->start_time != AV_NOPTS_VALUE ? std::max<int64_t>(stream->start_time, 0) : 0;
        int64_t ts = std::llround(target * stream->time_base.den / std::max(stream->time_base.num, 1));
        if (stream->duration != AV_NOPTS_VALUE && !courseDuration_) // not one of a cut end
            ts = std::min<int64_t>(ts, first + stream->duration);
        ts = std::max<int64_t>(ts, first);
        int flags = AVSEEK_FLAG_ANY;
        if (!videoStream_ && wanted == 0 && redraw < 0) {
            // Sound alone, exactly: from the page or frame before the target, decoded and
            // discarded up to it. The demuxer's own nearest place (the Ogg page after the
            // target) lands up to seconds late.
            flags = AVSEEK_FLAG_BACKWARD;
            discardUntil_ = std::max(0.0, target);
        }
        if (videoStream_) {
            flags = wanted;
            if (wanted == 0 || redraw >= 0) {
                // An exact seek starts at the key frame before the target and decodes up to it.
                flags = AVSEEK_FLAG_BACKWARD;
                discardUntil_ = std::max(0.0, target);
            } else if (!(wanted & AVSEEK_FLAG_BACKWARD) && avformat_index_get_entries_count(stream) > 0 &&
                       av_index_search_timestamp(stream, ts - IndexLead(stream), 0) < 0) {
                // No key frame after the target: the one before it, not the end of the item.
                flags |= AVSEEK_FLAG_BACKWARD;
            }
        }
        int ret = SeekDemuxer(stream->index, ts, flags);
        if (ret < 0 && !failed_ && !(flags & AVSEEK_FLAG_BACKWARD))
            ret = SeekDemuxer(stream->index, ts, flags | AVSEEK_FLAG_BACKWARD);
        if (failed_) {
            if (stop_ || failure_.code == 0) {
                failed_ = false;
                return;
            }
            Raise();
        }
    }
    if (videoStream_) {
        // Show one picture at the new place even while paused; audio before it is dropped.
        // Without pictures nothing would ever end the dropping.
        player_->Seeked();
    }
    counter_ = 0;
    lastSecond_ = -1; // the first position after a seek is always reported, even the same second
    if (redraw < 0) {
        seeked_ = true;
        servedVersion_ = version;
    }
    std::lock_guard<std::mutex> lock(seekMutex_);
    // A request that came meanwhile stays pending: the loop turns to it before reading on.
    if (seekVersion_ == version)
        seekPending_ = false;
}

void Decoder::Report(int second)
{
    if (second == lastSecond_)
        return;
    lastSecond_ = second;
    const bool seeked = seeked_;
    seeked_ = false;
    emit Playing(second, seeked);
    // Queued behind the report, so the window has the new position before the heading ends.
    if (seeked) {
        {
            std::lock_guard<std::mutex> lock(landedMutex_);
            landed_.push_back(servedVersion_);
        }
        QMetaObject::invokeMethod(relay_.get(), &Relay::Landed, Qt::QueuedConnection);
    }
}

void Decoder::Landed()
{
    int version = 0;
    {
        std::lock_guard<std::mutex> lock(landedMutex_);
        if (landed_.empty())
            return;
        version = landed_.front();
        landed_.pop_front();
    }
    // A later seek's report too (the rewind at the end): the learner's seek is behind us.
    if (version >= headingVersion_)
        heading_ = -1;
}

int Decoder::SeekDemuxer(int stream, int64_t ts, int flags)
{
    AVFormatContext* format = format_.get();
    seeking_ = true;
    const int ret = av_seek_frame(format, stream, ts, flags);
    seeking_ = false;
    // A failed seek may have read up to the end; the next one starts clean.
    format->pb->error = 0;
    format->pb->eof_reached = 0;
    return ret;
}

bool Decoder::SeekWaiting() const
{
    return seekPending_ && !seeking_;
}

bool Decoder::SoundBeforeTarget(int64_t ts) const
{
    if (discardUntil_ < 0 || ts == AV_NOPTS_VALUE)
        return false;
    return double(ts) * av_q2d(audioStream_->time_base) < discardUntil_ - kTimeSlack;
}

void Decoder::Commands()
{
    char reply[64];
    // Cleared before the sizes are read: a Size arriving meanwhile is applied at the next turn.
    if (videoCodec_ && !vgpu_ && sizeChanged_.exchange(false)) {
        const int width = width_, height = height_;
        Check(avfilter_graph_send_command(videoGraph_.get(), "vscale", "w",
                                          Graphs::ScaleWidth(width, height).toLatin1().constData(), reply,
                                          sizeof reply, 0),
              Code::ScaleWidth);
        Check(avfilter_graph_send_command(videoGraph_.get(), "vscale", "h",
                                          Graphs::ScaleHeight(width, height).toLatin1().constData(), reply,
                                          sizeof reply, 0),
              Code::ScaleHeight);
    }
    if (tempoChanged_ && audioGraph_) {
        Check(avfilter_graph_send_command(audioGraph_.get(), "atempo", "tempo",
                                          Graphs::Digits6(rate_).toLatin1().constData(), reply, sizeof reply,
                                          0),
              Code::Tempo);
    }
    if (volumeChanged_ && audioGraph_) {
        Check(
            avfilter_graph_send_command(audioGraph_.get(), "avolume", "volume",
                                        Graphs::Digits6(Graphs::Gain(volume_, aamp_)).toLatin1().constData(),
                                        reply, sizeof reply, 0),
            Code::Volume);
    }
    tempoChanged_ = false;
    volumeChanged_ = false;
}

void Decoder::EndOfStream()
{
    if (videoCodec_)
        VideoDrain();
    player_->Drain();
    if (seekPending_)
        return; // a seek during the last frames is no end
    emit Playing(-2);
    if (!stop_ && player_->running)
        player_->playing = false;
    bool rewind = false;
    if (opened_ && available_ >= 0) {
        std::lock_guard<std::mutex> lock(seekMutex_);
        rewind = !seekPending_;
        if (rewind)
            Ask(0, 0, -1);
    }
    if (rewind)
        player_->Flush();
    // Nothing to rewind to yet: wait for a seek instead of reading the end again and again.
    while (!stop_ && !seekPending_)
        QThread::msleep(50);
}

void Decoder::Close()
{
    player_->Halt();
    {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        picture_.reset(); // the closed item's last picture is shown no more
        shownAt_ = -1;
    }
    downloader_->stop = true;
    // Blocking, so that the tail of this file is dropped before the next file may want its own.
    QMetaObject::invokeMethod(downloader_.get(), &Downloader::Abort, Qt::BlockingQueuedConnection);
    while (downloader_->busy)
        QThread::msleep(100);
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        file_.close();
    }
    audioStream_ = nullptr;
    videoStream_ = nullptr;
    audioIndex_ = -1;
    videoIndex_ = -1;
    opened_ = false;
    discardUntil_ = -1; // an exact seek's target belongs to the item it was made in
    subtitles_.Close();
    ain_ = aout_ = vin_ = vout_ = nullptr;
    audioCodec_.reset();
    videoCodec_.reset();
    audioGraph_.reset();
    videoGraph_.reset();
    disposable_ = Disposable();
    format_.reset();
    io_.reset();
    av_packet_unref(packet_.get());
    av_frame_unref(audioFrame_.get());
    av_frame_unref(videoFrame_.get());
    failed_ = false;
}

bool Decoder::EndsOffline()
{
    if (!downloader_->offline)
        return false;
    if (!opened_ && IndexMissing()) {
        // Nothing on disk opens it and nothing more arrives: the learner is told so, with a
        // retry, instead of a spinner that turns for ever.
        Fail(EX{Code::NeedsNetwork, 0, downloader_->NotStored()});
        return true;
    }
    if (!seeking_ && opened_)
        return false;
    cutShort_ = true;
    return true;
}

bool Decoder::IndexMissing()
{
    if (indexMissing_ >= 0)
        return indexMissing_ != 0;
    const qint64 present = downloader_->bytes - headerSize_;
    bool iso = false;
    bool missing = false;
    qint64 pos = 0;
    for (int boxes = 0; boxes < 1000 && pos + 8 <= present; ++boxes) {
        QByteArray head;
        {
            std::lock_guard<std::mutex> lock(fileMutex_);
            if (!file_.seek(headerSize_ + pos))
                break;
            head = file_.read(16);
        }
        if (head.size() < 8)
            break;
        const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
        qint64 length = qint64(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        const QByteArray type = head.mid(4, 4);
        if (length == 1 && head.size() == 16) {
            length = 0;
            for (int i = 8; i < 16; ++i)
                length = length << 8 | b[i];
        } else if (length == 0) {
            length = payloadSize_ - pos;
        }
        // A file of ISO boxes opens with one of these.
        if (boxes == 0 && type != "ftyp" && type != "moov" && type != "free" && type != "wide" &&
            type != "skip")
            break;
        iso = true;
        if (type == "moov") {
            missing = pos + length > present;
            break;
        }
        if (length < 8)
            break;
        pos += length;
        missing = true; // walked past the part on disk without meeting it
    }
    // Known once the walk ended inside what is on disk; offline nothing more arrives.
    indexMissing_ = iso && missing ? 1 : 0;
    return indexMissing_ != 0;
}

qint64 Decoder::TagBytes()
{
    qint64 pos = 0;
    for (;;) {
        QByteArray head;
        {
            std::lock_guard<std::mutex> lock(fileMutex_);
            if (!file_.seek(headerSize_ + pos))
                return pos;
            head = file_.read(10);
        }
        if (head.size() < 10 || !head.startsWith("ID3"))
            return pos;
        const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
        // Its size is a 28-bit number in seven-bit bytes, without the header and footer.
        const qint64 size =
            qint64(b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f);
        pos += 10 + size + ((b[5] & 0x10) ? 10 : 0);
        if (pos >= payloadSize_)
            return 0;
    }
}
