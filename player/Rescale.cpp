#include "player/Rescale.h"

#include "player/EX.h"
#include "player/FilterSteps.h"
#include "player/Graphs.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

namespace Rescale {

void Steps(AVFilterGraph* graph, AVFilterContext* in, AVFilterContext* out, int width, int height,
           int vquality, bool sliceThreads)
{
    AVFilterContext* scale =
        FilterSteps::Create(graph, "scale", "vscale", Graphs::ScaleArgs(width, height, vquality),
                            Code::VscaleCreate, Code::VscaleInit, sliceThreads);
    AVFilterContext* format = FilterSteps::Create(
        graph, "format", "vformat", QStringLiteral("pix_fmts=rgb32"), Code::VformatCreate, Code::VformatInit);
    FilterSteps::Link(in, scale, Code::LinkVinVscale);
    FilterSteps::Link(scale, format, Code::LinkVscaleVformat);
    FilterSteps::Link(format, out, Code::LinkVformatVout);
}

Av::Frame Picture(const AVFrame* source, const QSize& size, int vquality)
{
    if (!source || source->width <= 0 || source->height <= 0 || size.isEmpty())
        return {};
    try {
        Av::Graph graph(avfilter_graph_alloc());
        if (!graph)
            return {};
        graph->nb_threads = 1;
        const AVRational sar = source->sample_aspect_ratio;
        AVFilterContext* in =
            FilterSteps::Create(graph.get(), "buffer", "vin",
                                Graphs::VinArgs(source->width, source->height, source->format, sar.num,
                                                sar.den > 0 ? sar.den : 1, 1, 1),
                                Code::VinCreate, Code::VinInit);
        AVFilterContext* out = FilterSteps::Create(graph.get(), "buffersink", "vout", QString(),
                                                   Code::VoutCreate, Code::VoutInit);
        Steps(graph.get(), in, out, size.width(), size.height(), vquality, false);
        if (avfilter_graph_config(graph.get(), nullptr) < 0)
            return {};
        // A reference of its own: the graph takes it over.
        Av::Frame copy = Av::NewFrame();
        if (!copy || av_frame_ref(copy.get(), source) < 0)
            return {};
        if (av_buffersrc_add_frame(in, copy.get()) < 0)
            return {};
        Av::Frame picture = Av::NewFrame();
        if (!picture || av_buffersink_get_frame(out, picture.get()) < 0)
            return {};
        return picture;
    } catch (const EX&) {
        return {};
    }
}

} // namespace Rescale
