// The course document's listing pass and value conventions on any JSON the server could send:
// an item array, or an object {"data": [...], "learner": {...}}.
#include "course/Document.h"
#include "course/MediaItem.h"
#include "fuzz/FuzzCheck.h"

#include <QDir>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(size)));
    // An object or a failed parse gives an empty array here, so an object's items come only from
    // the branch below.
    QJsonArray data = document.array();
    QJsonObject learner;
    if (document.isObject()) {
        data = Doc::Arr(document.object(), QStringLiteral("data"));
        learner = Doc::Obj(document.object(), QStringLiteral("learner"));
    }

    const QVector<Doc::Entry> entries = Doc::List(data, learner);
    // Starting at 0 makes the first entry that is not a segment carry a number of at least 1.
    int lastNumber = 0;
    int lastIndex = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const Doc::Entry& e = entries[i];
        // Entries keep the order of the array but may skip elements: indexes 0 and 2 pass, 2 and 0
        // or a repeated 2 do not.
        FUZZ_CHECK(e.index > lastIndex && e.index < data.size());
        lastIndex = e.index;
        // A segment link points back to an earlier entry or is negative for none, which also keeps
        // the lookup below in range.
        FUZZ_CHECK(e.segment < i);
        if (e.segment >= 0)
            FUZZ_CHECK(entries[e.segment].kind == Doc::Kind::Segment);
        FUZZ_CHECK(e.preq < i);
        if (e.preq >= 0)
            FUZZ_CHECK(entries[e.preq].kind == Doc::Kind::Exam);
        if (e.kind == Doc::Kind::Segment) {
            FUZZ_CHECK(e.number == 0);
        } else {
            // Numbers keep rising across segments; they do not start again in each one.
            FUZZ_CHECK(e.number > lastNumber);
            lastNumber = e.number;
        }
        const QJsonObject element = data.at(e.index).toObject();
        const QByteArray id = Doc::Id(element);
        FUZZ_CHECK(id.isEmpty() || id.size() == 12);
        // The result is dropped: the call only has to survive any element.
        Doc::Seconds(element);
        if (e.kind == Doc::Kind::Media) {
            const MediaItem item = MediaItem::FromJson(element);
            FUZZ_CHECK(item.id == id);
        }
        if (e.kind == Doc::Kind::Text)
            Doc::ReplaceImg(Doc::Str(element, QStringLiteral("text")), QDir(QStringLiteral("/nowhere/data")));
    }
    // Names that reach the "data" folder never climb out of it.
    const QStringList images = Doc::Images(data);
    for (const QString& name : images) {
        FUZZ_CHECK(Doc::SafeImageName(name));
        // Components such as "..x" are names; only a ".." component climbs.
        const QString clean = QDir::cleanPath(QStringLiteral("/d/data/") + name);
        // A name that cleans to the folder itself passes: "." gives "/d/data", while "../x" would
        // give "/d/x" and stop the run.
        FUZZ_CHECK(clean == QLatin1String("/d/data") || clean.startsWith(QLatin1String("/d/data/")));
    }
    return 0;
}
