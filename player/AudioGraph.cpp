// The audio stage of the decoder: decoder, filter graph "ain" -> "atempo" -> "avolume" ->
// "aformat" -> "aout", output device and format choice, and the per-packet path.
#include "app/Config.h"
#include "player/Decoder.h"
#include "player/FilterSteps.h"
#include "player/Graphs.h"
#include "player/Player.h"

#include <QAudioDeviceInfo>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace Graphs {

// The fewest digits that read back as the same double, so a filter gets exactly the value held
// here: 1.25 stays 1.25.
QString Shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Six significant digits: 1.23456789 becomes 1.23457.
QString Digits6(double value)
{
    return QString::number(value, 'g', 6);
}

// Any aamp other than 0 doubles the volume: 0.8 becomes 1.6.
double Gain(double volume, int aamp)
{
    return (aamp != 0 ? 2 : 1) * volume;
}

// Describes the decoded frames to the graph's source. The mask is written in hexadecimal to fit
// its 0x prefix: 48000, fltp, mask 3 and 1/48000 give
// sample_rate=48000:sample_fmt=fltp:channel_layout=0x3:time_base=1/48000.
QString AinArgs(int sampleRate, const QString& sampleFormat, quint64 channelMask, int tbNum, int tbDen)
{
    return QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
        .arg(sampleRate)
        .arg(sampleFormat)
        .arg(channelMask, 0, 16)
        .arg(tbNum)
        .arg(tbDen);
}

QString TempoArgs(double rate)
{
    return QStringLiteral("tempo=") + Shortest(rate);
}

QString VolumeArgs(double volume, int aamp)
{
    return QStringLiteral("volume=") + Shortest(Gain(volume, aamp));
}

QString FormatArgs(int sampleRate, const QString& sampleName, quint64 channelMask)
{
    // A layout of named channels: swresample then mixes them as ffmpeg's "-ac" does (a count
    // alone would have it take the first channels as they come, the LFE among them).
    return QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=0x%3")
        .arg(sampleRate)
        .arg(sampleName)
        .arg(channelMask, 0, 16);
}

bool Speakers::Reordered() const
{
    for (int i = 0; i < order.size(); ++i)
        if (order[i] != i)
            return true;
    return false;
}

namespace {

// The backend's speakers for a stream of that many channels, in its order (0: none FFmpeg has).
QVector<quint64> Declared(const QString& realm, int channels)
{
    QVector<quint64> declared;
#ifdef Q_OS_LINUX
    if (realm == QLatin1String("alsa")) {
        // ALSA's default order: the rear pair before the centre and the LFE.
        static const quint64 alsa[] = {AV_CH_FRONT_LEFT, AV_CH_FRONT_RIGHT,  AV_CH_BACK_LEFT,
                                       AV_CH_BACK_RIGHT, AV_CH_FRONT_CENTER, AV_CH_LOW_FREQUENCY,
                                       AV_CH_SIDE_LEFT,  AV_CH_SIDE_RIGHT};
        for (int i = 0; channels > 2 && channels <= 8 && i < channels; ++i)
            declared << alsa[i];
    } else {
        // Qt's own devices there are PulseAudio's, opened with its default map (AIFF's), whose
        // six channels have no LFE and a single rear one; more are auxiliary, left silent.
        static const quint64 aiff[][6] = {
            {AV_CH_FRONT_CENTER},
            {AV_CH_FRONT_LEFT, AV_CH_FRONT_RIGHT},
            {AV_CH_FRONT_LEFT, AV_CH_FRONT_RIGHT, AV_CH_FRONT_CENTER},
            {AV_CH_FRONT_LEFT, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT, AV_CH_BACK_CENTER},
            {AV_CH_FRONT_LEFT, AV_CH_FRONT_RIGHT, AV_CH_FRONT_CENTER, AV_CH_BACK_LEFT, AV_CH_BACK_RIGHT},
            {AV_CH_FRONT_LEFT, AV_CH_FRONT_LEFT_OF_CENTER, AV_CH_FRONT_CENTER, AV_CH_FRONT_RIGHT,
             AV_CH_FRONT_RIGHT_OF_CENTER, AV_CH_BACK_CENTER},
        };
        const int known = std::min(std::max(channels, 1), 6);
        for (int i = 0; i < channels; ++i)
            declared << (i < known ? aiff[known - 1][i] : 0);
    }
#else
    Q_UNUSED(realm)
#endif
    if (declared.isEmpty()) {
        // Windows' default speakers for a count (the wave formats' order) are FFmpeg's own, as are
        // one or two channels everywhere.
        AVChannelLayout layout;
        av_channel_layout_default(&layout, std::max(channels, 1));
        for (int i = 0; i < 64 && declared.size() < layout.nb_channels; ++i)
            if (layout.u.mask & (1ULL << i))
                declared << (1ULL << i);
    }
    return declared;
}

// The sound's channels a set of speakers can play where they belong (side ones on rear ones,
// as swresample puts them there).
int Covered(quint64 speakers, quint64 sound)
{
    if (!(speakers & (AV_CH_SIDE_LEFT | AV_CH_SIDE_RIGHT)))
        sound = (sound & ~(AV_CH_SIDE_LEFT | AV_CH_SIDE_RIGHT)) |
                (sound & AV_CH_SIDE_LEFT ? AV_CH_BACK_LEFT : 0) |
                (sound & AV_CH_SIDE_RIGHT ? AV_CH_BACK_RIGHT : 0);
    return qPopulationCount(speakers & sound);
}

} // namespace

Speakers DeviceSpeakers(const QString& realm, int channels, quint64 sound)
{
    // The fewest channels that place most of the sound's: PulseAudio's six would lose its rear
    // pair where its five keep it.
    QVector<quint64> declared;
    int best = -1;
    for (int n = 1; n <= std::max(channels, 1); ++n) {
        const QVector<quint64> speakers = Declared(realm, n);
        quint64 mask = 0;
        for (const quint64 speaker : speakers)
            mask |= speaker;
        const int covered = Covered(mask, sound);
        if (covered > best || (n == channels && sound == 0)) {
            best = covered;
            declared = speakers;
        }
    }
    Speakers speakers;
    for (const quint64 speaker : declared)
        speakers.mask |= speaker;
    for (const quint64 speaker : declared) {
        // FFmpeg's channels come in the order of their bits.
        speakers.order << (speaker ? qPopulationCount(speakers.mask & (speaker - 1)) : -1);
    }
    return speakers;
}

void Reorder(const Speakers& speakers, uint8_t* data, int samples, int bytesPerSample)
{
    const int channels = speakers.order.size();
    QVarLengthArray<uint8_t, 64> frame(channels * bytesPerSample);
    for (int s = 0; s < samples; ++s) {
        uint8_t* at = data + size_t(s) * channels * bytesPerSample;
        std::memcpy(frame.data(), at, size_t(frame.size()));
        for (int i = 0; i < channels; ++i) {
            const int from = speakers.order[i];
            if (from >= 0)
                std::memcpy(at + i * bytesPerSample, frame.data() + from * bytesPerSample,
                            size_t(bytesPerSample));
            else
                std::memset(at + i * bytesPerSample, 0, size_t(bytesPerSample));
        }
    }
}

// Brings a Qt format to one that has an FFmpeg sample name and returns both together. They must
// agree, as the graph produces samples by the name and the device reads them by the format. Rate
// and channel count pass through.
AudioChoice Normalise(QAudioFormat format)
{
    AudioChoice choice;
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        if (format.sampleSize() == 32) {
            choice.sample = QStringLiteral("s32");
        } else {
            // Any other signed size ends here, so 24 bits become 16.
            format.setSampleSize(16);
            choice.sample = QStringLiteral("s16");
        }
        break;
    case QAudioFormat::UnSignedInt:
        format.setSampleSize(8);
        choice.sample = QStringLiteral("u8");
        break;
    case QAudioFormat::Float:
        format.setSampleSize(32);
        choice.sample = QStringLiteral("flt");
        break;
    default:
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
        choice.sample = QStringLiteral("s16");
        break;
    }
    choice.format = format;
    return choice;
}

AudioChoice ChooseFormat(const QAudioFormat& preferred, int channels, int arate, const QString& asample,
                         bool amono)
{
    QAudioFormat format = preferred;
    if (preferred.channelCount() > 0)
        channels = std::min(channels, preferred.channelCount());
    format.setChannelCount(amono ? 1 : channels);
    if (arate != 0)
        format.setSampleRate(arate);
    if (asample == QLatin1String("Int16")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
    } else if (asample == QLatin1String("Int32")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(32);
    } else if (asample == QLatin1String("Float")) {
        format.setSampleType(QAudioFormat::Float);
    } else if (asample == QLatin1String("UInt8")) {
        format.setSampleType(QAudioFormat::UnSignedInt);
    }
    return Normalise(format);
}

// A name that matches no device falls back to the default output.
QAudioDeviceInfo ChooseDevice(const QString& adevice)
{
    QAudioDeviceInfo choice = QAudioDeviceInfo::defaultOutputDevice();
    // Listing the outputs asks every sound system for its devices again (about 0.1 s, at each
    // item's open): only a device other than the default one needs it. The settings offer the
    // default sound system's devices by name, and the default device is one of them.
    if (adevice.isEmpty() || adevice == QLatin1String("Default Output Device") ||
        adevice == choice.deviceName())
        return choice;
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo& device : devices) {
        if (device.deviceName() != QLatin1String("default") && device.deviceName() == adevice)
            choice = device;
    }
    return choice;
}

} // namespace Graphs

bool Decoder::AudioGraph(AVStream* stream, AVStream* video)
{
    const QAudioDeviceInfo device = Graphs::ChooseDevice(settings_.adevice);
    if (device.isNull()) {
        if (video)
            return false;
        throw EX{Code::AudioOutput, QAudio::OpenError, {}}; // no output device at all
    }
    audioStream_ = stream;
    audioIndex_ = stream->index;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw EX{Code::AudioNoDecoder, 0, {}};
    audioCodec_.reset(avcodec_alloc_context3(codec));
    if (!audioCodec_)
        throw EX{Code::AudioDecoderAlloc, 0, {}};
    AVCodecContext* context = audioCodec_.get();
    context->thread_count = 1;
    Check(avcodec_parameters_to_context(context, stream->codecpar), Code::AudioParameters);
    context->pkt_timebase = stream->time_base;
    Check(avcodec_open2(context, codec, nullptr), Code::AudioDecoderOpen);
    audioRate_ = context->sample_rate;

    audioGraph_.reset(avfilter_graph_alloc());
    if (!audioGraph_)
        throw EX{Code::AudioGraphAlloc, 0, {}};
    AVFilterGraph* graph = audioGraph_.get();
    graph->nb_threads = 1;

    const PlaybackSettings& config = settings_;
    aamp_ = config.aamp;
    AVChannelLayout layout;
    if (context->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && context->ch_layout.u.mask != 0)
        layout = context->ch_layout;
    else
        av_channel_layout_default(&layout, std::max(context->ch_layout.nb_channels, 1));
    const char* sampleName = av_get_sample_fmt_name(context->sample_fmt);
    ain_ = FilterSteps::Create(graph, "abuffer", "ain",
                               Graphs::AinArgs(audioRate_, QString::fromLatin1(sampleName ? sampleName : ""),
                                               layout.u.mask, stream->time_base.num, stream->time_base.den),
                               Code::AinCreate, Code::AinInit);
    AVFilterContext* tempo = FilterSteps::Create(graph, "atempo", "atempo", Graphs::TempoArgs(rate_),
                                                 Code::AtempoCreate, Code::AtempoInit);
    AVFilterContext* volume =
        FilterSteps::Create(graph, "volume", "avolume", Graphs::VolumeArgs(volume_, aamp_),
                            Code::AvolumeCreate, Code::AvolumeInit);

    Graphs::AudioChoice choice = Graphs::ChooseFormat(device.preferredFormat(), layout.nb_channels,
                                                      config.arate, config.asample, config.amono != 0);
    // A device that cannot take the chosen format gets its own preferred one instead.
    if (!device.isFormatSupported(choice.format))
        choice = Graphs::Normalise(device.preferredFormat());
    speakers_ = Graphs::DeviceSpeakers(device.realm(), choice.format.channelCount(), layout.u.mask);
    choice.format.setChannelCount(speakers_.order.size());
    AVFilterContext* format =
        FilterSteps::Create(graph, "aformat", "aformat",
                            Graphs::FormatArgs(choice.format.sampleRate(), choice.sample, speakers_.mask),
                            Code::AformatCreate, Code::AformatInit);
    aout_ = FilterSteps::Create(graph, "abuffersink", "aout", QString(), Code::AoutCreate, Code::AoutInit);

    FilterSteps::Link(ain_, tempo, Code::LinkAinAtempo);
    FilterSteps::Link(tempo, volume, Code::LinkAtempoAvolume);
    FilterSteps::Link(volume, format, Code::LinkAvolumeAformat);
    FilterSteps::Link(format, aout_, Code::LinkAformatAout);
    Check(avfilter_graph_config(graph, nullptr), Code::AudioGraphConfig);

    player_->Configure(true, video != nullptr, device, choice.format, video ? av_q2d(video->time_base) : 0);
    player_->Begin();
    return true;
}

void Decoder::AudioPacket()
{
    AVCodecContext* codec = audioCodec_.get();
    if (SeekWaiting())
        return; // the place being left: its sound would be dropped
    if (discardUntil_ >= 0 && packet_->pts != AV_NOPTS_VALUE &&
        double(packet_->pts + packet_->duration) * av_q2d(audioStream_->time_base) <
            discardUntil_ - kSoundLead)
        return;
    if (avcodec_send_packet(codec, packet_.get()) < 0)
        return;
    // Decoders that give more than one frame per packet keep their later ones for the next
    // send otherwise, and that send would fail.
    bool reported = false;
    while (avcodec_receive_frame(codec, audioFrame_.get()) >= 0) {
        // Sound starts with the first frame at or after an exact seek's target, so that the
        // first position reported is the target's second.
        if (SoundBeforeTarget(audioFrame_->best_effort_timestamp)) {
            av_frame_unref(audioFrame_.get());
            continue;
        }
        const int64_t ts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        if (!reported && ts != AV_NOPTS_VALUE) {
            reported = true;
            Report(Second(ts, audioStream_));
        }
        // The presentation side reads an audio frame's pts as its media time in milliseconds
        // (the graph's own stamps do not follow seeks and rate changes).
        const int64_t stamp = audioFrame_->pts != AV_NOPTS_VALUE ? audioFrame_->pts : ts;
        const int64_t media = stamp == AV_NOPTS_VALUE
                                  ? AV_NOPTS_VALUE
                                  : av_rescale_q(stamp, audioStream_->time_base, {1, 1000});
        const int fed = av_buffersrc_add_frame_flags(
            ain_, audioFrame_.get(), AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT);
        av_frame_unref(audioFrame_.get());
        if (fed < 0)
            continue;
        for (;;) {
            Av::Frame out = Av::NewFrame();
            if (!out || av_buffersink_get_frame(aout_, out.get()) < 0)
                break;
            out->pts = media;
            if (speakers_.Reordered())
                Graphs::Reorder(speakers_, out->data[0], out->nb_samples,
                                av_get_bytes_per_sample(AVSampleFormat(out->format)));
            player_->Push(std::move(out));
        }
    }
}
