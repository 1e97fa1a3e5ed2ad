// The video stage of the decoder: decoder, filter graph ("vin" -> "vscale" -> "vformat" ->
// "vout" for the raster view, "vin" -> "vout" for the OpenGL view) and the per-packet path with
// its drop rule.
#include "app/Config.h"
#include "player/Decoder.h"
#include "player/FilterSteps.h"
#include "player/Graphs.h"
#include "player/Player.h"
#include "player/Rescale.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/pixfmt.h>
}

namespace Graphs {

QString VinArgs(int width, int height, int pixFmt, int sarNum, int sarDen, int tbNum, int tbDen)
{
    return QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
        .arg(width)
        .arg(height)
        .arg(pixFmt)
        .arg(sarNum)
        .arg(sarDen)
        .arg(tbNum)
        .arg(tbDen);
}

const char* ScaleAlgorithm(int vquality)
{
    switch (vquality) {
    case 3:
        return "neighbor";
    case 2:
        return "bilinear";
    default:
        return "bicubic";
    }
}

QString ScaleArgs(int width, int height, int vquality)
{
    return QStringLiteral("w=%1:h=%2:flags=%3")
        .arg(ScaleWidth(width, height), ScaleHeight(width, height), QLatin1String(ScaleAlgorithm(vquality)));
}

// "dar" is the scale filter's display aspect of its input (its sample aspect counted), which
// force_original_aspect_ratio leaves out.
QString ScaleWidth(int width, int height)
{
    return QStringLiteral("round(min(%1,%2*dar))").arg(width).arg(height);
}

QString ScaleHeight(int width, int height)
{
    return QStringLiteral("round(min(%2,%1/dar))").arg(width).arg(height);
}

int QuarterTurns(double counterClockwise)
{
    const long clockwise = std::lround(-counterClockwise / 90);
    return int(((clockwise % 4) + 4) % 4);
}

QVector<Turn> TurnSteps(int turns)
{
    switch (turns) {
    case 1:
        return {{"transpose", "dir=clock"}};
    case 2:
        return {{"hflip", ""}, {"vflip", ""}};
    case 3:
        return {{"transpose", "dir=cclock"}};
    default:
        return {};
    }
}

QSize DisplaySize(int width, int height, int sarNum, int sarDen, int turns)
{
    if (sarNum > 0 && sarDen > 0)
        width = int(std::lround(double(width) * sarNum / sarDen));
    return turns % 2 ? QSize(height, width) : QSize(width, height);
}

int DecodeThreads(int cores, int width, int height)
{
    // Frame threads let an exact seek decode its way to the target on several cores; each one
    // holds a picture more in flight, so small pictures, cheap to decode, get few.
    const long long pixels = static_cast<long long>(width) * height;
    const int most = pixels > 1920LL * 1080 ? 8 : pixels >= 1280LL * 720 ? 4 : 2;
    return std::max(1, std::min(cores, most));
}

bool DropPicture(double n, double rate, int queued, bool droppingAudio, bool catchUp)
{
    if (n == 0 || droppingAudio)
        return false;
    return std::fmod(n + 1, rate) >= 1.0 || (catchUp && queued <= 3);
}

} // namespace Graphs

void Decoder::VideoGraph(AVStream* stream)
{
    videoStream_ = stream;
    videoIndex_ = stream->index;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw EX{Code::VideoNoDecoder, 0, {}};
    videoCodec_.reset(avcodec_alloc_context3(codec));
    if (!videoCodec_)
        throw EX{Code::VideoDecoderAlloc, 0, {}};
    AVCodecContext* context = videoCodec_.get();
    Check(avcodec_parameters_to_context(context, stream->codecpar), Code::VideoParameters);
    // Frame threads where the codec has them, else slices (tiles) of one picture.
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->thread_count = Graphs::DecodeThreads(av_cpu_count(), context->width, context->height);
    context->pkt_timebase = stream->time_base;
    Check(avcodec_open2(context, codec, nullptr), Code::VideoDecoderOpen);
    disposable_ = Disposable(stream->codecpar);

    videoGraph_.reset(avfilter_graph_alloc());
    if (!videoGraph_)
        throw EX{Code::VideoGraphAlloc, 0, {}};
    AVFilterGraph* graph = videoGraph_.get();
    const PlaybackSettings& config = settings_;
    vgpu_ = config.vgpu;
    raster_ = !vgpu_;
    graph->thread_type = AVFILTER_THREAD_SLICE;
    graph->nb_threads = vgpu_ ? 1 : 4;

    // The container's aspect wins over the codec's, as FFmpeg's own tools have it.
    const AVRational sar = av_guess_sample_aspect_ratio(format_.get(), stream, nullptr);
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    turns_ =
        matrix ? Graphs::QuarterTurns(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix))) : 0;
    vin_ = FilterSteps::Create(graph, "buffer", "vin",
                               Graphs::VinArgs(context->width, context->height, context->pix_fmt, sar.num,
                                               sar.den > 0 ? sar.den : 1, stream->time_base.num,
                                               stream->time_base.den),
                               Code::VinCreate, Code::VinInit);
    vout_ = FilterSteps::Create(graph, "buffersink", "vout", QString(), Code::VoutCreate, Code::VoutInit);

    // Both views show the pictures as the graph makes them: turned upright here.
    AVFilterContext* upright = vin_;
    const QVector<Graphs::Turn> turns = Graphs::TurnSteps(turns_);
    for (int i = 0; i < turns.size(); ++i) {
        AVFilterContext* step =
            FilterSteps::Create(graph, turns[i].filter, i == 0 ? "vturn" : "vturn2",
                                QLatin1String(turns[i].args), Code::VturnCreate, Code::VturnInit, true);
        FilterSteps::Link(upright, step, Code::LinkVturn);
        upright = step;
    }
    if (vgpu_) {
        if (context->pix_fmt == AV_PIX_FMT_YUV420P) {
            FilterSteps::Link(upright, vout_, Code::LinkVinVout);
        } else {
            // The OpenGL view draws 8-bit 4:2:0 planes only.
            AVFilterContext* format =
                FilterSteps::Create(graph, "format", "vformat", QStringLiteral("pix_fmts=yuv420p"),
                                    Code::VformatCreate, Code::VformatInit);
            FilterSteps::Link(upright, format, Code::LinkVinVout);
            FilterSteps::Link(format, vout_, Code::LinkVformatVout);
        }
    } else {
        Rescale::Steps(graph, upright, vout_, width_, height_, config.vquality, true,
                       Rescale::QueuedFormat(context->pix_fmt));
    }
    Check(avfilter_graph_config(graph, nullptr), Code::VideoGraphConfig);
    sizeChanged_ = false;
}

void Decoder::VideoPacket()
{
    AVCodecContext* codec = videoCodec_.get();
    if (discardUntil_ >= 0) {
        // On the way to an exact seek's target, pictures that nothing refers to are not even
        // decoded: that alone halves the work with B-frames.
        const int64_t ts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        const bool early =
            ts != AV_NOPTS_VALUE &&
            double(ts + packet_->duration) * av_q2d(videoStream_->time_base) <= discardUntil_ + kTimeSlack;
        // One whose own headers say that nothing refers to it is not even sent: sent, it would
        // hold one of the frame threads the pictures the target needs are waiting for.
        if (early && disposable_(packet_.get()))
            return;
        codec->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    }
    if (avcodec_send_packet(codec, packet_.get()) < 0)
        return;
    // A threaded decoder gives nothing for its first packets and may then give more than one.
    while (!stop_ && avcodec_receive_frame(codec, videoFrame_.get()) >= 0)
        VideoFrame();
}

void Decoder::VideoDrain()
{
    if (avcodec_send_packet(videoCodec_.get(), nullptr) < 0)
        return;
    while (!stop_ && avcodec_receive_frame(videoCodec_.get(), videoFrame_.get()) >= 0)
        VideoFrame();
}

void Decoder::VideoFrame()
{
    if (SeekWaiting()) {
        av_frame_unref(videoFrame_.get()); // of the place being left: not worth a scale
        return;
    }
    if (PictureBeforeTarget()) {
        av_frame_unref(videoFrame_.get()); // decoded for what follows, never scaled nor shown
        return;
    }
    if (!audioStream_) {
        // Without audio the pictures carry the position.
        const int64_t ts = videoFrame_->best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE)
            Report(Second(ts, videoStream_));
    }
    VideoOut();
}

bool Decoder::PictureBeforeTarget() const
{
    const AVFrame* frame = videoFrame_.get();
    const double timeBase = av_q2d(videoStream_->time_base);
    double length = frame->pkt_duration > 0 ? frame->pkt_duration * timeBase : 0;
    if (length <= 0 && videoStream_->avg_frame_rate.num > 0)
        length = av_q2d(av_inv_q(videoStream_->avg_frame_rate));
    if (discardUntil_ < 0 || frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return false;
    // The picture shown at the target is the one whose time span holds it.
    return double(frame->best_effort_timestamp) * timeBase + length <= discardUntil_ + kTimeSlack;
}

void Decoder::VideoOut()
{
    const double n = counter_;
    counter_ = n + 1;
    // Without audio frames in the queue its count says nothing about lagging.
    if (Graphs::DropPicture(n, rate_, player_->Count(), player_->dropAudio, audioStream_ != nullptr)) {
        av_frame_unref(videoFrame_.get());
        ++dropped_;
        return;
    }
    // A frame's own aspect may differ from the stream's; the container's still wins.
    videoFrame_->sample_aspect_ratio =
        av_guess_sample_aspect_ratio(format_.get(), videoStream_, videoFrame_.get());
    // The picture keeps no reference to its decoded frame (a 1080p frame for each queued
    // picture): a held picture that must be made at another size is decoded again (Redraw).
    const int ret = av_buffersrc_add_frame_flags(
        vin_, videoFrame_.get(), AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT);
    av_frame_unref(videoFrame_.get());
    if (ret < 0)
        throw EX{Code::FeedVin, ret, {}};
    Av::Frame out = Av::NewFrame();
    if (out && av_buffersink_get_frame(vout_, out.get()) >= 0) {
        out->time_base = av_buffersink_get_time_base(vout_); // lets a receiver tell its time
        player_->Push(std::move(out));
    }
}
