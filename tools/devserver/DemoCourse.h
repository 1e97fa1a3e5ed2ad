#pragma once

#include <QString>

class DevServer;

// The demo course: one ready course that shows every feature of the player. Items before the
// first segment, three segments, videos with chapters and a low variant, an audio lecture
// with its own picture, text pages with pictures, a prerequisite exam that locks what follows,
// an online exam and a timed exam with a retake wait; Persian and English titles.
//
// Its media and pictures are made once with the ffmpeg tool into a folder and reused. The
// ids, the access segment and the activation code are fixed, so a program that added the
// course once keeps its cache and positions across runs of the server.
namespace DemoCourse {

inline constexpr const char* Code = "DEMO-2024";

// Makes what is missing in mediaDir with the ffmpeg tool (progress lines on stderr). False with
// error when the tool fails.
bool MakeMedia(const QString& mediaDir, QString* error);

// MakeMedia, then adds the course, its media and pictures to the server.
bool Install(DevServer& server, const QString& mediaDir, QString* error);

} // namespace DemoCourse
