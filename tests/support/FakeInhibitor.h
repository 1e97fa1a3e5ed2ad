#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

// Stand-ins for the desktop's screen saver and power manager that record what this process
// asks them. Other tests running at the same time may ask too; those calls are answered but
// not recorded.
class FakeInhibitor : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit FakeInhibitor(uint firstCookie) : next_(firstCookie) {}
    QStringList calls;
    bool refuse = false; // answer Inhibit with an error, as a desktop that does not allow it
public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    bool Ours() const;

    uint next_;
};

class FakeScreenSaver : public FakeInhibitor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver() : FakeInhibitor(100) {}
};

class FakePowerManagement : public FakeInhibitor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")
public:
    FakePowerManagement() : FakeInhibitor(200) {}
};

// Both stand-ins on their own connection to the session bus, under the desktop's names, for
// the life of the object.
class FakeDesktop {
public:
    FakeDesktop();
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    bool Ok() const { return ok_; }
    FakeScreenSaver screen;
    FakePowerManagement power;

private:
    bool ok_ = false;
};
