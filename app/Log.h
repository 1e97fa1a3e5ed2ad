#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's own log: a file in the data folder that a learner can send with a report of a
// stall, a failed download or an unplayable file (a windowed Windows program has no stderr).
// Lines name where they come from by category. Nothing that grants access is ever written: no
// activation code, access segment or learner id, so no address of the content network either.
namespace Log {

Q_DECLARE_LOGGING_CATEGORY(Engine)
Q_DECLARE_LOGGING_CATEGORY(Network)
Q_DECLARE_LOGGING_CATEGORY(Database)
Q_DECLARE_LOGGING_CATEGORY(Downloads)
Q_DECLARE_LOGGING_CATEGORY(Platform)

// The file grows to this size, then becomes the one older copy ("varnio.1.log") and starts
// anew, so the two never hold more than twice this.
constexpr qint64 Cap = 2 * 1024 * 1024;

// Writes every message of the process (ours, Qt's, FFmpeg's through RouteMedia) to "varnio.log"
// in the folder as well as where it went before; from any thread.
void Install(const QString& folder);
// Back to the handler from before Install; the file is closed.
void Uninstall();
// The file Install writes to; empty when none is installed.
QString File();

// FFmpeg's messages (warnings and worse) into the engine's category. Called by the engine's
// thread once the media libraries are in use, so that start-up does not wait for them.
void RouteMedia();

} // namespace Log
