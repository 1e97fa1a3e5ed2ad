/*
 * Wraps FFmpeg's calls for making and linking filters so that a failure becomes an EX.
 */
#include "player/FilterSteps.h"

#include "player/EX.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace FilterSteps {

AVFilterContext* Create(AVFilterGraph* graph, const char* filter, const char* name, const QString& args,
                        int createCode, int initCode, bool sliceThreads)
{
    AVFilterContext* context = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
    if (!context)
        throw EX{createCode, 0, {}};
    // Must precede initialisation, which settles the filter's threading.
    if (sliceThreads)
        context->thread_type = AVFILTER_THREAD_SLICE;
    // Only a null string means no arguments; an empty one is passed on. The temporary Latin-1 copy
    // lives until the call returns.
    const int ret = avfilter_init_str(context, args.isNull() ? nullptr : args.toLatin1().constData());
    if (ret < 0)
        throw EX{initCode, ret, {}};
    return context;
}

void Link(AVFilterContext* from, AVFilterContext* to, int code)
{
    const int ret = avfilter_link(from, 0, to, 0);
    if (ret < 0)
        throw EX{code, ret, {}};
}

} // namespace FilterSteps
