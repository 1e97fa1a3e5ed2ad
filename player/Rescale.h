#pragma once

#include "player/Frame.h"

#include <QSize>

struct AVFilterContext;
struct AVFilterGraph;
struct SwsContext;

// The raster view's pictures: the steps of the engine's graph that make them, the same steps
// run once on a frame the graph did not make for the view (another pixel format or size, held
// on the screen), and the view's own turn of a queued picture into RGB32.
namespace Rescale {

// The pixel format the engine's graph makes raster pictures in for video decoded in that
// format: 8-bit 4:2:0 stays planar (0.4 of an RGB32 picture's bytes for each picture waiting in
// the presentation queue), and the view turns the one it shows into RGB32; anything else is
// made RGB32 at once, so that its finer colour or depth survives the scaling.
int QueuedFormat(int decodedFormat);

// The steps between a graph's source and sink that make the raster view's pictures: scaled to
// fit width x height (device pixels) with the scaler of the vquality setting, then in format.
// Throws the engine's EX with the code of the step that failed.
void Steps(AVFilterGraph* graph, AVFilterContext* in, AVFilterContext* out, int width, int height,
           int vquality, bool sliceThreads, int format);

// A frame made into an RGB32 picture for that size, as the engine's graph makes them; null when
// FFmpeg cannot.
Av::Frame Picture(const AVFrame* source, const QSize& size, int vquality);

// Turns planar pictures into RGB32 ones of the same size, with the colour matrix and range the
// picture says; keeps its converter between pictures, and the RGB32 picture's buffer while the
// size stays.
class Rgb {
public:
    Rgb() = default;
    Rgb(const Rgb&) = delete;
    Rgb& operator=(const Rgb&) = delete;
    ~Rgb();

    // The RGB32 picture of `picture`, or null when swscale cannot; valid until the next call.
    const AVFrame* Make(const AVFrame* picture);

private:
    SwsContext* context_ = nullptr;
    Av::Frame rgb_;
};

} // namespace Rescale
