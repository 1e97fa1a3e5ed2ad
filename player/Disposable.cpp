#include "player/Disposable.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// H.264 units besides pictures that carry nothing a later picture needs: supplemental
// information, access unit delimiter, filler.
bool H264Harmless(int type)
{
    return type == 6 || type == 9 || type == 12;
}

// HEVC: access unit delimiter, filler, supplemental information (prefix and suffix).
bool HevcHarmless(int type)
{
    return type == 35 || type == 38 || type == 39 || type == 40;
}

} // namespace

Disposable::Disposable(const AVCodecParameters* codec)
{
    const uint8_t* extra = codec->extradata;
    const int size = codec->extradata_size;
    // Only the configuration records of MP4 and Matroska say how long the length fields are;
    // start-code streams keep the decoder's own skipping.
    if (codec->codec_id == AV_CODEC_ID_H264 && size >= 7 && extra[0] == 1) {
        syntax_ = Syntax::H264;
        lengthSize_ = (extra[4] & 3) + 1;
    } else if (codec->codec_id == AV_CODEC_ID_HEVC && size >= 23 && extra[0] == 1) {
        // numTemporalLayers 0 means unknown: then no picture is taken for disposable.
        const int layers = (extra[21] >> 3) & 7;
        if (layers > 0) {
            syntax_ = Syntax::Hevc;
            lengthSize_ = (extra[21] & 3) + 1;
            topLayer_ = layers - 1;
        }
    }
}

bool Disposable::operator()(const AVPacket* packet) const
{
    return syntax_ != Syntax::None && packet->data && Units(packet->data, packet->size);
}

bool Disposable::Units(const uint8_t* data, int size) const
{
    bool picture = false;
    int at = 0;
    while (at < size) {
        if (size - at < lengthSize_)
            return false;
        uint32_t length = 0;
        for (int i = 0; i < lengthSize_; ++i)
            length = (length << 8) | data[at + i];
        at += lengthSize_;
        if (length == 0 || length > uint32_t(size - at))
            return false; // not what it claims to be: let the decoder judge it
        const uint8_t head = data[at];
        if (syntax_ == Syntax::H264) {
            const int type = head & 0x1f;
            if (type >= 1 && type <= 5) {
                if (head & 0x60)
                    return false; // nal_ref_idc: a reference picture
                picture = true;
            } else if (!H264Harmless(type)) {
                return false; // parameter sets and the rest change what follows
            }
        } else {
            if (length < 2)
                return false;
            const int type = (head >> 1) & 0x3f;
            const int layer = (data[at + 1] & 7) - 1;
            if (type < 32) {
                // Sub-layer non-reference pictures (even types below 16) may still be used by
                // higher layers; only those of the highest layer are used by none.
                if (type >= 16 || type % 2 != 0 || layer != topLayer_)
                    return false;
                picture = true;
            } else if (!HevcHarmless(type)) {
                return false;
            }
        }
        at += int(length);
    }
    return picture;
}
