#include "player/Frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace Av {

void FrameFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void CodecFree::operator()(AVCodecContext* codec) const
{
    avcodec_free_context(&codec);
}

void GraphFree::operator()(AVFilterGraph* graph) const
{
    avfilter_graph_free(&graph);
}

// The context was opened on our own I/O context (AVFMT_FLAG_CUSTOM_IO), so closing it leaves pb
// to its own owner.
void InputClose::operator()(AVFormatContext* format) const
{
    avformat_close_input(&format);
}

void IoFree::operator()(AVIOContext* io) const
{
    if (io)
        av_freep(&io->buffer);
    avio_context_free(&io);
}

Frame NewFrame()
{
    return Frame(av_frame_alloc());
}

Packet NewPacket()
{
    return Packet(av_packet_alloc());
}

void Free(AVFrame* frame)
{
    av_frame_free(&frame);
}

} // namespace Av
