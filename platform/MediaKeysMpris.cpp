// The media keys on Linux: an MPRIS2 player on the session bus.
#include <QtGlobal>
#ifndef Q_OS_WIN

#include "platform/MediaKeys.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace {

// MPRIS2 fixes this path; the registration and the change signal must both use it.
const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";

QString Identity()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Varnio") : name;
}

} // namespace

// The root MPRIS2 interface. QtDBus exports the properties and slots declared here, so their names
// and types are the protocol and cannot be renamed freely. The adaptor does not own keys_; it
// belongs to an object inside the Impl of that same MediaKeys.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ IdentityName)
    Q_PROPERTY(QStringList SupportedUriSchemes READ Empty)
    Q_PROPERTY(QStringList SupportedMimeTypes READ Empty)
public:
    MprisRoot(QObject* object, MediaKeys* keys) : QDBusAbstractAdaptor(object), keys_(keys) {}
    // These answers match the slots below: Quit does nothing, Raise is passed on.
    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString IdentityName() const { return Identity(); }
    QStringList Empty() const { return {}; }

public slots:
    void Raise() { emit keys_->Raise(); }
    void Quit() {}

private:
    MediaKeys* keys_;
};

// The player interface. A call from the desktop only becomes a MediaKeys signal; PlaybackStatus
// changes once the program answers with SetPlaying or SetStopped.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ One WRITE Ignore)
    Q_PROPERTY(double MinimumRate READ One)
    Q_PROPERTY(double MaximumRate READ One)
    Q_PROPERTY(double Volume READ One WRITE Ignore)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(bool CanGoNext READ No)
    Q_PROPERTY(bool CanGoPrevious READ No)
    Q_PROPERTY(bool CanPlay READ Yes)
    Q_PROPERTY(bool CanPause READ Yes)
    Q_PROPERTY(bool CanSeek READ No)
    Q_PROPERTY(bool CanControl READ Yes)
public:
    MprisPlayer(QObject* object, MediaKeys* keys) : QDBusAbstractAdaptor(object), keys_(keys) {}
    QString PlaybackStatus() const { return keys_->Status(); }
    // Minimum and maximum rate are both 1, which tells the desktop that the rate is fixed; writes
    // to Rate and Volume are accepted and dropped.
    double One() const { return 1.0; }
    void Ignore(double) {}
    qlonglong Position() const { return 0; }
    QVariantMap Metadata() const
    {
        // MPRIS2 reserves this path for "no track". It has to travel as an object path, since a
        // plain string would have the wrong D-Bus type.
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                      "/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    }
    bool No() const { return false; }
    bool Yes() const { return true; }

public slots:
    void PlayPause() { emit keys_->PlayPause(); }
    void Play() { emit keys_->Play(); }
    void Pause() { emit keys_->Pause(); }
    void Stop() { emit keys_->Stop(); }
    // The interface demands these methods even though the matching Can properties say false.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    MediaKeys* keys_;
};

// An empty service means not registered; Claim, Release and Publish all decide by it.
struct MediaKeys::Impl {
    QObject object; // carries the two adaptors on the bus path
    QString service;
};

MediaKeys::MediaKeys(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>())
{
    // The object becomes the parent of both adaptors and deletes them with itself, so no pointer
    // is kept.
    new MprisRoot(&impl_->object, this);
    new MprisPlayer(&impl_->object, this);
}

MediaKeys::~MediaKeys()
{
    // The bus has to let go of the object before impl_ destroys it.
    Release();
}

bool MediaKeys::Claim(QWidget* window)
{
    window_ = window;
    // A repeated claim changes only the window; the bus name stays.
    if (!impl_->service.isEmpty())
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object goes on the bus before the name, so a client that sees the name already finds the
    // player behind it.
    if (!bus.registerObject(QLatin1String(kPath), &impl_->object, QDBusConnection::ExportAdaptors))
        return false;
    // A second running copy takes an instance name, as MPRIS2 lays down.
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.varnio");
    // Process 4321 would fall back to org.mpris.MediaPlayer2.varnio.instance4321.
    for (const QString& name :
         {base, base + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())}) {
        if (bus.registerService(name)) {
            impl_->service = name;
            return true;
        }
    }
    // Without a name the object is taken back as well, which leaves the path free for a later
    // Claim.
    bus.unregisterObject(QLatin1String(kPath));
    return false;
}

void MediaKeys::Release()
{
    if (impl_->service.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The reverse order of Claim: the name disappears before the object does.
    bus.unregisterService(impl_->service);
    bus.unregisterObject(QLatin1String(kPath));
    impl_->service.clear();
}

QString MediaKeys::ServiceName() const
{
    return impl_->service;
}

// Here the keys arrive as D-Bus calls, so no native message is ever one of them.
bool MediaKeys::NativeEvent(const QByteArray&, void*)
{
    return false;
}

void MediaKeys::Publish(const QString& status)
{
    if (status == status_)
        return;
    // Stored even while unregistered, so that a later Claim offers the current status to whoever
    // reads the property.
    status_ = status;
    if (impl_->service.isEmpty())
        return;
    // QtDBus does not announce property changes of an adaptor by itself, so the signal is built by
    // hand. Its arguments are the interface, the changed values and the names of invalidated
    // properties, here none.
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << QVariantMap{{QStringLiteral("PlaybackStatus"), status}}
           << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "MediaKeysMpris.moc"

#endif
