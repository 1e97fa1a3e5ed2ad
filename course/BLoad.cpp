/*
 * Keeps one busy flag that both drives the spinner (progress 0 while busy, 1 when idle) and
 * decides whether a mouse release is passed on as Clicked().
 */
#include "course/BLoad.h"

#include "player/WLoad.h"

#include <QHBoxLayout>
#include <QLabel>

BLoad::BLoad(const QString& caption, QWidget* parent)
    : QFrame(parent), spinner_(new WLoad(this, 12, 2, 0, QColor(QStringLiteral("#FFF")))),
      label_(new QLabel(caption, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 7);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(spinner_);
    layout->addWidget(label_);
    layout->addStretch();
    // The idle state set by hand, matching busy_ = false, as SetBusy has not run yet.
    spinner_->SetProgress(1);
}

void BLoad::SetBusy(bool busy)
{
    busy_ = busy;
    spinner_->SetProgress(busy ? 0 : 1);
}

QString BLoad::Caption() const
{
    return label_->text();
}

void BLoad::mouseReleaseEvent(QMouseEvent* e)
{
    QFrame::mouseReleaseEvent(e);
    if (!busy_)
        emit Clicked();
}
