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
// never blocks the GUI thread; one call is in flight at a time and the wanted state is
// reconciled whenever its reply arrives.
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
        refused_ = false;
        ++request_;
        Sync();
    }

    // Waits for the calls in flight, so that a release has reached the service before the
    // process ends (a request answered meanwhile is released too).
    void Settle()
    {
        for (int round = 0; round < 4 && call_; ++round) {
            call_->waitForFinished();
            Done(generation_);
        }
    }

private:
    void Sync()
    {
        if (call_)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        if (wanted_ && !cookie_ && !refused_) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service_, path_, interface_, QStringLiteral("Inhibit"));
            QString application = QCoreApplication::applicationName();
            if (application.isEmpty())
                application = QStringLiteral("Varnio");
            call << application << reason_;
            Start(bus.asyncCall(call, 5000), true);
        } else if (!wanted_ && cookie_) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service_, path_, interface_, QStringLiteral("UnInhibit"));
            call << *cookie_;
            cookie_.reset();
            Start(bus.asyncCall(call, 5000), false);
        }
    }

    void Start(const QDBusPendingCall& call, bool inhibit)
    {
        call_ = call;
        inhibiting_ = inhibit;
        callRequest_ = request_;
        const int generation = ++generation_;
        auto* watcher = new QDBusPendingCallWatcher(call);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this, generation](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             Done(generation);
                         });
    }

    // The reply of the call of that generation; a call already settled is not taken twice.
    void Done(int generation)
    {
        if (!call_ || generation != generation_)
            return;
        const QDBusPendingReply<uint> reply = *call_;
        call_.reset();
        // No such service, or one that refuses: nothing is held, and only the next request asks
        // again (asking again at once would go on for as long as the video plays). A refusal of
        // a call made for an earlier request leaves a request made meanwhile standing.
        if (inhibiting_ && !reply.isError())
            cookie_ = reply.value();
        else if (inhibiting_ && callRequest_ == request_)
            refused_ = true;
        Sync();
    }

    const QString service_;
    const QString path_;
    const QString interface_;
    const QString reason_;
    bool wanted_ = false;
    bool inhibiting_ = false;
    bool refused_ = false; // the last Inhibit for this request came back with an error
    int request_ = 0;      // counts the requests (Want)
    int callRequest_ = 0;  // the request the call in flight was made for
    int generation_ = 0;
    std::optional<QDBusPendingCall> call_;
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

void Release()
{
    AllowSleep();
    System().Settle();
    Display().Settle();
}

} // namespace Platform

#endif
