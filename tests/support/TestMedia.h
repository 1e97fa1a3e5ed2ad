#pragma once

#include "course/MediaItem.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

// Test media made with the ffmpeg command-line tool, once per build folder, into
// VARNIO_BINARY_DIR/test-media (safe when tests run in parallel), and cache files made from them.
class TestMedia {
public:
    enum Kind {
        Movie,        // H.264/AAC MP4, 320x240 25 fps, 440 Hz tone, 12 s
        Long,         // the same, 120 s
        AudioOnly,    // AAC in M4A, 440 Hz sine, 12 s
        VideoOnly,    // H.264 MP4 without sound, 12 s
        Matroska,     // MPEG-4 part 2 / MP3 in MKV, 6 s
        Yuv444,       // H.264 4:4:4 MP4 with AAC, 4 s (not what the OpenGL view draws)
        Hd,           // H.264/AAC MP4 1920x1080 30 fps, 10 s
        Mp3,          // MP3 audio lecture, 44.1 kHz stereo 128 kbit/s, 120 s
        MatroskaLong, // H.264/AAC in MKV, 160x120 25 fps, 60 s, cues for the video only
        WebM,         // VP8/Opus WebM, 160x120 25 fps, 60 s
        SparseKeys,   // H.264/AAC MP4 320x240 25 fps with a key frame every 10 s, 25 s
        OneKey,       // H.264/AAC MP4 320x240 25 fps with a single key frame, 12 s
        TailIndex,    // H.264/AAC MP4 320x240 25 fps, 30 s, index ("moov") after the media data
        // The Movie picture and tone, 12 s, with the Cues() as text subtitles:
        CaptionMp4,    // MP4 with a mov_text track (language "eng") from a SubRip file
        CaptionMkv,    // Matroska with SubRip "eng" (title "English") and ASS "per" (title "فارسی")
        CaptionWebVtt, // Matroska with an untagged WebVTT track
        // 320x240 25 fps MP4s with AAC, a key frame every 10 s, 25 s, and B-frames of which some
        // are references for others (the encoders' pyramids):
        Pyramid, // H.264 (x264 "medium")
        Hevc,    // HEVC (x265 "fast", open GOPs)
        Columns, // H.264/AAC MP4 1280x720 25 fps, black and white columns 3 px wide, 12 s
        // H.264/AAC MP4 160x120 25 fps, 120 s, a key frame every second, one colour at a time:
        // red rises and green falls with the time, so a picture tells its second (RampSecond).
        Ramp,
        // Pyramid's picture and encoding with a key frame every 167 pictures: the last one
        // (20.04 s) comes two pictures after a whole second, and is indexed before it.
        LateKeys,
        SilentRamp, // the Ramp's pictures without sound
        // New kinds go before this line: All() counts up to SilentRamp.
    };
    // Every kind, for making the whole folder ahead of a run.
    static QList<Kind> All();

    // The timed texts of the caption media, in order; the "per" track has the same times.
    struct Cue {
        int start; // milliseconds
        int end;
        QString text;    // English, as shown (ASS styling gone, line breaks kept)
        QString persian; // the "per" track's text
    };
    static QList<Cue> Cues();
    // The second of the Ramp a colour of its picture belongs to, -1 for one it has not.
    static double RampSecond(QRgb colour);

    // Path of the media file, made when missing; empty when ffmpeg failed (see Error()).
    static QString Path(Kind kind);
    static QByteArray Bytes(Kind kind);
    // The first `fraction` of the media file: what a partial cache file holds.
    static QByteArray Part(Kind kind, double fraction);
    static QString Error();
    // The file of that name in the media folder, made by write(folder, part) when missing (it
    // writes part, and returns an error message, empty when it succeeded); empty on failure.
    // Safe when tests run in parallel.
    static QString Made(const QString& name,
                        const std::function<QString(const QString&, const QString&)>& write);
    // Seeded random bytes, the same for the same seed: content no decoder takes for media.
    static QByteArray Noise(int size, quint32 seed);

    // Writes header (of the version, carrying id) + payload to path; false on a write failure.
    static bool WriteCache(const QString& path, const QByteArray& payload, int version, const QByteArray& id);
    static QByteArray Wrap(const QByteArray& payload, int version, const QByteArray& id);
    // Writes the media of this kind (its first `part`) into folder as the cache file of id, with
    // a header of that version, and returns the item it plays for: the whole media's size, from
    // the first server.
    static MediaItem CachedItem(const QString& folder, Kind kind, const QByteArray& id, double part = 1.0,
                                int version = 3);
    // The same for any medium's bytes, whole and of the current version.
    static MediaItem CachedItem(const QString& folder, const QByteArray& payload, const QByteArray& id,
                                double part = 1.0, int version = 3);
};
