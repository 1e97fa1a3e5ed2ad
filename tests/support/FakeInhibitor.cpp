/*
 * Answers inhibit requests over a second connection to the session bus, separate from the shared
 * one the process uses, and logs them as text. Each call is compared with the shared connection's
 * unique name to tell this process from others.
 */
#include "FakeInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const char* const kConnection = "fake-desktop";

} // namespace

uint FakeInhibitor::Inhibit(const QString& application, const QString& reason)
{
    // Other processes get a fixed cookie and leave next_ alone, so this process still sees 100,
    // 101 and so on from the screen saver.
    if (!Ours())
        return 1;
    // Only whether the texts were given is logged: "Inhibit 1 1" when neither is empty.
    calls << QStringLiteral("Inhibit %1 %2").arg(!application.isEmpty()).arg(!reason.isEmpty());
    if (refuse) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed here"));
        // The error has already been sent as the reply, so this value does not reach the caller.
        return 0;
    }
    return next_++;
}

void FakeInhibitor::UnInhibit(uint cookie)
{
    if (Ours())
        calls << QStringLiteral("UnInhibit %1").arg(cookie);
}

bool FakeInhibitor::Ours() const
{
    return message().service() == QDBusConnection::sessionBus().baseService();
}

FakeDesktop::FakeDesktop()
{
    QDBusConnection fake =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kConnection));
    // Objects are registered before the names, so whoever finds a name also finds its object. A
    // name already owned by a real desktop makes registration fail, and Ok() is then false.
    ok_ = fake.isConnected() &&
          fake.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screen,
                              QDBusConnection::ExportAllSlots) &&
          fake.registerObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"), &power,
                              QDBusConnection::ExportAllSlots) &&
          fake.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
          fake.registerService(QStringLiteral("org.freedesktop.PowerManagement"));
}

FakeDesktop::~FakeDesktop()
{
    {
        // The scope drops this handle before the connection is closed by name below; a handle
        // still held would keep it open.
        QDBusConnection fake{QLatin1String(kConnection)};
        fake.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        fake.unregisterService(QStringLiteral("org.freedesktop.PowerManagement"));
        fake.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        fake.unregisterObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"));
    }
    QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
}
