#pragma once

#include "player/Frame.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVPacket;

// One text subtitle stream of the open item, as the demuxer tags it.
struct CaptionStream {
    int index = -1;   // the demuxer's stream index
    QString language; // ISO 639 code from the "language" tag; empty when untagged
    QString title;    // the "title" tag; may be empty
};
Q_DECLARE_METATYPE(QVector<CaptionStream>)

// The text subtitles of the playing item. The decoder thread opens a decoder for every text
// subtitle stream and feeds it that stream's packets; the timed texts gather here, kept for the
// whole item so that a seek back finds them again. The presentation thread moves the clock as
// sound (or, without sound, pictures) goes out; the GUI thread asks what is on screen now.
class Subtitles : public QObject {
    Q_OBJECT

public:
    Subtitles();
    ~Subtitles() override;

    // Decoder thread.
    void Open(AVFormatContext* format);  // emits Listed
    void Packet(const AVPacket* packet); // ignores packets of other streams
    void Seeked();                       // forgets the clock until the next frame goes out
    void Close();

    // Presentation thread: the media time now audible or visible, in milliseconds.
    void SetClock(long long ms) { clock_ = ms; }

    // GUI thread. The clock in milliseconds, -1 before the first frame of an open or seek.
    long long Clock() const { return clock_; }
    // The text of the stream (demuxer index) on screen at ms; lines joined by "\n".
    QString TextAt(int stream, long long ms) const;

    // "{\i1}Hello\NWorld" → "Hello\nWorld": ASS dialogue text without its override tags.
    static QString PlainText(const QString& assText);
    // The text field of an ASS "Dialogue" event as FFmpeg's text decoders give it: the ninth
    // comma-separated field of "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text".
    static QString DialogueText(const QString& event);

signals:
    // The text subtitle streams of the item that is opening; empty for an item without any.
    void Listed(const QVector<CaptionStream>& streams);

private:
    struct Event {
        long long end;
        QString text;
    };
    struct Track {
        int index;
        Av::Codec codec;
        std::map<long long, Event> events; // by start time in milliseconds
        long long longest = 0;             // the longest event, bounds the search back
    };

    static constexpr long long kOpenEnded = 10000; // an event without a duration lasts this long

    std::atomic<long long> clock_{-1};
    mutable std::mutex mutex_; // guards the events of tracks_, which the GUI reads
    std::vector<Track> tracks_;
};
