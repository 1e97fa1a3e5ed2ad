#pragma once

#include <QByteArray>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QNetworkAccessManager;
class QSqlError;
class WContent;
class WExam;
class WMedia;

// The program's only top-level window: the hub between the panes, the engine and the server.
class Win : public QFrame {
    Q_OBJECT
public:
    Win();
    ~Win() override;

    // The main window that holds a widget (its top-level window), or none.
    static Win* Of(const QWidget* widget);

    void Course(const QByteArray& lid, const QByteArray& cid, bool flag);
    void CloseCourse(int code = 0, int sub = 0, const QString& text = QString());
    void OpenItem(WContent* row);
    void CloseItem(bool keepView, bool wait);
    bool PlayPause(int mode);
    void Idle();
    void AddDownload(WMedia* media, bool low);
    void DeleteCache(WMedia* media);
    bool ExamGuard();
    void ExamCheck(const QByteArray& examId, std::function<void(int error, int wait)> callback);
    void ExamResult(WExam* exam, const QByteArray& result);
    void Rate(int value);
    bool DbError(const QSqlError& error);
    void Images(const QJsonArray& array);
    void Upload(int kind, const QByteArray& body, bool storeOnly);
    void SendStored();

    QNetworkAccessManager* Network() const { return network_; }
    const QJsonObject& Learner() const { return learner_; }

private:
    QNetworkAccessManager* network_ = nullptr;
    QJsonObject learner_;
};
