#pragma once

#include "tools/devserver/DevServer.h"

#include <QByteArray>

class Win;

// The stand-in's sample course with a text page behind a prerequisite exam (online, two
// questions, mark 50, option 0 right), for tests of what keeps that page open.
struct GatedCourse {
    DevServer::Course course;
    QByteArray exam;
    QByteArray page;

    static GatedCourse Make();
    // The learner record that lists the exam as passed.
    QJsonObject Passed() const;
};

namespace GatedPage {

// The learner clicks the page: true when it shows, false when the window asks for the exam
// first (the page is locked).
bool Opens(Win& win, const QByteArray& page);

} // namespace GatedPage
