/*
 * Builds the head bar and shows the window state it is told about, without changing the window
 * itself. Only the application button is connected here; the others are reached through the
 * getters. After a change of state the owner calls SetWindowState or SetPinned so that the buttons
 * match.
 */
#include "player/WHead.h"

#include "app/Build.h"
#include "app/Shell.h"
#include "course/BButton.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

WHead::WHead(QWidget* parent)
    : QWidget(parent), pinIcon_(QStringLiteral(":/img/pin.svg")),
      pinOnIcon_(QStringLiteral(":/img/pin_on.svg"))
{
    setObjectName(QStringLiteral("HEAD"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector must match the object name above; it also keeps the gradient off the child
    // widgets.
    setStyleSheet(QStringLiteral(
        "#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, 0, 0, 0.8), "
        "stop: 1 rgba(0, 0, 0, 0));}"));
    setFixedHeight(70);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(18, 15, 15, 23);

    app_ = new QPushButton(Shell::AppIcon(), QString::fromUtf8(Build::AppName), this);
    app_->setFlat(true);
    app_->setIconSize(QSize(32, 32));
    app_->setStyleSheet(QStringLiteral("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;"));
    app_->setFocusPolicy(Qt::NoFocus);
    app_->setCursor(Qt::PointingHandCursor);
    connect(app_, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(Build::WebSite())); });
    layout->addWidget(app_);
    layout->addStretch();

    // Each call appends to the layout, so the order of the calls is the order of the buttons in
    // the row.
    auto add = [&](const char* icon, const QString& tip) {
        auto* button = new BButton(QString::fromLatin1(icon), tip, 16, 26, 0, 0, this);
        layout->addWidget(button);
        return button;
    };
    pin_ = add("pin", tr("Always on Top"));
    min_ = add("min", tr("Minimize"));
    max_ = add("max", tr("Maximize"));
    norm_ = add("norm", tr("Normalize"));
    norm_->hide();
    full_ = add("full", tr("Full Screen"));
    close_ = add("close", tr("Exit"));
}

void WHead::SetWindowState(bool maximized, bool fullScreen)
{
    // A maximized window offers norm_ and full_, a full-screen one norm_ and max_, one that is
    // both only norm_, and a normal one max_ and full_.
    norm_->setVisible(maximized || fullScreen);
    max_->setHidden(maximized);
    full_->setHidden(fullScreen);
}

void WHead::SetPinned(bool pinned)
{
    pin_->setIcon(pinned ? pinOnIcon_ : pinIcon_);
}
