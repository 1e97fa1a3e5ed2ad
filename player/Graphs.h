#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>

// The pure parts of the audio and video stages: filter argument strings, the output format
// choice and the picture drop rule. Kept apart from the graphs so they can be checked as tables.
namespace Graphs {

// Shortest decimal form of a double ("1", "0.5", "1.1").
QString Shortest(double value);
// Six significant digits, the form of runtime filter commands.
QString Digits6(double value);
// The gain "avolume" applies: the user's volume, doubled when amplifying.
double Gain(double volume, int aamp);

QString AinArgs(int sampleRate, const QString& sampleFormat, quint64 channelMask, int tbNum, int tbDen);
QString TempoArgs(double rate);
QString VolumeArgs(double volume, int aamp);
QString FormatArgs(int sampleRate, const QString& sampleName, quint64 channelMask);

// The speakers a sound backend (QAudioDeviceInfo::realm) declares for a stream of up to that
// many channels that best carry a sound of those channels (FFmpeg's mask; 0: all channels).
// FFmpeg makes them in its own order (of the mask's bits); the device takes them in the
// backend's, which the samples are put in before they are played.
struct Speakers {
    quint64 mask = 0;   // FFmpeg's channels the graph makes
    QVector<int> order; // the graph's channel played at each of the backend's, -1 for silence
    bool Reordered() const;
};
Speakers DeviceSpeakers(const QString& realm, int channels, quint64 sound);
// Puts interleaved samples (of that many bytes each) in the backend's order, in place.
void Reorder(const Speakers& speakers, uint8_t* data, int samples, int bytesPerSample);

struct AudioChoice {
    QAudioFormat format;
    QString sample; // FFmpeg's name of the interleaved sample format: "s16", "s32", "u8" or "flt"
};
// The output format from the device's preferred one and the settings arate, asample, amono. A
// stream of more channels than the device has is mixed down to the device's.
AudioChoice ChooseFormat(const QAudioFormat& preferred, int channels, int arate, const QString& asample,
                         bool amono);
// The preferred format made playable by the graph (type and size normalised as above).
AudioChoice Normalise(QAudioFormat format);
// The system default, or the last listed device named adevice (never "default").
QAudioDeviceInfo ChooseDevice(const QString& adevice);

QString VinArgs(int width, int height, int pixFmt, int sarNum, int sarDen, int tbNum, int tbDen);
const char* ScaleAlgorithm(int vquality);
QString ScaleArgs(int width, int height, int vquality);
// The scale step's width and height within width x height (also its size commands): the largest
// of the picture's display aspect (its sample aspect counted), not of its stored one.
QString ScaleWidth(int width, int height);
QString ScaleHeight(int width, int height);

// Clockwise quarter turns (0 to 3) that show a picture upright, from its display matrix's
// rotation (counter-clockwise degrees, av_display_rotation_get's).
int QuarterTurns(double counterClockwise);
// The filters (and their arguments) that turn a picture that many quarter turns clockwise.
struct Turn {
    const char* filter;
    const char* args;
};
QVector<Turn> TurnSteps(int turns);
// The size a picture of width x height with that sample aspect shows at, turned.
QSize DisplaySize(int width, int height, int sarNum, int sarDen, int turns);

// Decoding threads for a picture of that size on a machine with that many usable cores.
int DecodeThreads(int cores, int width, int height);

// The decode-time drop rule for picture number n (counted from 0 after an open or a seek).
bool DropPicture(double n, double rate, int queued, bool droppingAudio, bool catchUp = true);

} // namespace Graphs
