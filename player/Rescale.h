#pragma once

#include "player/Frame.h"

#include <QSize>

struct AVFilterContext;
struct AVFilterGraph;

// The raster view's pictures, and the same picture made again from its decoded source at
// another size: a picture held on the screen (paused, or at the end) stays sharp when the view
// is resized, although the engine scaled it, and every picture queued behind it, for the old
// size.
namespace Rescale {

// The steps between a graph's source and sink that make the raster view's pictures: scaled to
// fit width x height (device pixels) with the scaler of the vquality setting, then RGB32.
// Throws the engine's EX with the code of the step that failed.
void Steps(AVFilterGraph* graph, AVFilterContext* in, AVFilterContext* out, int width, int height,
           int vquality, bool sliceThreads);

// Gives a picture the decoded frame it was made from; the picture owns it from then on and frees
// it with itself.
void Attach(AVFrame* picture, Av::Frame source);

// The decoded frame a picture was made from, or null.
const AVFrame* Source(const AVFrame* picture);

// A frame made into the raster view's picture for that size, as the engine's graph makes them;
// null when FFmpeg cannot.
Av::Frame Picture(const AVFrame* source, const QSize& size, int vquality);

} // namespace Rescale
