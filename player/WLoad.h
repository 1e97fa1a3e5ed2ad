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

protected:
    void paintEvent(QPaintEvent* e) override;

private:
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
