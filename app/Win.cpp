// Placeholder frame until the main window lands.
#include "app/Win.h"

#include <QNetworkAccessManager>
#include <QSqlError>

Win::Win() : network_(new QNetworkAccessManager(this))
{
    resize(900, 600);
    show();
}

Win::~Win() = default;

Win* Win::Of(const QWidget* widget) { return widget ? qobject_cast<Win*>(widget->window()) : nullptr; }

void Win::Course(const QByteArray&, const QByteArray&, bool) {}
void Win::CloseCourse(int, int, const QString&) {}
void Win::OpenItem(WContent*) {}
void Win::CloseItem(bool, bool) {}
bool Win::PlayPause(int) { return false; }
void Win::Idle() {}
void Win::AddDownload(WMedia*, bool) {}
void Win::DeleteCache(WMedia*) {}
bool Win::ExamGuard() { return false; }
void Win::ExamCheck(const QByteArray&, std::function<void(int, int)>) {}
void Win::ExamResult(WExam*, const QByteArray&) {}
void Win::Rate(int) {}
bool Win::DbError(const QSqlError& error) { return error.type() != QSqlError::NoError; }
void Win::Images(const QJsonArray&) {}
void Win::Upload(int, const QByteArray&, bool) {}
void Win::SendStored() {}
