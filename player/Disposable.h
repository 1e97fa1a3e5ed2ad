#pragma once

#include <cstdint>

struct AVCodecParameters;
struct AVPacket;

// Tells, before decoding, whether a packet holds only pictures that no other picture refers to,
// so that a decode-through to an exact seek's target can leave it out. A frame-threaded
// decoder given such a packet still spends one of its threads on it; left out, every thread
// decodes a picture the target needs. Knows H.264 and HEVC as MP4 and Matroska carry them
// (length-prefixed units, judged by their headers); for anything else it says no, and the
// decoder's own skipping stays.
class Disposable {
public:
    Disposable() = default; // no packet is disposable
    explicit Disposable(const AVCodecParameters* codec);

    bool operator()(const AVPacket* packet) const;

private:
    bool Units(const uint8_t* data, int size) const;

    enum class Syntax { None, H264, Hevc };
    Syntax syntax_ = Syntax::None;
    int lengthSize_ = 0;
    int topLayer_ = 0; // HEVC: the highest temporal layer, whose non-reference pictures nothing uses
};
