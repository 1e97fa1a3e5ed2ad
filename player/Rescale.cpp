/*
 * Makes view-sized pictures with FFmpeg along two paths. The filter path puts a scale and a format
 * step between a graph's source and sink; Picture wraps the same steps in a graph that lives for
 * one frame. The swscale path, Rgb, keeps the size and changes only the pixel format, holding its
 * converter and target frame from call to call. Failures in Picture and Rgb come back as null,
 * while Steps lets EX through to whoever builds the graph.
 */
#include "player/Rescale.h"

#include "player/EX.h"
#include "player/FilterSteps.h"
#include "player/Graphs.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace Rescale {

// Only this exact format stays planar: 10-bit 4:2:0 and the separate full-range YUVJ420P value
// both become RGB32.
int QueuedFormat(int decodedFormat)
{
    return decodedFormat == AV_PIX_FMT_YUV420P ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB32;
}

void Steps(AVFilterGraph* graph, AVFilterContext* in, AVFilterContext* out, int width, int height,
           int vquality, bool sliceThreads, int format)
{
    AVFilterContext* scale =
        FilterSteps::Create(graph, "scale", "vscale", Graphs::ScaleArgs(width, height, vquality),
                            Code::VscaleCreate, Code::VscaleInit, sliceThreads);
    // The format filter converts nothing itself. It narrows what the graph may negotiate, so the
    // scale step before it has to deliver this format.
    AVFilterContext* convert = FilterSteps::Create(
        graph, "format", "vformat",
        QStringLiteral("pix_fmts=") + QLatin1String(av_get_pix_fmt_name(AVPixelFormat(format))),
        Code::VformatCreate, Code::VformatInit);
    FilterSteps::Link(in, scale, Code::LinkVinVscale);
    FilterSteps::Link(scale, convert, Code::LinkVscaleVformat);
    FilterSteps::Link(convert, out, Code::LinkVformatVout);
}

Av::Frame Picture(const AVFrame* source, const QSize& size, int vquality)
{
    if (!source || source->width <= 0 || source->height <= 0 || size.isEmpty())
        return {};
    try {
        Av::Graph graph(avfilter_graph_alloc());
        if (!graph)
            return {};
        // Set before filters are added, as libavfilter requires; worker threads would not pay off
        // for one picture.
        graph->nb_threads = 1;
        const AVRational sar = source->sample_aspect_ratio;
        // A zero denominator becomes 1, so an unset ratio of 0/0 goes in as 0/1, which FFmpeg
        // reads as unknown.
        AVFilterContext* in =
            FilterSteps::Create(graph.get(), "buffer", "vin",
                                Graphs::VinArgs(source->width, source->height, source->format, sar.num,
                                                sar.den > 0 ? sar.den : 1, 1, 1),
                                Code::VinCreate, Code::VinInit);
        AVFilterContext* out = FilterSteps::Create(graph.get(), "buffersink", "vout", QString(),
                                                   Code::VoutCreate, Code::VoutInit);
        Steps(graph.get(), in, out, size.width(), size.height(), vquality, false, AV_PIX_FMT_RGB32);
        if (avfilter_graph_config(graph.get(), nullptr) < 0)
            return {};
        // A reference of its own: the graph takes it over.
        Av::Frame copy = Av::NewFrame();
        if (!copy || av_frame_ref(copy.get(), source) < 0)
            return {};
        if (av_buffersrc_add_frame(in, copy.get()) < 0)
            return {};
        // One frame in gives one frame out of these steps, so no end-of-stream flush is needed
        // before reading the sink. The result holds its own buffer references and outlives the
        // graph.
        Av::Frame picture = Av::NewFrame();
        if (!picture || av_buffersink_get_frame(out, picture.get()) < 0)
            return {};
        return picture;
    } catch (const EX&) {
        return {};
    }
}

Rgb::~Rgb()
{
    sws_freeContext(context_);
}

const AVFrame* Rgb::Make(const AVFrame* picture)
{
    const int width = picture->width;
    const int height = picture->height;
    // The call may free the old context and return another, so its result must replace context_.
    // Point sampling is enough because width and height do not change.
    context_ = sws_getCachedContext(context_, width, height, AVPixelFormat(picture->format), width, height,
                                    AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    if (!context_)
        return nullptr;
    // The matrix and range the engine's scale step would have used for the same picture.
    const int* matrix = sws_getCoefficients(picture->colorspace);
    const int full = picture->color_range == AVCOL_RANGE_JPEG;
    // Set for every picture, since the cached context is matched on size, format and flags and not
    // on colour. The output is full range; 0 and 1 << 16 leave brightness, contrast and saturation
    // neutral.
    sws_setColorspaceDetails(context_, matrix, full, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    if (!rgb_ || rgb_->width != width || rgb_->height != height) {
        rgb_ = Av::NewFrame();
        if (!rgb_)
            return nullptr;
        rgb_->format = AV_PIX_FMT_RGB32;
        rgb_->width = width;
        rgb_->height = height;
        if (av_frame_get_buffer(rgb_.get(), 0) < 0) {
            // Without this reset, the next call of the same size would take the frame without a
            // buffer for a usable one.
            rgb_.reset();
            return nullptr;
        }
    }
    if (sws_scale(context_, picture->data, picture->linesize, 0, height, rgb_->data, rgb_->linesize) !=
        height)
        return nullptr;
    av_frame_copy_props(rgb_.get(), picture);
    return rgb_.get();
}

} // namespace Rescale
