/*
 * Runs a TLS listener on the test's thread and passes its requests to a handler the test can swap
 * at any time. Setup goes from certificates to listener to environment, and Ok stays false if a
 * step fails.
 */
#include "ScriptedService.h"

#include "DevServerFixture.h"
#include "app/Shell.h"
#include "tools/devserver/Certificates.h"

#include <QHostAddress>

ScriptedService::ScriptedService(HttpHandler handler)
    : handler_(std::make_shared<HttpHandler>(std::move(handler))), requests_(std::make_shared<int>(0))
{
    const QString dir = DevServerFixture::CertDir();
    QString error;
    QSslConfiguration tls;
    if (!Certificates::Ensure(dir, &error) ||
        !Certificates::ServerConfiguration(dir, QString(), &tls, &error)) {
        qWarning("ScriptedService: %s", qPrintable(error));
        return;
    }
    // The callback shares the handler and the counter instead of holding this; SetHandler replaces
    // the function inside the shared object, so a running listener uses the new one.
    const auto handlerRef = handler_;
    const auto count = requests_;
    listener_ = new HttpListener(
        HttpListener::Mode::Tls, tls,
        [handlerRef, count](HttpConnection* connection, const HttpRequest& request) {
            ++*count;
            (*handlerRef)(connection, request);
        },
        nullptr);
    if (!listener_->listen(QHostAddress::LocalHost, 0)) {
        qWarning("ScriptedService: %s", qPrintable(listener_->errorString()));
        return;
    }
    // Set only after listen, since port 0 lets the system choose the port.
    const QList<QPair<const char*, QString>> settings{
        {"VARNIO_SERVICE_HOST", QStringLiteral("127.0.0.1:%1").arg(listener_->serverPort())},
        {"VARNIO_CA_FILE", Certificates::CaFile(dir)},
    };
    for (const auto& s : settings)
        env_.emplace_back(s.first, s.second.toUtf8());
    // Has to follow the VARNIO_CA_FILE setting above.
    Shell::InstallCaFile();
    ok_ = true;
}

ScriptedService::~ScriptedService()
{
    // The listener goes before the members, so it stops serving before env_ restores the
    // environment.
    delete listener_;
}
