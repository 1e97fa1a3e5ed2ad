/*
 * Turns a Decoder's signals into plain lists and counters that a test can inspect after spinning
 * its event loop. The constructor connects the signals with the probe as context, so the recording
 * runs on the probe's thread and needs no locking. The query methods only read those lists, and
 * Clear empties them between phases of a test.
 */
#include "EngineProbe.h"

#include "player/Decoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
}

// The decoder must outlive the probe, because a Paint call delivered late, even from the
// destructor, still reads its caption clock.
EngineProbe::EngineProbe(Decoder& decoder)
{
    connect(&decoder, &Decoder::Started, this, [this](WMedia* tag, int w, int h) {
        ++started;
        tags.push_back(tag);
        startedSize = QSize(w, h);
    });
    connect(&decoder, &Decoder::Playing, this, [this](int s, bool wasSeeked) {
        playing.push_back(s);
        // For example, frame times 11.92, 11.96 and 0.0 give painted 3 but paintedAtEnd 2.
        if (s == -2) {
            paintedAtEnd = painted;
            // The rewind's picture may have overtaken this report: it takes the place of the
            // end's last picture when the view had not taken that yet. It goes back in time.
            if (painted >= 2 && times[painted - 1] >= 0 && times[painted - 1] < times[painted - 2])
                --paintedAtEnd;
        }
        // Appended once per report, so an index in seeked is valid in playing too; Seeked relies
        // on that.
        seeked.push_back(wasSeeked);
    });
    connect(&decoder, &Decoder::Downloading, this, [this](int t) { downloading.push_back(t); });
    connect(&decoder, &Decoder::Loading, this, [this](double p, const QString&) { loading.push_back(p); });
    connect(&decoder, &Decoder::Error, this, [this](int code, int sub, const QString& message) {
        errors.push_back({code, sub, message});
    });
    connect(&decoder, &Decoder::Paint, this, [this, &decoder](AVFrame* frame) {
        ++painted;
        clocks.push_back(decoder.Captions()->Clock());
        lastSize = QSize(frame->width, frame->height);
        lastFormat = frame->format;
        sizes.push_back(lastSize);
        // A frame without a timestamp or a usable time base is recorded as -1, which keeps times
        // as long as the count of painted frames.
        times.push_back(frame->pts != AV_NOPTS_VALUE && frame->time_base.den > 0
                            ? double(frame->pts) * av_q2d(frame->time_base)
                            : -1.0);
        av_frame_free(&frame);
    });
}

// Runs the queued calls while the lists still exist. QObject's own destructor would discard them,
// and the frames they carry would leak.
EngineProbe::~EngineProbe()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

int EngineProbe::FirstPosition() const
{
    for (int s : playing) {
        if (s >= 0)
            return s;
    }
    return -1;
}

int EngineProbe::LastPosition() const
{
    for (int i = playing.size() - 1; i >= 0; --i) {
        if (playing[i] >= 0)
            return playing[i];
    }
    return -1;
}

// Looks for a neighbour that is not strictly later: times 0, 0.04, 0.04 pass for a count of 2 and
// fail for 3. A count beyond the recorded frames checks just those there are.
bool EngineProbe::InOrder(int count) const
{
    const auto end = times.begin() + qBound(0, count, int(times.size()));
    return std::adjacent_find(times.begin(), end, std::greater_equal<double>()) == end;
}

int EngineProbe::Seeked() const
{
    const int i = seeked.indexOf(true);
    return i < 0 ? -1 : playing[i];
}

void EngineProbe::Clear()
{
    playing.clear();
    seeked.clear();
    downloading.clear();
    loading.clear();
    errors.clear();
    started = 0;
    tags.clear();
    painted = 0;
    sizes.clear();
    times.clear();
    clocks.clear();
}
