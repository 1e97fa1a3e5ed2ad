#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What the window takes from the body of a course refresh reply. The body is the server's and
// may be anything: a body that is not a JSON object reads as an empty object.
struct RefreshReply {
    bool hasCourse = false; // "crs" held an info object and a data array: they replace the stored ones
    QJsonObject info;
    QJsonArray data;
    qint64 sync = 0;         // 0 unless "crs" holds an integral number within 64 bits
    bool hasLearner = false; // "learner" was an object
    QJsonObject learner;
    QString access; // empty when absent or not a string

    static RefreshReply Parse(const QByteArray& body);
};
