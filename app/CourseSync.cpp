// Opening a course: the refresh exchange with the course server, the stored document, the
// pictures and the exam-start question. Members of Win; everything runs on the GUI thread.
#include "app/Win.h"

#include "app/Backoff.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/NetText.h"
#include "app/PictureQueue.h"
#include "app/RefreshReply.h"
#include "app/ServiceReply.h"
#include "app/Shell.h"
#include "course/Document.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "player/Decoder.h"
#include "player/WMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtEndian>

namespace {

QJsonObject ParseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}
QJsonArray ParseArray(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

void Win::Post(const QByteArray& body, qint64 cap, std::function<void(const ServiceReply&)> finished)
{
    QNetworkRequest request{QUrl(Shell::ServiceUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply* reply = network_->post(request, body);
    ServiceReply::Cap(reply, cap);
    ServiceReply::Limit(reply, overallMs_);
    connect(reply, &QNetworkReply::finished, this, [this, reply, finished] {
        // The handler may let events run (an activation opens the course): never inside the
        // reply's own signal, during which the manager may delete the reply.
        const ServiceReply taken = ServiceReply::Take(reply);
        if (finished)
            QTimer::singleShot(0, this, [finished, taken] { finished(taken); });
    });
}

void Win::SetNetworkLimits(int idleMs, int overallMs)
{
    idleMs_ = idleMs;
    overallMs_ = overallMs;
    network_->setTransferTimeout(idleMs);
}

void Win::CancelOpening()
{
    if (!refresh_)
        return;
    refreshEnd_ = RefreshEnd::Canceled;
    refresh_->abort();
}

void Win::Course(const QByteArray& lid, const QByteArray& cid, bool)
{
    if (courseOpen_)
        return;
    courseOpen_ = true;
    setCursor(Qt::WaitCursor);
    side_->setEnabled(false);
    main_->Loading(0, QString());
    QCoreApplication::processEvents();

    lid_ = lid;
    cid_ = cid;

    // The row is read once; the reply handler works on what was read here.
    QSqlQuery query;
    DbRun(query, QStringLiteral("SELECT info, data, path, sync FROM courses WHERE lid = ? AND cid = ?"),
          {lid, cid});
    const bool failed = DbError(query.lastError());
    if (failed || !query.next()) {
        // The spinner ends in a message; a row that is gone leaves the list, the others stay
        // there to be chosen again.
        CourseDone(6);
        if (!failed)
            side_->Courses()->Load();
        return;
    }
    const QJsonObject info = ParseObject(query.value(0).toByteArray());
    const bool stored = !query.value(1).isNull();
    const QJsonArray data = ParseArray(query.value(1).toByteArray());
    courseFolder_ = QDir(query.value(2).toString());

    QByteArray body;
    body.append(char(11)).append(char(1)).append(lid).append(cid);
    char stamp[8];
    qToBigEndian<qint64>(query.value(3).toLongLong(), stamp);
    body.append(stamp, 8);
    refreshBody_ = body;
    offlineRetry_->Succeeded();
    QNetworkRequest request{QUrl(Shell::ServiceUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    request.setTransferTimeout(idleMs_);
    refreshEnd_ = RefreshEnd::Answered;
    refresh_ = network_->post(request, body);
    QNetworkReply* reply = refresh_;
    ServiceReply::Cap(reply, ServiceReply::RefreshCap);
    // A server that trickles a byte now and then never lets the idle limit fire.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    limit->setTimerType(Qt::PreciseTimer);
    connect(limit, &QTimer::timeout, reply, [this, reply] {
        refreshEnd_ = RefreshEnd::TimedOut;
        reply->abort();
    });
    limit->start(overallMs_);
    // Escape or a click on the course list gives up the opening.
    qApp->installEventFilter(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, info, data, stored] {
        refresh_.clear();
        qApp->removeEventFilter(this);
        ServiceReply taken = ServiceReply::Take(reply);
        // Only the limits here and the manager's idle limit abort a refresh that was not
        // cancelled: to the learner both are a time-out.
        if (refreshEnd_ == RefreshEnd::TimedOut ||
            (refreshEnd_ == RefreshEnd::Answered && taken.error == QNetworkReply::OperationCanceledError))
            taken.error = QNetworkReply::TimeoutError;
        const bool canceled = refreshEnd_ == RefreshEnd::Canceled;
        // The rest lets events run, during which the manager deletes the reply: not inside
        // the reply's own signal.
        QTimer::singleShot(0, this, [this, taken, info, data, stored, canceled] {
            if (canceled) {
                courseOpen_ = false;
                CourseDone(0);
                Idle();
                return;
            }
            CourseReply(taken, info, data, stored);
        });
    });
}

void Win::CourseReply(const ServiceReply& reply, const QJsonObject& storedInfo, const QJsonArray& storedData,
                      bool stored)
{
    const int status = reply.status;
    if (status >= 300) {
        CourseDone(status);
        return;
    }

    QJsonObject info = storedInfo;
    QJsonArray data = storedData;
    courseFolder_.mkpath(QStringLiteral("data"));

    const QNetworkReply::NetworkError error = reply.error;
    if (error != QNetworkReply::NoError) {
        // Offline: a course that was opened before still opens from its stored document, so
        // what is cached can be played; the learner sees why nothing is fresh.
        if (!stored) {
            CourseDone(3, error, NetText::Reason(error, 0, reply.certificate));
            return;
        }
        learner_ = CourseStore::Learner(lid_, cid_);
    } else {
        TakeRefresh(RefreshReply::Parse(reply.body), &info, &data);
    }

    decoder_->Course(courseFolder_, CourseStore::MediaPrefix(lid_, cid_));
    QCoreApplication::processEvents();
    courseName_ = Doc::Str(info, QStringLiteral("name"));
    side_->ShowCourse(courseFolder_, info, data, learner_);
    CourseDone(0);
    // What is stored plays; a quiet note says so, and the refresh is tried again later.
    side_->Content()->SetOffline(error != QNetworkReply::NoError);
    if (error != QNetworkReply::NoError)
        offlineRetry_->Failed();

    const QString image = info.value(QStringLiteral("img")).toString();
    const QDir dataFolder(courseFolder_.filePath(QStringLiteral("data")));
    FetchPicture(image, [this, image, dataFolder] { main_->SetCourse(image, dataFolder); });
    if (pictures_)
        pictures_->Reset(); // a new opening
    Images(data);

    QSqlQuery last;
    last.prepare(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"));
    last.addBindValue(QDateTime::currentMSecsSinceEpoch());
    last.addBindValue(lid_);
    last.addBindValue(cid_);
    Database::Write(last);
}

void Win::TakeRefresh(const RefreshReply& parsed, QJsonObject* info, QJsonArray* data)
{
    if (parsed.hasCourse) {
        *info = parsed.info;
        *data = parsed.data;
        QSqlQuery update;
        update.prepare(QStringLiteral("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?"));
        update.addBindValue(QJsonDocument(*info).toJson(QJsonDocument::Compact));
        update.addBindValue(QJsonDocument(*data).toJson(QJsonDocument::Compact));
        update.addBindValue(parsed.sync);
        update.addBindValue(lid_);
        update.addBindValue(cid_);
        Database::Write(update);
    }
    if (parsed.hasLearner) {
        learner_ = WithQueuedPasses(lid_, cid_, parsed.learner);
        CourseStore::SetLearner(lid_, cid_, learner_);
    } else {
        // A reply without a record of the learner (a proxy's page, a record of another type)
        // says nothing of what they passed.
        learner_ = CourseStore::Learner(lid_, cid_);
    }
    // A segment that is not one would stop every media path of the course.
    if (CourseStore::ValidAccess(parsed.access))
        CourseStore::SetAccess(lid_, cid_, parsed.access);
}

void Win::QuietRefresh()
{
    if (!courseOpen_ || IsOpening() || refreshBody_.isEmpty())
        return;
    const QByteArray lid = lid_, cid = cid_;
    Post(refreshBody_, ServiceReply::RefreshCap, [this, lid, cid](const ServiceReply& reply) {
        // The learner may have left the course meanwhile.
        if (!courseOpen_ || lid != lid_ || cid != cid_)
            return;
        if (reply.error != QNetworkReply::NoError || reply.status >= 300) {
            offlineRetry_->Failed();
            return;
        }
        QJsonObject info;
        QJsonArray data;
        const RefreshReply parsed = RefreshReply::Parse(reply.body);
        TakeRefresh(parsed, &info, &data);
        side_->Content()->SetOffline(false);
        // A newer document shows at once unless an item of the old one is open.
        if (parsed.hasCourse && !current_) {
            side_->ShowCourse(courseFolder_, info, data, learner_);
            Images(data);
        }
    });
}

void Win::CourseDone(int kind, int sub, const QString& text)
{
    QCoreApplication::processEvents();
    if (kind != 0) {
        main_->ShowError(kind, sub, text);
        courseOpen_ = false;
    }
    setCursor(Qt::ArrowCursor);
    side_->setEnabled(true);
    QCoreApplication::processEvents();
}

void Win::Images(const QJsonArray& array)
{
    if (!pictures_)
        pictures_ = new PictureQueue(
            [this](const QString& name, std::function<void()> done) { FetchPicture(name, std::move(done)); },
            this);
    pictures_->Add(Doc::Images(array));
}

void Win::FetchPicture(const QString& name, std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    const QString path = Doc::PicturePath(QDir(courseFolder_.filePath(QStringLiteral("data"))), name);
    if (path.isEmpty()) {
        finish();
        return;
    }
    if (QFile::exists(path)) {
        finish();
        return;
    }
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    QNetworkReply* reply =
        network_->get(QNetworkRequest(QUrl(Shell::ServiceUrl(QStringLiteral("img/") + encoded))));
    ServiceReply::Cap(reply, ServiceReply::PictureCap);
    ServiceReply::Limit(reply, overallMs_);
    connect(reply, &QNetworkReply::finished, this, [reply, path, finish] {
        const ServiceReply taken = ServiceReply::Take(reply);
        // Only a picture is kept: a stored file is never fetched again, so an empty or broken
        // one (a redirect's body, an error page) would stay for good.
        if (taken.Accepted() && !QImage::fromData(taken.body).isNull()) {
            // Written whole or not at all: a half-written picture would never be fetched again.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(taken.body);
                file.commit();
            }
        }
        finish();
    });
}

void Win::ExamCheck(const QByteArray& examId, std::function<void(int error, int wait)> callback)
{
    QByteArray body;
    body.append(char(0x32)).append(char(1)).append(lid_).append(examId);
    Post(body, ServiceReply::SmallCap, [callback](const ServiceReply& reply) {
        if (callback)
            callback(reply.error, reply.Wait());
    });
}
