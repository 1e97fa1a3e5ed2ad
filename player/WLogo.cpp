/*
 * Builds a panel whose content is fixed at construction: a square picture, a name when branding is
 * on, and a version line, stacked in one column. A stretch above and one below share the spare
 * height, which keeps the column vertically centred at whatever size the parent gives it.
 */
#include "player/WLogo.h"

#include "app/Build.h"
#include "app/Shell.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

WLogo::WLogo(QWidget* parent) : QWidget(parent)
{
    // A QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #000"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();

    const int side = Build::Branding ? 110 : 150;
    auto* logo = new QLabel(this);
    logo->setFixedSize(side, side);
    const QPixmap art = Shell::Png(QStringLiteral(":/skin/logo"));
    if (!art.isNull())
        logo->setPixmap(art.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    if (Build::Branding) {
        auto* name = new QLabel(QString::fromUtf8(Build::AppName), this);
        name->setFixedHeight(32);
        name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight:bold; height: 5px"));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
    }
    auto* version = new QLabel(QStringLiteral("Version ") + QString::fromUtf8(Build::AppVersion), this);
    version->setStyleSheet(QStringLiteral("font-size: 15px"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    layout->addStretch();
}
