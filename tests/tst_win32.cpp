// The operating-system layer on Windows: the media play/pause hot key of a real window, the
// top-most band, and the requests that keep the computer awake.
// ctest: system=windows
// ctest: platform=xcb
// ctest: serial (the hot key is one for the whole desktop, and every shown window claims it)
#include "support/Holds.h"
#include "support/TestMain.h"

#include "platform/MediaKeys.h"
#include "platform/Power.h"
#include "platform/WindowStack.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// A window that hands its native messages to the media keys first, as the main window does.
class KeyWindow : public QWidget {
public:
    MediaKeys keys;

protected:
    bool nativeEvent(const QByteArray& type, void* message, long* result) override
    {
        if (keys.NativeEvent(type, message)) {
            *result = 0;
            return true;
        }
        return QWidget::nativeEvent(type, message, result);
    }
};

// The key as the keyboard sends it: pressed, then released.
bool PressMediaKey(WORD key)
{
    INPUT input[2] = {};
    for (INPUT& i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(2, input, sizeof(INPUT)) == 2;
}

LONG ExStyle(const QWidget& window)
{
    return ::GetWindowLongW(reinterpret_cast<HWND>(window.winId()), GWL_EXSTYLE);
}

// SetThreadExecutionState answers with the state it replaces; asking for the same state again
// reads the current one without changing it.
EXECUTION_STATE CurrentState(EXECUTION_STATE expected)
{
    return ::SetThreadExecutionState(expected);
}

} // namespace

class TestWin32 : public QObject {
    Q_OBJECT

private slots:
    void playPauseKeyToggles();
    void playPauseKeyHasOneOwner();
    void otherKeysAreNotPlayPause();
    void onTopBand();
    void awakeRequests_data();
    void awakeRequests();
};

void TestWin32::playPauseKeyToggles()
{
    KeyWindow window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy toggles(&window.keys, &MediaKeys::PlayPause);
    QVERIFY(window.keys.Claim(&window));

    // Each press is one toggle, whichever window has the focus.
    QVERIFY(PressMediaKey(VK_MEDIA_PLAY_PAUSE));
    QTRY_COMPARE(toggles.count(), 1);
    QVERIFY(PressMediaKey(VK_MEDIA_PLAY_PAUSE));
    QTRY_COMPARE(toggles.count(), 2);

    // Released, the key no longer reaches the window.
    window.keys.Release();
    QVERIFY(PressMediaKey(VK_MEDIA_PLAY_PAUSE));
    QVERIFY(Holds([&] { return toggles.count() == 2; }, 300));
}

void TestWin32::playPauseKeyHasOneOwner()
{
    KeyWindow first;
    KeyWindow second;
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QVERIFY(first.keys.Claim(&first));
    // Another program (here another window) holding the key: the claim fails, playback goes on.
    QVERIFY(!second.keys.Claim(&second));
    first.keys.Release();
    QVERIFY(second.keys.Claim(&second));

    QSignalSpy toggles(&second.keys, &MediaKeys::PlayPause);
    QVERIFY(PressMediaKey(VK_MEDIA_PLAY_PAUSE));
    QTRY_COMPARE(toggles.count(), 1);
}

void TestWin32::otherKeysAreNotPlayPause()
{
    KeyWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.keys.Claim(&window));
    QSignalSpy toggles(&window.keys, &MediaKeys::PlayPause);
    QVERIFY(PressMediaKey(VK_MEDIA_NEXT_TRACK));
    QVERIFY(PressMediaKey(VK_MEDIA_PLAY_PAUSE));
    QTRY_COMPARE(toggles.count(), 1);
    QVERIFY(Holds([&] { return toggles.count() == 1; }, 300));
}

void TestWin32::onTopBand()
{
    QWidget window;
    window.setGeometry(200, 150, 360, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.frameGeometry();
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    QVERIFY(!(ExStyle(window) & WS_EX_TOPMOST));

    Platform::SetOnTop(&window, true);
    QVERIFY(ExStyle(window) & WS_EX_TOPMOST);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Same window (not re-created by Qt), same place and size.
    QCOMPARE(reinterpret_cast<HWND>(window.winId()), handle);
    QCOMPARE(window.frameGeometry(), before);
    QVERIFY(window.isVisible());

    Platform::SetOnTop(&window, false);
    QVERIFY(!(ExStyle(window) & WS_EX_TOPMOST));
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(reinterpret_cast<HWND>(window.winId()), handle);
    QCOMPARE(window.frameGeometry(), before);
}

void TestWin32::awakeRequests_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<uint>("state");
    QTest::newRow("video: display and system")
        << true << uint(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    QTest::newRow("sound: system only")
        << false << uint(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED);
}

void TestWin32::awakeRequests()
{
    QFETCH(bool, display);
    QFETCH(uint, state);
    Platform::KeepAwake(display);
    QCOMPARE(uint(CurrentState(state)), state);
    // Repeating the request leaves it as it is.
    Platform::KeepAwake(display);
    QCOMPARE(uint(CurrentState(state)), state);

    Platform::AllowSleep();
    QCOMPARE(uint(CurrentState(ES_CONTINUOUS)), uint(ES_CONTINUOUS));
}

VARNIO_TEST_MAIN(TestWin32)
#include "tst_win32.moc"
