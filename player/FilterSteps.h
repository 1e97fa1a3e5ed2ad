#pragma once

#include <QString>

struct AVFilterContext;
struct AVFilterGraph;

// The two steps every filter graph of the decoder is built from. A failure throws the engine's
// EX with the code given for that step (the FFmpeg error as sub-code where there is one).
namespace FilterSteps {

// Allocates the filter under its name and initialises it with its argument string (none when
// args is null). sliceThreads lets the filter itself use the graph's slice threads.
AVFilterContext* Create(AVFilterGraph* graph, const char* filter, const char* name, const QString& args,
                        int createCode, int initCode, bool sliceThreads = false);

// Links pad 0 of one filter to pad 0 of the next.
void Link(AVFilterContext* from, AVFilterContext* to, int code);

} // namespace FilterSteps
