/*
 * Rewrites the sample course so that a text page lies behind a prerequisite exam, and checks on a
 * real window whether that page opens. Make keeps the raw ids of the exam and the page; Passed and
 * Opens use them to unlock and to click.
 */
#include "GatedCourse.h"

#include "Learner.h"

#include "app/Win.h"
#include "course/MError.h"
#include "course/MText.h"
#include "player/WMain.h"

#include <QJsonArray>
#include <QTest>

GatedCourse GatedCourse::Make()
{
    GatedCourse gated;
    gated.course = DevServer::SampleCourse();
    QJsonArray data;
    for (const QJsonValue& value : gated.course.data) {
        QJsonObject element = value.toObject();
        const QString type = element.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("exm")) {
            // JSON objects are values, so the changed copy has to be inserted back into the
            // element, and the element into the new list.
            QJsonObject exam = element.value(QStringLiteral("exam")).toObject();
            exam.insert(QStringLiteral("preq"), 1);
            element.insert(QStringLiteral("exam"), exam);
            gated.exam = QByteArray::fromHex(element.value(QStringLiteral("_id")).toString().toLatin1());
        }
        // The page moves behind the exam; without pictures it opens without the network.
        if (type != QLatin1String("txt"))
            data.append(element);
    }
    gated.page = DevServer::RandomId();
    data.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(gated.page.toHex())},
                            {QStringLiteral("type"), QStringLiteral("txt")},
                            {QStringLiteral("name"), QStringLiteral("After the exam")},
                            {QStringLiteral("stat"), 1},
                            {QStringLiteral("text"), QStringLiteral("<p>Behind the exam</p>")}});
    gated.course.data = data;
    return gated;
}

QJsonObject GatedCourse::Passed() const
{
    return QJsonObject{{QStringLiteral("exams"), QJsonArray{QString::fromLatin1(exam.toHex())}}};
}

namespace GatedPage {

bool Opens(Win& win, const QByteArray& page)
{
    Learner::ClickRow(win, page);
    // A failed check inside ClickRow only returns from that function, so the failure is picked up
    // here instead of waiting ten seconds for a page nobody clicked.
    if (QTest::currentTestFailed())
        return false;
    MError* error = win.Main()->Error();
    MText* text = win.Main()->Text();
    if (!QTest::qWaitFor([&] { return text->isVisible() || error->isVisible(); }, 10000))
        return false;
    // "Behind" comes from the text Make gives the page, so another page still on show does not
    // count as opened.
    return text->isVisible() && !error->isVisible() && text->toPlainText().contains(QStringLiteral("Behind"));
}

} // namespace GatedPage
