#include "course/BButton.h"

#include <QEvent>
#include <QIcon>

BButton::BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height,
                 int paddingBottom, QWidget* parent)
    : QPushButton(parent)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(width, height == 0 ? width : height);
    SetIcon(icon);
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    // Reached with Tab, not taken by a click: the main area keeps its keys under the pointer.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    if (paddingBottom != 0)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(paddingBottom));
}

bool BButton::event(QEvent* e)
{
    // An icon has no text: the tool tip names the button for screen readers too.
    if (e->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QPushButton::event(e);
}

void BButton::SetIcon(const QString& name)
{
    icon_ = name;
    setIcon(QIcon(QStringLiteral(":/img/") + name + QStringLiteral(".svg")));
}
