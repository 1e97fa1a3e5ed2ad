#pragma once

#include "course/MediaItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Test media of other shapes and writers than TestMedia's, made once per build folder into the
// same media folder: 5.1 sound with a tone of its own on each speaker, pictures whose aspect
// ratio only the codec or only the container gives, rotated pictures, containers whose partial
// files demuxers read differently. Written by ffmpeg and by the other writers courses come from
// (opusenc, oggenc, mkvmerge).
namespace ShapeMedia {

enum Kind {
    // 5.1 at 48 kHz, 6 s, Tones() on FL FR FC LFE BL BR:
    SurroundAac,    // AAC in M4A (ffmpeg)
    SurroundAc3,    // AC-3 in Matroska (ffmpeg)
    SurroundOpus,   // Opus in Ogg (opusenc, from a WAV file)
    SurroundVorbis, // Vorbis in Ogg (oggenc, from a WAV file)
    // Video only, 3 s, 320x240 pixels 4:3 wide each, so shown 16:9; red above, blue below:
    AspectInCodec,    // H.264 sample aspect in MPEG-TS, which has no aspect of its own (ffmpeg)
    AspectPasp,       // MP4 with a "pasp" box only (ffmpeg -aspect on a copy)
    AspectMkvDisplay, // Matroska with a display size only (mkvmerge --display-dimensions)
    AspectMkvRatio,   // Matroska with a display aspect only (mkvmerge --aspect-ratio)
    // Video only, 3 s, 320x180 square pixels, red above, blue below, in MP4 with a display matrix
    // (ffmpeg's "rotate" tag), ffprobe's rotation 90, 180, 270:
    Rotate90,
    Rotate180,
    Rotate270,
    // 60 s of a 440 Hz tone, with the 160x120 25 fps test pattern where there is video:
    TransportStream, // H.264/AAC MPEG-TS starting at 0 (ffmpeg)
    OggVorbis,       // oggenc, from a WAV file
    OggOpus,         // opusenc, from a WAV file
    FragmentedMp4,   // H.264/AAC MP4 in fragments from one key frame to the next (ffmpeg)
    MkvmergeMkv,     // TestMedia's MatroskaLong written again by mkvmerge (cues and tags at the end)
    MkvmergeWebm,    // TestMedia's WebM written again by mkvmerge
    // 120 s MP3 at 128 kbit/s after an ID3v2 tag with a 3 MB cover picture (ffmpeg):
    CoveredMp3,
};
QList<Kind> All();

// The tone on each speaker of the 5.1 media, in FFmpeg's order FL FR FC LFE BL BR.
QList<int> Tones();

// Path of the media file, made when missing; empty when a writer failed (see Error()).
QString Path(Kind kind);
QString Error();

// Writes the whole medium into folder as the cache file of id (header version 3) and returns
// the item it plays for.
MediaItem CachedItem(const QString& folder, Kind kind, const QByteArray& id);

} // namespace ShapeMedia
