#include "course/WSegment.h"

#include "app/Build.h"
#include "app/Config.h"
#include "app/Shell.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

WSegHead::WSegHead(WSegment* segment_, const QString& name) : QWidget(segment_), segment(segment_)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 0);
    layout->setSpacing(0);
    nameLabel = new QLabel(Shell::TitleMetrics().elidedText(name, Qt::ElideRight, 2300), this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setToolTip(name);
    arrow = new QLabel(this);
    opacity = new QGraphicsOpacityEffect(arrow);
    opacity->setOpacity(1.0);
    arrow->setGraphicsEffect(opacity);
    layout->addWidget(nameLabel);
    layout->addStretch();
    layout->addWidget(arrow);
}

void WSegHead::SetArrow(bool expanded)
{
    arrow->setPixmap(
        Shell::Icon((expanded ? QStringLiteral("d") : QStringLiteral("u")) + Build::ArrowVariant()));
}

void WSegHead::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && collapsible)
        segment->SetExpanded(!segment->expanded);
}

WSegment::WSegment(const QString& name_, const QString& desc_, QWidget* parent)
    : WSearch(parent), name(name_), desc(desc_)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new WSegHead(this, name);
    container = new QWidget(this);
    containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 7, 0, 7);
    containerLayout->setSpacing(0);
    if (WContent::HasText(desc)) {
        descLabel = new QLabel(QStringLiteral("<style>a {color: ") + QLatin1String(Theme::Link) +
                                   QStringLiteral("}</style><div style='line-height: 1.1;'>") + desc +
                                   QStringLiteral("</div>"),
                               container);
        descLabel->setObjectName(QStringLiteral("desc"));
        descLabel->setContentsMargins(15, 0, 15, 7);
        descLabel->setOpenExternalLinks(true);
        descLabel->setWordWrap(true);
        containerLayout->addWidget(descLabel);
    }
    layout->addWidget(head);
    layout->addWidget(container);
    container->hide();
    head->SetArrow(false);
}

void WSegment::Add(WContent* row)
{
    row->setParent(container);
    containerLayout->addWidget(row);
}

void WSegment::SetExpanded(bool on)
{
    expanded = on;
    container->setVisible(on);
    head->SetArrow(on);
}

void WSegment::SetHoldsCurrent(bool on)
{
    head->collapsible = !on;
    head->opacity->setOpacity(on ? 0.3 : 0.999);
    holdsCurrent = on;
    if (on)
        SetExpanded(true);
}

bool WSegment::Search(const QString& text)
{
    bool any = false;
    const auto children = container->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch* child : children)
        any = child->Search(text) || any;
    const bool keep = text.isEmpty() || any || name.contains(text) || desc.contains(text);
    setVisible(keep);
    return keep;
}
