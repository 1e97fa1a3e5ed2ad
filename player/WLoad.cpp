// Placeholder until the spinner lands.
#include "player/WLoad.h"

WLoad::WLoad(QWidget* parent, int diameter, int penWidth, int fontPixelSize, const QColor& arc,
             std::optional<QColor> background)
    : QWidget(parent), diameter_(diameter), pen_(penWidth), fontSize_(fontPixelSize), arc_(arc),
      background_(background)
{
    hide();
}

void WLoad::SetProgress(double progress)
{
    progress_ = progress;
    setVisible(progress < 1);
}

void WLoad::paintEvent(QPaintEvent*) {}
