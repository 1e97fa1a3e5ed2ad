/*
 * Stacks a title, a replaceable body and a row of buttons in one column without a window frame.
 * SetText builds a wrapped label, hands it to SetBody and then fixes the dialog's height to fit
 * it. Buttons close and delete the dialog, and the mouse handlers move it, since there is no title
 * bar to drag.
 */
#include "app/WDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

WDialog::WDialog(QWidget* parent)
    : QDialog(parent), head_(new QLabel(this)), body_(new QWidget(this)), layout_(new QVBoxLayout(this))
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(330, 100);

    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    head_->setObjectName(QStringLiteral("head"));
    head_->hide();
    layout_->addWidget(head_);
    layout_->addWidget(body_);

    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("btns"));
    buttons_ = new QHBoxLayout(row);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(1);
    layout_->addWidget(row);

    if (parent) {
        QRect frame = rect();
        frame.moveCenter(parent->window()->geometry().center());
        move(frame.topLeft());
    }
}

void WDialog::SetTitle(const QString& title)
{
    head_->setText(title);
    head_->show();
}

void WDialog::SetBody(QWidget* body)
{
    // The current body must not go further: it would be replaced by itself and then deleted.
    if (!body || body == body_)
        return;
    body->setParent(this);
    // replaceWidget hands back the old layout item, which is ours to delete; the old widget itself
    // goes below.
    delete layout_->replaceWidget(body_, body);
    body_->hide();
    body_->deleteLater();
    body_ = body;
    body_->show();
}

WDialog* WDialog::SetText(const QString& text, bool open)
{
    auto* label = new QLabel(QStringLiteral("<div>") + text + QStringLiteral("</div>"), this);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    SetBody(label);
    // As tall as the wrapped text is at the width the dialog takes when shown: before it is
    // shown the label has no height of its own, and every line past its minimum was cut.
    label->ensurePolished();
    layout_->activate();
    // Buttons added before this call count in the size hint, so a wide row widens the text too.
    const int width = std::max(minimumWidth(), isVisible() ? this->width() : sizeHint().width());
    label->resize(width, std::max(label->minimumHeight(), label->heightForWidth(width)));
    setFixedHeight(label->height() + 40);
    if (open)
        QDialog::open();
    return this;
}

WDialog* WDialog::AddButton(const QString& text, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The deletion waits for the event loop, so the dialog is closed but still exists while
        // the action runs.
        deleteLater();
        close();
        if (action)
            action();
    });
    return this;
}

void WDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        last_ = event->globalPos();
    }
    QDialog::mousePressEvent(event);
}

void WDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        move(pos() + event->globalPos() - last_);
        // Each move adds only the step since the last one: from 100 to 107 shifts by 7, then 107
        // to 110 by 3.
        last_ = event->globalPos();
    }
    QDialog::mouseMoveEvent(event);
}

void WDialog::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
