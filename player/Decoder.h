#pragma once

#include "app/Config.h"
#include "course/MediaItem.h"
#include "player/Disposable.h"
#include "player/EX.h"
#include "player/Frame.h"
#include "player/Graphs.h"
#include "player/Subtitles.h"

#include <QAudioDeviceInfo>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <cstdint>

struct AVCodecContext;
struct AVFilterContext;
struct AVStream;
class Downloader;
class Player;
class WMedia;

Q_DECLARE_OPAQUE_POINTER(AVFrame*)
Q_DECLARE_METATYPE(AVFrame*)
Q_DECLARE_OPAQUE_POINTER(WMedia*)
Q_DECLARE_METATYPE(WMedia*)

// The playback engine. The object lives in its own (time-critical) thread, whose event loop runs
// one queued open at a time; the GUI thread steers it through plain flags polled once per packet
// and hears from it only through the signals below (connect them queued).
class Decoder : public QThread {
    Q_OBJECT

public:
    Decoder();
    ~Decoder() override;

    void Course(const QDir& folder, const QString& mediaPrefix);
    void Play(WMedia* item);                           // reads MediaItem fields of the row
    void PlayItem(const MediaItem& item, WMedia* tag); // the same, for headless callers
    void Stop(bool wait);
    bool Pause(int mode); // 0 pause, 1 play, -1 toggle
    // A request replaces one that has not begun yet (target and flags): a learner's quick
    // presses all count. A target beyond the available seconds is ignored.
    void Seek(int seconds, int flags);
    // The target of the last Seek whose first position report has not reached the creating
    // thread yet, -1 when none: relative jumps made meanwhile count from it. Creating thread.
    int Heading() const { return heading_; }
    void Rate(double rate);
    void Volume(double volume);
    // The size the raster pictures are made for. While paused, the picture on the screen is
    // decoded again for the new size, so that it stays sharp.
    void Size(const QSize& size);
    int Pending() const;

    // Tests only: runs on the decoder thread right after a queued open was let through and
    // before the item opens, where a Stop from another thread can land.
    void SetOpenHook(std::function<void()> hook);

    // The available seconds; emits Downloading when they grew. Downloader thread and decoder
    // thread.
    int Available();
    // Seconds surely present in the first `present` of `payload` bytes of a `duration`-second
    // item without an index to ask; -1 when none.
    static int Estimate(qint64 present, qint64 payload, int duration);

    // For tests and the headless driver.
    Player* Presenter() const { return player_.get(); }
    Downloader* Fetcher() const { return downloader_.get(); }
    Subtitles* Captions() { return &subtitles_; }
    bool Opened() const { return opened_; }
    int Duration() const { return duration_; }
    int Dropped() const { return dropped_; } // pictures dropped at decode time since construction

signals:
    void Started(WMedia* item, int width, int height);
    void Downloading(int seconds);
    void Loading(double progress, const QString& message = QString());
    void Playing(int seconds, bool seeked = false);
    // On the thread that created the engine, one picture at a time: the next is sent only once
    // that thread has taken the previous, and a newer picture replaces one that waits. Ownership
    // passes to the receiver.
    void Paint(AVFrame* frame);
    void Error(int code, int sub = 0, const QString& message = QString());
    // A video goes on without sound: there is no output device, or the one in use was lost.
    void NoSound();

protected:
    void run() override; // the event loop, then marks the thread's end

private:
    friend class Player;
    class Relay;
    struct Index {
        long long pos;
        long long timestamp;
    };

    struct OpenRequest {
        MediaItem item;
        WMedia* tag = nullptr;
        int start = 0;
        int stops = 0;
        PlaybackSettings settings;
    };

    void Present(Av::Frame frame); // Player thread: into the picture slot
    void Deliver();                // creating thread: the waiting picture goes out as Paint
    void DropFetcher();            // downloader thread, as it ends: deletes the Downloader
    int Fail(const EX& ex);        // records a failure inside an FFmpeg callback
    void NextOpen();               // decoder thread: the oldest queued play request
    void Open(const MediaItem& item, WMedia* tag, int start);
    void OpenCache(const MediaItem& item);
    void OpenInput();
    void Loop();
    void Close();
    // An exact seek to the picture on the screen (media seconds), made again at the current size;
    // not a seek of the learner's, so no position jump is reported. GUI thread.
    void Redraw(double at);
    // Any thread, under seekMutex_: a seek for the play loop, replacing one not begun yet.
    // redraw >= 0 makes it a Redraw to that media time.
    void Ask(int target, int flags, double redraw);
    void SeekNow();
    int SeekDemuxer(int stream, int64_t ts, int flags); // av_seek_frame, reads may wait for data
    bool SeekWaiting() const;                           // a seek the play loop should turn to
    // True for a decoded sound frame (timestamp in the audio time base) that starts before an
    // exact seek's target: decoded, but not heard.
    bool SoundBeforeTarget(int64_t ts) const;
    // A position report (decoder thread); the first after a seek also ends its Heading.
    void Report(int second);
    // The item's second of a stream's timestamp, counted from the item's start.
    int Second(int64_t ts, const AVStream* stream) const;
    void Landed(); // creating thread: the report after the oldest seek in landed_ arrived
    void EndOfStream();
    void Commands();
    [[noreturn]] void Raise(); // throws the EX a callback recorded
    void Check(int ret, int code);

    static int Interrupt(void* opaque);
    static int ReadPacket(void* opaque, unsigned char* buffer, int size);
    static int64_t SeekPacket(void* opaque, int64_t offset, int whence);
    int Read(unsigned char* buffer, int size);
    void Buffer();
    bool InTail() const; // the read position lies in the file's end, far beyond the fill
    int ReadTail(unsigned char* buffer, int size);
    // While the item opens offline, what lies beyond the file's part on disk is not waited for:
    // the demuxers look there only for what they can do without (a duration from the last
    // timestamps, later fragments, tags, cues), except an MP4 index after the media data: the
    // open then fails with NeedsNetwork (failed_ set). Nor is it waited for during a seek
    // offline, whose search then keeps to the part on disk.
    bool EndsOffline();
    // An ISO media file (MP4, MOV) whose "moov" index is not wholly within its part on disk.
    bool IndexMissing();
    // Payload bytes of the ID3v2 tags before the first sound frame (a cover picture may be most
    // of an MP3's first megabytes).
    qint64 TagBytes();

    // AudioGraph.cpp. video: the item's video stream, if any. False when there is no output
    // device and the video goes on without sound.
    bool AudioGraph(AVStream* stream, AVStream* video);
    void AudioPacket();
    // VideoGraph.cpp
    void VideoGraph(AVStream* stream);
    void VideoPacket();
    void VideoDrain();
    void VideoFrame(); // a decoded picture: dropped before an exact seek's target, else out
    void VideoOut();
    bool PictureBeforeTarget() const; // the decoded picture ends by an exact seek's target
    // Rounding of media times (seconds) that an exact seek's target comparison forgives.
    static constexpr double kTimeSlack = 0.001;
    // Sound decoded ahead of an exact seek's target, for the decoder to settle (overlapping
    // transforms, bit reservoirs, pre-roll); sound before that is not decoded at all.
    static constexpr double kSoundLead = 0.5;

    std::unique_ptr<Player> player_;
    std::unique_ptr<Downloader> downloader_;
    Subtitles subtitles_;
    std::unique_ptr<QThread> downloaderThread_;
    QFile file_;
    std::mutex fileMutex_;
    mutable std::mutex courseMutex_;
    QDir folder_;

    std::atomic<double> rate_{1.0};
    std::atomic<double> volume_{1.0};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> stop_{true};
    std::atomic<bool> sizeChanged_{false};
    int turns_ = 0; // clockwise quarter turns that show the video upright
    std::atomic<bool> tempoChanged_{false};
    std::atomic<bool> volumeChanged_{false};
    std::atomic<bool> seekPending_{false};
    std::atomic<bool> seeked_{false};
    bool seeking_ = false;     // inside the demuxer's seek (decoder thread)
    double discardUntil_ = -1; // media time an exact seek decodes up to, -1 when none (decoder thread)
    std::atomic<bool> opened_{false};
    // The seek asked for, and a count of requests that lets the play loop tell whether a newer
    // one came while it served one. Written under seekMutex_ (seekPending_ too, where it is set).
    std::mutex seekMutex_;
    int seekTarget_ = 0;
    int seekFlags_ = 0;
    double redrawAt_ = -1; // the pending seek is a Redraw to this time
    int seekVersion_ = 0;
    int servedVersion_ = 0; // of the seek the next report follows (decoder thread)
    int heading_ = -1;      // creating thread
    int headingVersion_ = 0;
    // The seeks whose first report went out, oldest first, each taken by one Landed: the versions
    // wait here, not in Qt's event queue, so the hand-over is the engine's own.
    std::mutex landedMutex_;
    std::deque<int> landed_;
    // Media time of the raster picture last handed to the view, -1 when none (under
    // pictureMutex_ where it changes), and a resize that came while a Redraw was on its way (GUI
    // thread).
    std::atomic<double> shownAt_{-1};
    std::atomic<bool> raster_{false}; // the open video's graph makes the raster view's pictures
    bool redrawAgain_ = false;
    std::atomic<int> pending_{0};

    // Play requests on their way to the decoder thread. stops_ counts Stop calls: a request
    // queued before a stop is dropped. Letting a request through clears stop_ under the same
    // lock Stop takes, so a Stop is never lost between the two.
    std::mutex openMutex_;
    std::deque<OpenRequest> opens_;
    int stops_ = 0;
    std::function<void()> openHook_;
    PlaybackSettings settings_; // of the open item; decoder thread only

    // The latest picture for the view, and whether a delivery is on its way.
    std::mutex pictureMutex_;
    Av::Frame picture_;
    bool posted_ = false;
    std::unique_ptr<Relay> relay_; // lives on the creating thread; deliveries run there

    // Taken as a thread of the engine ends and by whoever waited for it, so that ThreadSanitizer
    // sees the order QThread::wait gives; also hands the Downloader over for its deletion.
    std::mutex ended_;
    Downloader* retired_ = nullptr;
    std::atomic<int> duration_{-1};
    std::atomic<double> start_{0}; // media time of the item's start, seconds (0 when it has none)
    std::atomic<int> available_{-1};
    std::atomic<int> dropped_{0};
    int lastSecond_ = -1;
    double counter_ = 0;

    // Byte source.
    int version_ = 3;
    int headerSize_ = 184;
    std::atomic<long long> payloadSize_{0};
    std::atomic<long long> tagBytes_{0}; // TagBytes() of the open item
    int indexMissing_ = -1;              // IndexMissing() of the open item, -1 before it is known
    bool cutShort_ = false;              // the open read an end offline that is not the file's
    bool courseDuration_ = false;        // duration_ is the course's: the file's own was not known
    std::atomic<long long> totalSize_{0};
    long long readPos_ = 0;
    bool failed_ = false; // a callback recorded failure_ for the engine to throw
    EX failure_;

    // Audio stream index snapshot for Available.
    std::mutex indexMutex_;
    QVector<Index> index_;
    int cursor_ = 0;
    int indexNum_ = 0;
    int indexDen_ = 1;

    Av::Input format_;
    Av::Io io_;
    Av::Packet packet_;
    Av::Frame audioFrame_;
    Av::Frame videoFrame_;
    Av::Codec audioCodec_;
    Av::Codec videoCodec_;
    Av::Graph audioGraph_;
    Av::Graph videoGraph_;
    Disposable disposable_; // of the video stream
    AVStream* audioStream_ = nullptr;
    AVStream* videoStream_ = nullptr;
    int audioIndex_ = -1;
    int videoIndex_ = -1;
    AVFilterContext* ain_ = nullptr;
    AVFilterContext* aout_ = nullptr;
    Graphs::Speakers speakers_; // of the output device
    AVFilterContext* vin_ = nullptr;
    AVFilterContext* vout_ = nullptr;
    int audioRate_ = 0;
    int aamp_ = 0;
    bool vgpu_ = false;
};
