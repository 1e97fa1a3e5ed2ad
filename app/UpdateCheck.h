#pragma once

#include <QByteArray>

#include <functional>

class QNetworkAccessManager;

// What an update-check reply asks the window to show: 550 (an update is required), 1 (a newer
// build exists) or 0 (nothing). The body is "<oldest accepted build>-<newest build>".
int UpdateCheckKind(const QByteArray& body);

// Asks the course server for the newest build once; calls show with 550 or 1 when the reply
// says so. Network errors and malformed replies show nothing.
void UpdateCheck(QNetworkAccessManager* network, std::function<void(int kind)> show);
