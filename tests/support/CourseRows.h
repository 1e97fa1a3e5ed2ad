#pragma once

#include "tools/devserver/DevServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

class Win;

// Library rows for tests of the main window: a course as the courses table holds it, and a
// way to open it and wait for the opening to end.
namespace CourseRows {

struct Row {
    QByteArray info; // as stored (compact JSON text)
    QVariant data;   // null when the row has no document
    QVariant sync;
    QString path;
    QVariant last;
    bool found = false;
};

// Adds a row with its own storage folder under the data folder; a null data leaves the row
// without a document (as an imported course). Returns the folder.
QString Add(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info, const QJsonArray* data,
            qint64 sync);
// Adds a row that holds only the course's folder (made when missing), as a course whose
// document is not stored yet, and stores its access code, which its media addresses carry;
// last, when given, is its place in the order of last use. False when either failed.
bool AddFolder(const DevServer::Course& course, const QString& folder, const QVariant& last = QVariant());
Row Read(const QByteArray& lid, const QByteArray& cid);
int Count();

// Win::Course, then waits (up to timeoutMs) until the opening has ended; true when it ended.
bool Open(Win& win, const QByteArray& lid, const QByteArray& cid, int timeoutMs = 20000);

} // namespace CourseRows
