#pragma once

#include "tools/devserver/DevServer.h"

#include <QByteArray>
#include <QString>

// A course for the whole-program tests, built from the shared test media so it is quick to
// make: a long video with chapters and a low variant first, a text page with a picture, an
// audio lecture with its own picture, a prerequisite exam that locks the second segment, and
// there a short video and two items for the night download.
struct E2eCourse {
    DevServer::Course course;
    QByteArray video;   // 120 s, chapters at 0 and 60 s, low variant (12 s)
    QByteArray welcome; // text page with "welcome.png"
    QByteArray audio;   // 12 s, picture "lecture.png"
    QByteArray exam;    // prerequisite: two questions, mark 50, option 0 right
    QByteArray locked;  // 12 s video after the exam
    QByteArray night1;  // 12 s video
    QByteArray night2;  // 12 s audio

    // Makes the course (fresh ids, activation code "E2E-" + 8 hex digits) and gives the server
    // its document, media and pictures. False when the test media cannot be made.
    static bool Install(DevServer& server, E2eCourse* out, QString* error);

    // The file name of an item's cache file, as the server and the program name it.
    static QString File(const QByteArray& id, bool low = false);

    // Whether the content network was asked for this cache file.
    static bool Requested(DevServer& server, const QString& file);
};
