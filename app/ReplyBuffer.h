#pragma once

#include <QtGlobal>

class QNetworkReply;

// How much of a reply's body the network thread may hold before this side reads it. Without a
// limit it queues all it receives; from a fast body it queues faster than a busy thread takes,
// memory grows without end, and Qt, which announces data only once it has caught up, never
// does: a consumer waiting for readyRead or for progress then waits for good.
namespace ReplyBuffer {

// What a streaming consumer (a cache file download) may leave unread.
constexpr qint64 Stream = 1024 * 1024;

// Limits `reply` to `bytes` unread. Qt drops a limit given before its network thread has begun
// the request, so it is given again once the answer's head arrives.
void Limit(QNetworkReply* reply, qint64 bytes);

} // namespace ReplyBuffer
