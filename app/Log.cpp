/*
 * Writes Qt's log messages to a size-limited file and passes them on to the handler that was
 * installed before. FFmpeg's messages join the same path: MediaMessage gathers them into lines and
 * logs them under Engine. Install opens the file before Handler goes in; Uninstall takes both
 * away. Threads share the file and the earlier handler under one mutex.
 */
#include "app/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace Log {

Q_LOGGING_CATEGORY(Engine, "varnio.engine")
Q_LOGGING_CATEGORY(Network, "varnio.network")
Q_LOGGING_CATEGORY(Database, "varnio.database")
Q_LOGGING_CATEGORY(Downloads, "varnio.downloads")
Q_LOGGING_CATEGORY(Platform, "varnio.platform")

namespace {

// One writer at a time: lines of different threads never interleave, and the rotation is not
// seen half done.
std::mutex g_mutex;
QFile* g_file = nullptr;
QtMessageHandler g_previous = nullptr;

const char* Level(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

QString OlderFile(const QString& file)
{
    // Cuts the four characters of ".log": "varnio.log" becomes "varnio.1.log".
    return file.left(file.size() - 4) + QStringLiteral(".1.log");
}

// With the lock held. The older copy is replaced; a failed rename starts the file anew.
void Rotate()
{
    const QString name = g_file->fileName();
    g_file->close();
    QFile::remove(OlderFile(name));
    if (!QFile::rename(name, OlderFile(name)))
        QFile::remove(name);
    g_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock but called after it: an earlier handler that asked for File()
        // would otherwise wait forever on the mutex this thread holds.
        previous = g_previous;
        if (g_file && g_file->isOpen()) {
            // Written at once, a line a call: what was logged before a crash stays.
            const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                                    Level(type) + ' ' + (context.category ? context.category : "default") +
                                    ": " + message.toUtf8().replace('\n', ' ') + '\n';
            // The new line is counted before it is written: with 10 bytes left under Cap, a
            // 50-byte line starts the fresh file.
            if (g_file->size() + line.size() > Cap)
                Rotate();
            g_file->write(line);
        }
    }
    if (previous)
        previous(type, context, message);
}

void MediaMessage(void* source, int level, const char* format, va_list arguments)
{
    // FFmpeg's numbers grow with detail, so this drops info and debug output.
    if (level > AV_LOG_WARNING)
        return;
    // FFmpeg hands a line over in pieces; each thread gathers its own.
    thread_local QByteArray pending;
    thread_local int prefix = 1;
    char piece[1024];
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(source, level, format, copy, piece, sizeof piece, &prefix);
    va_end(copy);
    pending += piece;
    // "Inv" and then "alid data\n" become one message. At 4096 bytes a line without an end is
    // logged as it stands, which bounds the buffer.
    if (!pending.endsWith('\n') && pending.size() < 4096)
        return;
    const QByteArray line = pending.trimmed();
    pending.clear();
    if (line.isEmpty())
        return;
    if (level <= AV_LOG_ERROR)
        qCWarning(Engine, "ffmpeg: %s", line.constData());
    else
        qCInfo(Engine, "ffmpeg: %s", line.constData());
}

} // namespace

void Install(const QString& folder)
{
    QDir().mkpath(folder);
    auto* file = new QFile(QDir(folder).filePath(QStringLiteral("varnio.log")));
    file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        delete g_file;
        g_file = file;
    }
    const QtMessageHandler previous = qInstallMessageHandler(&Handler);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A second Install gets Handler itself back; kept as the earlier one, it would call itself
    // without end.
    if (previous != &Handler)
        g_previous = previous;
}

void Uninstall()
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        previous = g_previous;
        g_previous = nullptr;
        delete g_file;
        g_file = nullptr;
    }
    // A null, as on a second Uninstall, puts Qt's default handler back.
    qInstallMessageHandler(previous);
}

QString File()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_file ? g_file->fileName() : QString();
}

void RouteMedia()
{
    static std::once_flag routed;
    // The callback serves the whole process and outlasts Uninstall; its lines then go to whichever
    // Qt handler is installed.
    std::call_once(routed, [] { av_log_set_callback(&MediaMessage); });
}

} // namespace Log
