#pragma once

#include <QWidget>

class QLabel;
class WSlider;

// The playback rate control: a label with the rate and a slider that opens on hover.
class WRate : public QWidget {
    Q_OBJECT
public:
    // bottomMargin: the layout's bottom margin, chosen by the bar that holds the control.
    explicit WRate(int bottomMargin = 0, QWidget* parent = nullptr);

    void Change(int amount, bool relative);
    void SetText(const QString& text);

    WSlider* Slider() const { return slider_; }
    QLabel* Label() const { return label_; }

    // The label text of slider value v, "0.5x" to "4.0x".
    static QString Text(int v);

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    WSlider* slider_;
    QLabel* label_;
};
