#pragma once

#include "course/MediaItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Test media written by the programs course media come from besides ffmpeg's own MP4 and
// Matroska muxers (which interleave one picture with one sound frame): GStreamer, mkvmerge, the
// Vorbis and Opus encoders, and ffmpeg's streaming forms. Made once per build folder into the
// folder TestMedia uses, each from the same 30 s source: the 320x240 25 fps test pattern (H.264,
// or VP8 for WebM) and a tone per second, so that what is heard tells its second (ToneSecond).
class WriterMedia {
public:
    enum Kind {
        QtChunks,        // GStreamer qtmux MP4: 250 ms chunks (7 pictures, then 11 sound frames)
        GstFragments,    // GStreamer mp4mux fragmented MP4, 1 s fragments, sound first
        MkvMerge,        // mkvmerge Matroska, sound laced 8 frames to a block
        WebMMerge,       // mkvmerge WebM (VP8/Opus), laced sound
        FfmpegTs,        // ffmpeg MPEG-TS: runs of 9 sound frames; its clock starts at 1.4 s
        FfmpegFragments, // ffmpeg MP4 with frag_keyframe: a fragment a second, pictures first
        NonInterleaved,  // GStreamer qtmux MP4 in one chunk per track: all pictures, then sound
        LateSound,       // ffmpeg MP4 whose sound starts 2 s after its picture
        // A screen recording in Matroska, 1280x720, variable frame rate: a picture a second with
        // runs of five at every third second, and still slides between.
        ScreenCapture,
        GstTs,    // GStreamer mpegtsmux MPEG-TS: its clock starts at 3600 s
        TenHours, // ffmpeg MPEG-TS whose clock starts at 10 h
        Vorbis,   // oggenc Ogg Vorbis, sound only
        Opus,     // opusenc Ogg Opus, sound only
    };
    static QList<Kind> All();
    static QString Name(Kind kind); // for test rows
    static constexpr int kSeconds = 30;

    // The tone heard in second s of every medium, and the second a tone belongs to (-1 for
    // none).
    static double ToneHertz(int second) { return 400 + 50 * second; }
    static int ToneSecond(double hertz);
    // The second heard in a recording of the null sink's monitor (48 kHz mono 16-bit) from
    // sample `from` on for 100 ms; -1 when it is silent or no tone of ours.
    static int HeardSecond(const QByteArray& raw, int from);

    // Path of the medium, made when missing; empty when a writer failed (see Error()).
    static QString Path(Kind kind);
    static QString Error();
    // The medium as a complete cache file of id in folder, and the item it plays for.
    static MediaItem CachedItem(const QString& folder, Kind kind, const QByteArray& id);
};
