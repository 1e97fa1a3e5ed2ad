#pragma once

#include <QCoreApplication>
#include <QNetworkReply>
#include <QSslError>
#include <QString>

// Why a request failed, in words a learner can act on: the HTTP status where the server sent
// one, else what the network did; a refused certificate says what was wrong with it.
class NetText {
    Q_DECLARE_TR_FUNCTIONS(NetText)
public:
    // Keeps the telling certificate error of every reply of the manager on the reply, where
    // Reason(reply) finds it (the reply itself only reports a failed handshake).
    static void Watch(QNetworkAccessManager* manager);
    // The certificate error kept by Watch, or QSslError::NoError.
    static QSslError::SslError Certificate(const QNetworkReply* reply);

    // Words for a failure: from the status (300 or more), else the error and the certificate.
    static QString Reason(QNetworkReply::NetworkError error, int status,
                          QSslError::SslError certificate = QSslError::NoError);
};
