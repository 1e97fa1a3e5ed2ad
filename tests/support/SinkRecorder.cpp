/*
 * Loads a null sink through pactl, then records its monitor with a parec process whose output
 * collects in raw_. Start empties raw_, Take removes what it returns, and both waiting methods
 * consume the recording through Take, so sound they have read is gone for later calls. The waits
 * spin the event loop while they poll.
 */
#include "SinkRecorder.h"

#include "app/Config.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>

SinkRecorder::SinkRecorder()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        error_ = QStringLiteral("no sound server: run scripts/services.sh (varnio_start_services) first");
        return;
    }
    if (Wine::Running()) {
        error_ = QStringLiteral("no sink under Wine: pactl would never be seen to end");
        return;
    }
    // The process id keeps the names of test programs running at the same time apart.
    sink_ = QStringLiteral("varnio_e2e_%1").arg(QCoreApplication::applicationPid());
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=") + sink_, QStringLiteral("rate=48000")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
        error_ = QStringLiteral("pactl load-module: ") + QString::fromLocal8Bit(pactl.readAllStandardError());
        return;
    }
    // pactl prints the new module's index; the destructor needs it to unload the sink, and Ok()
    // tests it.
    module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    QObject::connect(&recorder_, &QProcess::readyReadStandardOutput,
                     [this] { raw_ += recorder_.readAllStandardOutput(); });
}

SinkRecorder::~SinkRecorder()
{
    // The recorder stops before the sink it listens to is unloaded.
    Stop();
    if (!module_.isEmpty())
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
}

void SinkRecorder::Choose() const
{
    Config::Get().adevice = sink_;
    Config::Get().Write(QStringLiteral("adevice"), sink_.toUtf8());
}

void SinkRecorder::Start()
{
    Stop();
    raw_.clear();
    recorder_.start(QStringLiteral("parec"), {QStringLiteral("-d"), sink_ + QStringLiteral(".monitor"),
                                              QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                                              QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    recorder_.waitForStarted(10000);
}

QByteArray SinkRecorder::Take()
{
    // Fetches output that readyRead has not yet delivered.
    raw_ += recorder_.readAllStandardOutput();
    // Whole samples only: a half sample left at the end belongs to the next take.
    QByteArray taken = raw_.left(raw_.size() & ~1);
    raw_.remove(0, taken.size());
    return taken;
}

void SinkRecorder::Stop()
{
    if (recorder_.state() == QProcess::NotRunning)
        return;
    recorder_.terminate();
    recorder_.waitForFinished(5000);
    // What parec wrote before it ended is still kept for a later Take.
    raw_ += recorder_.readAllStandardOutput();
}

bool SinkRecorder::WaitForSound(double seconds, int timeoutMs)
{
    // Adds up over the polls, since each Take hands over only the new samples.
    double loud = 0;
    return QTest::qWaitFor(
        [&] {
            loud += LoudSeconds(Take());
            return loud >= seconds;
        },
        timeoutMs);
}

bool SinkRecorder::FallsQuiet(int timeoutMs)
{
    // Kept whole across polls, because one poll may bring less than the 300 ms that EndsQuiet
    // looks at.
    QByteArray heard;
    return QTest::qWaitFor(
        [&] {
            heard += Take();
            return EndsQuiet(heard, 300);
        },
        timeoutMs);
}

double SinkRecorder::LoudSeconds(const QByteArray& raw)
{
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const int count = raw.size() / 2;
    int loud = 0;
    for (int i = 0; i < count; ++i)
        if (std::abs(samples[i]) > 1000)
            ++loud;
    // A 440 Hz tone is loud in most of its samples; count them as stretches of time.
    return loud / 48000.0;
}

bool SinkRecorder::EndsQuiet(const QByteArray& raw, int ms)
{
    // 48 samples a millisecond at 2 bytes each: 300 ms are 28800 bytes. A shorter recording counts
    // as not quiet. The recording must hold whole samples, or the cut would fall inside one.
    const int bytes = 48 * ms * 2;
    return raw.size() >= bytes && LoudSeconds(raw.right(bytes)) == 0;
}
