/*
 * Swaps the pane's title row for a search bar and turns typing into calls of the derived class's
 * Search. An edit hides the content and restarts a single-shot timer; when it runs out, or Return
 * comes first, Fire passes on the field's text and shows the content again. Close searches the
 * empty text at once, while ResetSearch only clears the field and brings back the title row.
 */
#include "course/WSPane.h"

#include "course/BButton.h"
#include "player/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

WSPane::WSPane(QWidget* parent) : WPane(parent)
{
    // Has no parent yet; adding it to barLayout below hands it to bar_.
    field_ = new QLineEdit;
    timer_.setSingleShot(true);

    spinner_ = new WLoad(this, 50, 8, 22, QColor(QStringLiteral("#61D")));
    layout_->addWidget(spinner_, 1);
    spinner_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    spinner_->hide();

    bar_ = new QWidget(head_);
    bar_->setObjectName(QStringLiteral("search"));
    bar_->hide();
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    close_ = new BButton(QStringLiteral("close"), tr("Close Search"), 18, 30, 0, 0, bar_);
    barLayout->addWidget(field_);
    barLayout->addWidget(close_);
    headLayout_->addWidget(bar_);

    field_->setPlaceholderText(tr("Search"));
    // The field is right-to-left in every language, set the way a user would switch it.
    QCoreApplication::postEvent(field_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier));

    searchButton_ = new BButton(QStringLiteral("search"), tr("Search"), 18, 30, 0, 0, titleRow_);
    titleLayout_->addWidget(searchButton_);

    connect(searchButton_, &QPushButton::clicked, this, [this] {
        field_->setFocus();
        bar_->show();
        titleRow_->hide();
    });
    // textEdited comes from the user's edits only, so the clear() calls in ResetSearch and Close
    // do not start the timer.
    connect(field_, &QLineEdit::textEdited, this, &WSPane::Edited);
    connect(&timer_, &QTimer::timeout, this, &WSPane::Fire);
    // Return is the field's own: it runs a waiting search at once.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (timer_.isActive()) {
            timer_.stop();
            Fire();
        }
    });
    connect(close_, &QPushButton::clicked, this, &WSPane::Close);
}

void WSPane::ResetSearch()
{
    field_->clear();
    titleRow_->show();
    bar_->hide();
}

void WSPane::AddHeadButton(BButton* button)
{
    button->setParent(titleRow_);
    titleLayout_->addWidget(button);
}

void WSPane::Edited()
{
    scroll_->hide();
    spinner_->SetProgress(0);
    // Starting a running timer begins its wait anew: keys at 0 s and 1 s give one search, at 2.5
    // s.
    timer_.start(1500);
}

void WSPane::Fire()
{
    // The scroll area is still hidden here and comes back with the search already applied.
    Search(field_->text().toLower());
    spinner_->SetProgress(1);
    spinner_->hide();
    scroll_->show();
}

void WSPane::Close()
{
    // A pending timer still fires later; it searches the empty text and restores the content.
    Search(QString());
    field_->clear();
    titleRow_->show();
    bar_->hide();
}
