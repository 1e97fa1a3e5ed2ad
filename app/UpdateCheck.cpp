/*
 * Asks the server for two build numbers in a single request and compares them with the running
 * build; the parsing is kept apart from the network, so it works on plain bytes.
 */
#include "app/UpdateCheck.h"

#include "app/Build.h"
#include "app/ServiceReply.h"
#include "app/Shell.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

int UpdateCheckKind(const QByteArray& body)
{
    const QList<QByteArray> parts = body.split('-');
    if (parts.size() != 2)
        return 0;
    const int oldest = parts[0].toInt(); // not a number: 0
    const int newest = parts[1].toInt();
    if (newest <= Build::BuildNumber)
        return 0;
    // With build 100 running, "90-120" gives 1 and "110-120" gives 550, while "90-100" has already
    // returned 0.
    return oldest > Build::BuildNumber ? 550 : 1;
}

void UpdateCheck(QNetworkAccessManager* network, std::function<void(int kind)> show)
{
    if (!network)
        return;
    QNetworkReply* reply = network->get(QNetworkRequest(QUrl(Shell::ServiceUrl(QStringLiteral("player/")))));
    ServiceReply::Cap(reply, ServiceReply::SmallCap);
    ServiceReply::Limit(reply, ServiceReply::OverallMs);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, show] {
        // Deletion is deferred, so the reply can still be read below.
        reply->deleteLater();
        const ServiceReply taken = ServiceReply::Take(reply);
        if (taken.error != QNetworkReply::NoError)
            return;
        const int kind = UpdateCheckKind(taken.body);
        if (kind && show)
            show(kind);
    });
}
