#include "app/NetText.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace {
const char* const CertificateProperty = "varnioCertificate";

// The error that says most about a refused certificate: a wrong name or dates beat the
// chain's own complaints, which follow from them.
int Weight(QSslError::SslError error)
{
    switch (error) {
    case QSslError::HostNameMismatch:
        return 3;
    case QSslError::CertificateNotYetValid:
        return 2;
    case QSslError::CertificateExpired:
        return 1;
    default:
        return 0;
    }
}
// Where the manager keeps the last telling error of a host: a request that joins a handshake
// already under way fails with it, without a certificate report of its own.
QByteArray HostKey(const QUrl& url)
{
    return QByteArrayLiteral("varnioCertificate:") + url.host().toUtf8() + ':' +
           QByteArray::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}
} // namespace

void NetText::Watch(QNetworkAccessManager* manager)
{
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, manager,
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         QSslError::SslError telling = Certificate(reply);
                         for (const QSslError& e : errors)
                             if (telling == QSslError::NoError || Weight(e.error()) > Weight(telling))
                                 telling = e.error();
                         reply->setProperty(CertificateProperty, static_cast<int>(telling));
                         if (QNetworkAccessManager* manager = reply->manager())
                             manager->setProperty(HostKey(reply->url()).constData(),
                                                  static_cast<int>(telling));
                     });
}

QSslError::SslError NetText::Certificate(const QNetworkReply* reply)
{
    QVariant kept = reply->property(CertificateProperty);
    if (!kept.isValid() && reply->error() == QNetworkReply::SslHandshakeFailedError && reply->manager())
        kept = reply->manager()->property(HostKey(reply->url()).constData());
    return kept.isValid() ? static_cast<QSslError::SslError>(kept.toInt()) : QSslError::NoError;
}

QString NetText::Reason(QNetworkReply::NetworkError error, int status, QSslError::SslError certificate)
{
    // A status below 300 with an error is a reply cut short: the network's reason says more.
    if (status >= 300)
        return tr("Net Status %1.").arg(status);
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        switch (certificate) {
        case QSslError::HostNameMismatch:
            return tr("Net Cert Name.");
        case QSslError::CertificateExpired:
            return tr("Net Cert Expired.");
        case QSslError::CertificateNotYetValid:
            return tr("Net Cert Early.");
        default:
            return tr("Net Cert Untrusted.");
        }
    case QNetworkReply::ConnectionRefusedError:
        return tr("Net Refused.");
    case QNetworkReply::HostNotFoundError:
        return tr("Net No Host.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // what a transfer time-out ends as
        return tr("Net Timeout.");
    case QNetworkReply::RemoteHostClosedError:
        return tr("Net Closed.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return tr("Net Offline.");
    default:
        return tr("Net Other %1.").arg(static_cast<int>(error));
    }
}
