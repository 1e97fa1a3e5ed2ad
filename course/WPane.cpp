/*
 * Builds the fixed skeleton of a pane in the constructor and leaves its pieces in protected
 * members, so that a derived pane can extend the layouts. After that the one piece of behaviour
 * here is the event filter. It sits on the scroll area and sees the key presses that climb up from
 * the content before the scroll area can act on them.
 */
#include "course/WPane.h"

#include "app/Config.h"
#include "course/BButton.h"
#include "player/LElide.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

WPane::WPane(QWidget* parent) : QWidget(parent)
{
    // The pane starts hidden, so adding it to a layout does not put it on screen; its owner has to
    // show it.
    hide();
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    head_ = new QFrame(this);
    head_->setObjectName(QStringLiteral("SHead"));
    headLayout_ = new QVBoxLayout(head_);
    headLayout_->setContentsMargins(10, 14, 10, 16);

    // The title row is a widget of its own inside the header, so it can be hidden as a whole and
    // something else shown in its place.
    titleRow_ = new QWidget(head_);
    titleLayout_ = new QHBoxLayout(titleRow_);
    titleLayout_->setContentsMargins(0, 0, 0, 0);
    titleLayout_->setSpacing(0);
    back_ = new BButton(Config::Get().ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                        tr("Back to Courses"), 18, 30, 0, 0, titleRow_);
    title_ = new LElide(titleRow_);
    title_->setContentsMargins(0, 0, 0, 0);
    titleLayout_->addWidget(back_);
    titleLayout_->addSpacing(3);
    titleLayout_->addWidget(title_);
    titleLayout_->addStretch();
    headLayout_->addWidget(titleRow_);
    layout_->addWidget(head_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    content_ = new QWidget;
    scroll_->setWidget(content_);
    scroll_->installEventFilter(this);
    layout_->addWidget(scroll_);

    QScroller::grabGesture(scroll_->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(scroll_->viewport());
    // scrollerProperties returns a copy: the changed metrics take effect only through
    // setScrollerProperties below.
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
}

bool WPane::eventFilter(QObject* watched, QEvent* event)
{
    // The panes never scroll sideways: Left and Right from a focused row go on to the window,
    // which seeks with them, instead of being taken by the scroll area.
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            key->modifiers() == Qt::NoModifier) {
            // Returning true keeps the scroll area from seeing the key, and the ignored state lets
            // Qt offer it to the parent widgets. An accepted event would end here.
            key->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
