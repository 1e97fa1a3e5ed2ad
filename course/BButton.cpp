#include "course/BButton.h"

#include <QIcon>

BButton::BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height,
                 int paddingBottom, QWidget* parent)
    : QPushButton(parent)
{
    setToolTip(toolTip);
    setFixedSize(width, height == 0 ? width : height);
    SetIcon(icon);
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    if (paddingBottom != 0)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(paddingBottom));
}

void BButton::SetIcon(const QString& name)
{
    icon_ = name;
    setIcon(QIcon(QStringLiteral(":/img/") + name + QStringLiteral(".svg")));
}
