#pragma once

#include <QColor>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// The animated circular spinner, with an optional percentage.
class WLoad : public QWidget {
    Q_OBJECT
public:
    WLoad(QWidget* parent, int diameter, int penWidth, int fontPixelSize, const QColor& arc,
          std::optional<QColor> background = std::nullopt);

    // At 1 or more the spinner stops and hides; below 1 it shows and turns.
    void SetProgress(double progress);

    // The percentage drawn in the middle, empty while there is no progress to show.
    QString Label() const;
    bool Turning() const { return animation_.state() == QAbstractAnimation::Running; }

    // The arc's start angle and span in sixteenths of a degree at animation value v and time t.
    static int StartAngle(double v, int milliseconds);
    static int SpanAngle(double v);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Centre();

    int diameter_;
    int pen_;
    int fontSize_;
    QColor arc_;
    std::optional<QColor> background_;
    double progress_ = 0;
    double value_ = 0;
    QRect rect_;
    QVariantAnimation animation_;
};
