#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QSslError>

// What the program takes from a finished reply of the course server. It is read at once in the
// reply's finished handler, so that nothing works on the reply (which the network manager
// deletes) once events have run; the rest of the handling runs as a queued call.
struct ServiceReply {
    // Caps on what one reply of each kind may bring; a reply that passes its cap is aborted and
    // ends as a network error of its request. A course document with its pictures named is a
    // few hundred KiB; the caps leave room for growth without letting a server fill memory.
    static constexpr qint64 RefreshCap = 32 * 1024 * 1024;
    static constexpr qint64 PictureCap = 16 * 1024 * 1024;
    static constexpr qint64 SmallCap = 64 * 1024; // update check, activation, exam check, upload

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;                                       // HTTP status; 0 when none arrived
    QSslError::SslError certificate = QSslError::NoError; // why a handshake failed (NetText::Watch)
    QByteArray body;
    QByteArray wait; // the "x-wait" header

    // Every request's whole time, however its answer trickles in: a byte now and then never lets
    // the idle limit fire.
    static constexpr int OverallMs = 120000;

    // Aborts the reply as soon as it announces or brings more than cap bytes.
    static void Cap(QNetworkReply* reply, qint64 cap);
    // Aborts the reply once it has run for ms in all.
    static void Limit(QNetworkReply* reply, int ms);
    // Reads a finished reply; a capped one reads as UnknownContentError without a body, one
    // past its time limit as TimeoutError.
    static ServiceReply Take(QNetworkReply* reply);

    // The longest wait an exam check may ask for, in seconds. The countdown is only a pause
    // before the server is asked again, so a week bounds what a broken answer can lock.
    static constexpr int LongestWait = 7 * 24 * 3600;
    // The seconds of "x-wait": none sent reads 0; a text that is not a whole number from 0 to
    // LongestWait reads as LongestWait, never as "start now".
    int Wait() const;

    // The server took the request: a 2xx answer without a network error (Qt reports no error
    // for a redirect it does not follow).
    bool Accepted() const { return error == QNetworkReply::NoError && status >= 200 && status <= 299; }
};
