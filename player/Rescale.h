#pragma once

#include "player/Frame.h"

#include <QSize>

struct AVFilterContext;
struct AVFilterGraph;

// The raster view's pictures: the steps of the engine's graph that make them, and the same
// steps run once on a frame the graph did not make for the view (a picture in another pixel
// format, held on the screen).
namespace Rescale {

// The steps between a graph's source and sink that make the raster view's pictures: scaled to
// fit width x height (device pixels) with the scaler of the vquality setting, then RGB32.
// Throws the engine's EX with the code of the step that failed.
void Steps(AVFilterGraph* graph, AVFilterContext* in, AVFilterContext* out, int width, int height,
           int vquality, bool sliceThreads);

// A frame made into the raster view's picture for that size, as the engine's graph makes them;
// null when FFmpeg cannot.
Av::Frame Picture(const AVFrame* source, const QSize& size, int vquality);

} // namespace Rescale
