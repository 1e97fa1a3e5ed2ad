// The body of a course refresh reply, read as the window reads it.
#include "app/RefreshReply.h"
#include "fuzz/FuzzCheck.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    const RefreshReply reply = RefreshReply::Parse(body);
    if (!reply.hasCourse)
        FUZZ_CHECK(reply.info.isEmpty() && reply.data.isEmpty() && reply.sync == 0);
    if (!reply.hasLearner)
        FUZZ_CHECK(reply.learner.isEmpty());
    // What is stored goes back through the same JSON forms without loss of shape.
    const QJsonArray data =
        QJsonDocument::fromJson(QJsonDocument(reply.data).toJson(QJsonDocument::Compact)).array();
    FUZZ_CHECK(data.size() == reply.data.size());
    return 0;
}
