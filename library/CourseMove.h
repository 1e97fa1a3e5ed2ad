#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QLabel;
class QProgressBar;
class SDownloads;
class WDialog;

// Moves a course's own files to a new storage folder in small steps on the GUI thread, under a
// progress dialog the learner can cancel. Each file is copied beside its final name, its size
// checked, and only once every file has arrived are they put in place, the course pointed at
// the new folder and the old files removed; a cancel or a failure before that removes the
// copies and leaves the course as it was.
class CourseMove : public QObject {
    Q_OBJECT
public:
    struct File {
        QString name; // relative to the folders
        qint64 size = 0;
        bool keep = false; // another course of the old folder names it too: copied, not removed
    };

    // The course's own files that exist in its folder.
    static QList<File> Present(const QByteArray& lid, const QByteArray& cid, const QString& folder);
    static qint64 Bytes(const QList<File>& files);
    // Bytes copied per step; tests make it small.
    static void SetStepBytes(qint64 bytes);

    // Starts at once; the object deletes itself once it ends.
    CourseMove(const QByteArray& lid, const QByteArray& cid, const QString& from, const QString& to,
               const QList<File>& files, SDownloads* downloads, QWidget* parent);
    ~CourseMove() override;

    WDialog* Dialog() const { return dialog_; }

signals:
    // moved: every file arrived and the course now uses the new folder.
    void Done(bool moved);

private:
    void Step();
    void Commit();
    void Abandon(const QString& reason);
    void End(bool moved);
    QString Part(const File& file) const;

    QByteArray lid_;
    QByteArray cid_;
    QString from_;
    QString to_;
    QList<File> files_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    int index_ = 0;
    QFile source_;
    QFile target_;
    QStringList made_; // copies made so far, removed again if the move is abandoned
    bool cancelled_ = false;
    bool ended_ = false;
    QPointer<SDownloads> downloads_;
    QPointer<WDialog> dialog_;
    QProgressBar* bar_ = nullptr;
};
