/*
 * Adds a course to the library from an activation code. The input is reduced to a bare code and
 * posted to the course server; the reply handler checks the returned ids and access segment, makes
 * sure the course has a row, stores its access and learner records, and then opens it. Records are
 * written after the row, so a failed insert leaves none behind. Each way out of the handler clears
 * the busy state of both code boxes.
 */
#include "app/Activation.h"

#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/ServiceReply.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/Document.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace {

// Upper-case digits fail, and so does empty text, because the pattern needs at least one digit.
bool Hex(const QString& text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

void Unbusy(WSide* side)
{
    side->Welcome()->Code()->SetBusy(false);
    side->Courses()->Code()->SetBusy(false);
}

} // namespace

namespace Activation {

QString Code(const QString& input)
{
    QString code = input.trimmed();
    if (code.startsWith(QLatin1String("varnio:"), Qt::CaseInsensitive)) {
        const QUrl url(code);
        // In "varnio:add?code=AB-12" the query item gives "AB-12". The part before the question
        // mark is not checked, and a link without a code item gives an empty string, which the
        // pattern below rejects.
        code = QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed();
    }
    // A code starts with a letter or digit, so an option such as "--help" is never sent as one.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]{0,63}$"));
    return valid.match(code).hasMatch() ? code : QString();
}

bool IsRequest(const QString& argument)
{
    // A link counts even when its code is malformed, so Activate can answer it with a message.
    return argument.startsWith(QLatin1String("varnio:"), Qt::CaseInsensitive) || !Code(argument).isEmpty();
}

} // namespace Activation

void Win::Activate(const QString& codeOrLink)
{
    // The reply handler keeps its own copy of this lambda, since Activate has returned by the time
    // the reply comes. Without a code box to write in, the text goes to a dialog.
    const auto tell = [this](const QString& text) {
        Unbusy(side_);
        if (WCode* box = side_->CodeBox()) {
            box->SetMessage(text);
        } else {
            (new WDialog(this))
                ->AddButton(QCoreApplication::translate("WDialog", "Close"), nullptr)
                ->SetText(text, true);
        }
    };
    const QString code = Activation::Code(codeOrLink);
    if (code.isEmpty()) {
        tell(tr("Code Invalid."));
        return;
    }
    if (WCode* box = side_->CodeBox())
        box->SetBusy(true);

    QByteArray body;
    // Two leading bytes, 12 and 1, then the code: "AB-12" makes a body of 7 bytes. Course and
    // ExamCheck start their bodies with a different first byte.
    body.append(char(12)).append(char(1)).append(code.toUtf8());
    Post(body, ServiceReply::SmallCap, [this, tell](const ServiceReply& reply) {
        const int status = reply.status;
        // Tested before the general error, because Qt reports these statuses as network errors too
        // and the learner would get the less exact message.
        if (status == 404 || status == 400) {
            tell(status == 404 ? tr("Code Unknown.") : tr("Code Invalid."));
            return;
        }
        if (reply.error != QNetworkReply::NoError) {
            tell(tr("Code Failed %1.").arg(reply.error));
            return;
        }
        // A body that is not a JSON object gives an empty object here, so the ids come out empty
        // and the check below rejects the reply.
        const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
        const QString lidHex = object.value(QStringLiteral("lid")).toString();
        const QString cidHex = object.value(QStringLiteral("cid")).toString();
        const QString access = object.value(QStringLiteral("access")).toString();
        // Checked before decoding, because fromHex skips characters that are not hex digits, and
        // because both texts become part of a folder name.
        if (!Hex(lidHex, 24) || !Hex(cidHex, 24) || !CourseStore::ValidAccess(access)) {
            tell(tr("Code Failed %1.").arg(status));
            return;
        }
        // 24 hex digits become the 12 bytes stored in the row.
        const QByteArray lid = QByteArray::fromHex(lidHex.toLatin1());
        const QByteArray cid = QByteArray::fromHex(cidHex.toLatin1());

        QSqlQuery existing;
        if (!DbRun(existing, QStringLiteral("SELECT path FROM courses WHERE lid = ? AND cid = ?"),
                   {lid, cid})) {
            Unbusy(side_);
            DbError(existing.lastError());
            return;
        }
        // A course already in the library keeps its stored document and storage folder.
        if (!existing.next()) {
            const QString folder =
                Database::StorageFolder() + QStringLiteral("courses/") + lidHex + QLatin1Char('-') + cidHex;
            QDir().mkpath(folder);
            QSqlQuery insert;
            // The data and sync columns are not set here; TakeRefresh fills them when a refresh
            // brings the course document.
            insert.prepare(
                QStringLiteral("REPLACE INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
            insert.addBindValue(lid);
            insert.addBindValue(cid);
            insert.addBindValue(QJsonDocument(Doc::Bounded(object.value(QStringLiteral("info")).toObject()))
                                    .toJson(QJsonDocument::Compact));
            insert.addBindValue(folder);
            insert.addBindValue(QDateTime::currentMSecsSinceEpoch());
            // The course is not in the library: the write notice says why.
            if (!Database::Write(insert)) {
                Unbusy(side_);
                return;
            }
        }
        // After a row was found the select is still active; this releases it before the writes
        // that follow.
        existing.finish();
        // Done for a course already in the library too, so activating it again renews its access
        // segment.
        CourseStore::SetAccess(lid, cid, access);
        // A reply without a learner object leaves the stored record as it is.
        if (object.value(QStringLiteral("learner")).isObject())
            CourseStore::SetLearner(
                lid, cid, WithQueuedPasses(lid, cid, object.value(QStringLiteral("learner")).toObject()));
        Unbusy(side_);
        side_->Welcome()->SetMessage(QString());
        side_->Courses()->CloseCode();
        // An opening still waiting for its refresh is left to finish; the new course is in the
        // list for the learner to open.
        if (IsOpening())
            return;
        // Course returns at once while courseOpen_ is set, so the open course has to be closed
        // first.
        if (courseOpen_) {
            CloseCourse();
            if (courseOpen_) // refused: an exam is running
                return;
        }
        side_->ShowCourses();
        Course(lid, cid, false);
    });
}
