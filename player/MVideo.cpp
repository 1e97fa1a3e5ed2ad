#include "player/MVideo.h"

extern "C" {
#include <libavutil/frame.h>
}

void MVideo::FrameFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

MVideo::~MVideo() = default;
