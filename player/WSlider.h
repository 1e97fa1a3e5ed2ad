#pragma once

#include "course/MediaItem.h"

#include <QColor>
#include <QProxyStyle>
#include <QSlider>
#include <QVector>

#include <functional>

// Lets a left click put the slider's handle straight where it landed.
class SClickable : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // One instance serves every slider; it lives as long as the application.
    static SClickable* Shared();
};

// The horizontal slider of the bars; as the seek bar it shows the downloaded part and the
// chapter boundaries and keeps the handle inside what is downloaded.
class WSlider : public QSlider {
    Q_OBJECT
public:
    WSlider(int minimum, int maximum, int value, QWidget* parent = nullptr);

    void SetAvailable(int seconds);
    void SetAvailableFraction(double fraction);
    double Available() const { return available_; }
    void SetChapters(const QVector<Chapter>& chapters);
    // What screen readers say as the value (the number itself when none is set).
    void SetValueText(std::function<QString(int value)> text) { valueText_ = std::move(text); }
    QString ValueText() const;
    // The seek bar's tip: the time under the pointer, beside the chapter there.
    void SetTimeTips(bool on) { timeTips_ = on; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The value a click at this x would set (the handle's centre there).
    int ValueAt(int x) const;

    bool timeTips_ = false;
    QColor track_{QStringLiteral("#555")};
    QColor downloaded_{QStringLiteral("#CCC")};
    QColor played_;
    double available_ = 1.0;
    QVector<Chapter> chapters_;
    std::function<QString(int)> valueText_;
};
