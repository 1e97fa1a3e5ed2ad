#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWidget>

class QLabel;
class QSqlRecord;
class SDownloads;
class Win;

// One course of the course list. A left click opens it; the context menu reaches its help
// pages, its storage folder and its removal.
class WCourse : public QWidget {
    Q_OBJECT
public:
    WCourse(Win* win, const QSqlRecord& record, QWidget* parent = nullptr);

    void Menu(const QPoint& globalPos);

    QUrl SupportUrl() const;
    QUrl DownloadUrl() const;
    void ShowStorage();
    void ChangeStorage();
    // A new storage folder: offers to move the course's own files there when it has any.
    void Relocate(const QString& folder);
    // Moves them under a progress dialog; the course points at the folder once all arrived.
    void MoveFiles(const QString& folder);
    // Points the course at another storage folder; its files stay where they are.
    void SetPath(const QString& folder);
    // Queues every media file of the stored document that is not complete on disk yet.
    void DownloadAll();
    void DeleteFiles();
    // What "Delete Files" does once confirmed: removes the course's own files from its folder.
    void RemoveFiles();
    void DeleteCourse();
    // What "Delete Course" does once confirmed; the list is rebuilt a moment later.
    void RemoveCourse();

    Win* win = nullptr;
    QLabel* nameLabel = nullptr;
    QString name; // lower case
    QString desc; // lower case
    QString path;
    QByteArray lid;
    QByteArray cid;

protected:
    bool event(QEvent* e) override;

private:
    SDownloads* Downloads() const;
    // Stops and drops the course's downloads, running and queued.
    void StopDownloads();
    // Asks with "Cancel" and button; run only when the learner picks button and the row still exists.
    void Confirm(const QString& question, const QString& button, void (WCourse::*run)());
};
