/*
 * Decodes a file's text subtitle streams into per-stream timelines and looks up the text for a
 * moment. Open prepares a decoder for each usable stream, Packet turns packets into timed events,
 * and TextAt reads them. The mutex covers changes to the track list and events and the lookup in
 * TextAt, so that may run on another thread. Packet and Seeked walk the track list without it, so
 * they must not overlap with Open or Close.
 */
#include "player/Subtitles.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// Frees what avcodec_decode_subtitle2 filled in, on every path.
struct SubtitleHolder {
    // Zeroed, so that freeing it is harmless when decoding produced nothing.
    AVSubtitle subtitle{};
    ~SubtitleHolder() { avsubtitle_free(&subtitle); }
};

// Gives an empty string for a missing tag; the key is matched without regard to case.
QString Tag(const AVStream* stream, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, key, nullptr, 0);
    return entry ? QString::fromUtf8(entry->value).trimmed() : QString();
}

} // namespace

Subtitles::Subtitles()
{
    // Needed for Listed to cross threads through a queued connection.
    qRegisterMetaType<QVector<CaptionStream>>("QVector<CaptionStream>");
}

Subtitles::~Subtitles() = default;

// Builds the tracks aside and swaps them in under the lock. A stream whose decoder cannot be found
// or opened is left out without failing the rest.
void Subtitles::Open(AVFormatContext* format)
{
    Close();
    QVector<CaptionStream> listed;
    std::vector<Track> tracks;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        // Pictures (PGS, DVB, DVD) would need a renderer of their own; only text is shown.
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
        if (!descriptor || !(descriptor->props & AV_CODEC_PROP_TEXT_SUB))
            continue;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            continue;
        Av::Codec context(avcodec_alloc_context3(codec));
        if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
            continue;
        // Packet converts timestamps with this time base.
        context->pkt_timebase = stream->time_base;
        if (avcodec_open2(context.get(), codec, nullptr) < 0)
            continue;
        tracks.push_back(Track{static_cast<int>(i), std::move(context), {}, 0});
        listed.push_back(CaptionStream{static_cast<int>(i), Tag(stream, "language"), Tag(stream, "title")});
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_ = std::move(tracks);
    }
    clock_ = -1;
    // Sent after the lock is released, so a directly connected slot can call TextAt without
    // deadlock.
    emit Listed(listed);
}

// Stores events for every track, whichever is shown, so a switch of stream finds its text already
// there.
void Subtitles::Packet(const AVPacket* packet)
{
    Track* track = nullptr;
    for (Track& t : tracks_)
        if (t.index == packet->stream_index)
            track = &t;
    if (!track || packet->pts == AV_NOPTS_VALUE)
        return;
    AVCodecContext* codec = track->codec.get();
    SubtitleHolder holder;
    int got = 0;
    // The decoder takes a non-const packet but does not change it.
    if (avcodec_decode_subtitle2(codec, &holder.subtitle, &got, const_cast<AVPacket*>(packet)) < 0 || !got)
        return;
    const AVSubtitle& subtitle = holder.subtitle;
    QStringList lines;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        QString text;
        if (rect->type == SUBTITLE_ASS && rect->ass)
            text = PlainText(DialogueText(QString::fromUtf8(rect->ass)));
        else if (rect->type == SUBTITLE_TEXT && rect->text)
            text = QString::fromUtf8(rect->text).trimmed();
        if (!text.isEmpty())
            lines << text;
    }

    const AVRational ms{1, 1000};
    // Times become milliseconds: with a 1/90000 time base, pts 180000 starts at 2000, and a
    // duration of 135000 ends it at 3500. The packet's duration wins over the decoder's display
    // times, and kOpenEnded stands in when neither gives a length.
    const long long start = av_rescale_q(packet->pts, codec->pkt_timebase, ms) + subtitle.start_display_time;
    long long end = start + kOpenEnded;
    if (packet->duration > 0)
        end = av_rescale_q(packet->pts + packet->duration, codec->pkt_timebase, ms);
    else if (subtitle.end_display_time > subtitle.start_display_time &&
             subtitle.end_display_time != UINT32_MAX)
        end = start + (subtitle.end_display_time - subtitle.start_display_time);

    // Taken only now, so decoding does not hold up TextAt.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& events = track->events;
    // An event without a length ends where the next one begins.
    auto after = events.upper_bound(start);
    if (after != events.end())
        end = std::min(end, after->first);
    // Only an event still at its placeholder length is cut here: one open since 1000 ends at 4000
    // when the next starts there. An event with the same start is skipped because it is about to
    // be replaced or erased.
    if (after != events.begin()) {
        auto before = std::prev(after);
        if (before->first != start && before->second.end - before->first == kOpenEnded)
            before->second.end = std::min(before->second.end, start);
    }
    // Checked after the trimming above, because an empty event must still end the one before it.
    if (lines.isEmpty()) {
        events.erase(start); // an empty event clears the screen (SubRip and WebVTT gaps)
        return;
    }
    // Keyed by start time, so a packet decoded again after a seek replaces its event instead of
    // doubling it.
    events[start] = Event{end, lines.join(QLatin1Char('\n'))};
    track->longest = std::max(track->longest, end - start);
}

// Drops the decoders' state but keeps the stored events, which stay valid for their times.
void Subtitles::Seeked()
{
    clock_ = -1;
    for (Track& track : tracks_)
        avcodec_flush_buffers(track.codec.get());
}

void Subtitles::Close()
{
    // Swapped out under the lock; the decoders are freed after it is released, when this local
    // goes.
    std::vector<Track> tracks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks.swap(tracks_);
    }
    clock_ = -1;
    if (!tracks.empty())
        emit Listed({});
}

QString Subtitles::TextAt(int stream, long long ms) const
{
    if (ms < 0)
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Track& track : tracks_) {
        if (track.index != stream)
            continue;
        // Events that overlap are shown together, earliest first.
        QStringList shown;
        auto it = track.events.upper_bound(ms);
        while (it != track.events.begin()) {
            --it;
            // No stored event lasts longer than longest, so anything earlier has ended. With
            // longest 4000 and ms 10000, an event from 6500 to 10400 is shown, and one starting at
            // 5900 stops the search.
            if (it->first < ms - track.longest)
                break;
            // The end is exclusive, so of two back-to-back events only the later shows at the
            // boundary.
            if (ms < it->second.end)
                shown.prepend(it->second.text);
        }
        return shown.join(QLatin1Char('\n'));
    }
    return {};
}

// Skips the eight comma-ended fields before the text, whose own commas survive:
// "0,0,Default,,0,0,0,,Hi, you" gives "Hi, you". A line with fewer commas is returned whole.
QString Subtitles::DialogueText(const QString& event)
{
    int at = 0;
    for (int field = 0; field < 8; ++field) {
        at = event.indexOf(QLatin1Char(','), at);
        if (at < 0)
            return event;
        ++at;
    }
    return event.mid(at);
}

// Turns {\i1}Hi{\i0}\NYou into "Hi" and "You" on two lines. A brace that is never closed, or a
// backslash before any other character, stays as text.
QString Subtitles::PlainText(const QString& assText)
{
    QString out;
    out.reserve(assText.size());
    for (int i = 0; i < assText.size(); ++i) {
        const QChar c = assText.at(i);
        if (c == QLatin1Char('{')) {
            const int close = assText.indexOf(QLatin1Char('}'), i);
            if (close > 0) {
                i = close; // an override block such as {\i1} or {\pos(10,20)}
                continue;
            }
        }
        if (c == QLatin1Char('\\') && i + 1 < assText.size()) {
            const QChar next = assText.at(i + 1);
            if (next == QLatin1Char('N') || next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('h')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
        }
        out += c;
    }
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // Blank lines go too, so an event of override blocks alone yields no text and Packet treats it
    // as empty.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}
