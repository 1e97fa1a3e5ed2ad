#pragma once

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

// The volume control: a mute button whose icon's sound waves fade with the volume, and a
// slider that opens while the pointer is over the control.
class WGain : public QWidget {
    Q_OBJECT
public:
    explicit WGain(QWidget* parent = nullptr);

    void Change(int amount, bool relative);

    WSlider* Slider() const { return slider_; }
    BButton* Button() const { return button_; }

    // The volume icon's text for volume v: the first shape fades in over 0..50, the second
    // over 50..100.
    static QByteArray IconSvg(const QByteArray& svg, int v);

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void Changed(int v);

    QByteArray svg_;
    BButton* button_;
    WSlider* slider_;
};
