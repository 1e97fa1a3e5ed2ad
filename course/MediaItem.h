#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

struct Chapter {
    QString name;
    int start = 0; // seconds from the start of the media
};

// What the playback engine reads of a video or audio element of a course document.
struct MediaItem {
    QByteArray id; // 12 bytes
    QString name;
    bool audio = false;
    QString img;
    qint64 size[2] = {0, 0}; // payload bytes of the normal and the low variant
    int cdn[2] = {0, 0};     // server masks of the normal and the low variant
    int duration = 0;        // whole seconds
    QVector<Chapter> chapters;

    static MediaItem FromJson(const QJsonObject& element);
    // The low variant is played when the user prefers it and the item has one.
    bool UseLow() const;
};
