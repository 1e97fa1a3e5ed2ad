// Sleep and screen-saver inhibition through the desktop's D-Bus services.
#include <QtGlobal>
#ifndef Q_OS_WIN

#include "platform/Power.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <optional>

namespace {

// One Inhibit/UnInhibit service. Calls are asynchronous so that a slow or absent service
// never blocks the GUI thread; the wanted state is reconciled whenever a reply arrives.
class Inhibition {
public:
    Inhibition(const char* service, const char* path, const char* iface, const char* reason)
        : service_(QLatin1String(service)), path_(QLatin1String(path)), interface_(QLatin1String(iface)),
          reason_(QLatin1String(reason))
    {
    }

    void Want(bool wanted)
    {
        wanted_ = wanted;
        Sync();
    }

private:
    void Sync()
    {
        if (pending_)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        if (wanted_ && !cookie_) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service_, path_, interface_, QStringLiteral("Inhibit"));
            QString application = QCoreApplication::applicationName();
            if (application.isEmpty())
                application = QStringLiteral("Varnio");
            call << application << reason_;
            pending_ = true;
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [this](QDBusPendingCallWatcher* w) {
                                 w->deleteLater();
                                 pending_ = false;
                                 const QDBusPendingReply<uint> reply = *w;
                                 // No such service: nothing is held; the next request asks again.
                                 if (reply.isError())
                                     return;
                                 cookie_ = reply.value();
                                 Sync();
                             });
        } else if (!wanted_ && cookie_) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service_, path_, interface_, QStringLiteral("UnInhibit"));
            call << *cookie_;
            bus.send(call);
            cookie_.reset();
        }
    }

    const QString service_;
    const QString path_;
    const QString interface_;
    const QString reason_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

Inhibition& Display()
{
    static Inhibition inhibition("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                 "org.freedesktop.ScreenSaver", "Playing a video");
    return inhibition;
}

Inhibition& System()
{
    static Inhibition inhibition("org.freedesktop.PowerManagement",
                                 "/org/freedesktop/PowerManagement/Inhibit",
                                 "org.freedesktop.PowerManagement.Inhibit", "Playing a course");
    return inhibition;
}

} // namespace

namespace Platform {

void KeepAwake(bool display)
{
    System().Want(true);
    Display().Want(display);
}

void AllowSleep()
{
    System().Want(false);
    Display().Want(false);
}

} // namespace Platform

#endif
