// The media play/pause key on Windows: a hot key of the main window.
#include "platform/MediaKeys.h"

#include "platform/win/Win32.h"

#include <QWidget>

struct MediaKeys::Impl {
    void* window = nullptr; // the HWND holding the hot key
};

MediaKeys::MediaKeys(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {}

MediaKeys::~MediaKeys()
{
    Release();
}

bool MediaKeys::Claim(QWidget* window)
{
    // The old hot key goes first: the claim may be for another window, and a null window then
    // simply means no key.
    Release();
    window_ = window;
    if (!window)
        return false;
    // winId creates the native window if there is none yet.
    void* handle = reinterpret_cast<void*>(window->winId());
    if (!Win32::ClaimPlayPause(handle))
        return false;
    // Stored only after success, so Release gives back nothing that was not claimed.
    impl_->window = handle;
    return true;
}

void MediaKeys::Release()
{
    if (!impl_->window)
        return;
    Win32::ReleasePlayPause(impl_->window);
    impl_->window = nullptr;
}

QString MediaKeys::ServiceName() const
{
    return {};
}

bool MediaKeys::NativeEvent(const QByteArray& type, void* message)
{
    // The type is tested first, because only under this name is message a MSG pointer.
    if (type != "windows_generic_MSG" || !Win32::IsPlayPause(message))
        return false;
    emit PlayPause();
    return true;
}

void MediaKeys::Publish(const QString& status)
{
    // Nothing is sent here; the status is only kept for Status.
    status_ = status;
}
