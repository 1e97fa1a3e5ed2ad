#pragma once

#include <memory>

struct AVCodecContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

// Owners of the FFmpeg objects the engine holds. A raw AVFrame* leaves these owners only where
// ownership is handed over: into the presentation queue and on through Paint.
namespace Av {

struct FrameFree {
    void operator()(AVFrame* frame) const;
};
struct PacketFree {
    void operator()(AVPacket* packet) const;
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const;
};
struct GraphFree {
    void operator()(AVFilterGraph* graph) const;
};
struct InputClose {
    void operator()(AVFormatContext* format) const;
};
// Frees the I/O context and the buffer it holds at the time (FFmpeg may have replaced the one we
// gave it).
struct IoFree {
    void operator()(AVIOContext* io) const;
};

using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Io = std::unique_ptr<AVIOContext, IoFree>;

Frame NewFrame();
Packet NewPacket();

// Frees a frame whose ownership arrived as a raw pointer (the receiver's side of Paint).
void Free(AVFrame* frame);

} // namespace Av
