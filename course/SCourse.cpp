#include "course/SCourse.h"

#include "app/Shell.h"
#include "course/BButton.h"
#include "course/Document.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "player/LElide.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Rows made while the course is listed, about 60 ms of work; the rest wait for their segment.
constexpr int EagerRows = 5000;

} // namespace

SCourse::SCourse(QWidget* parent) : WSPane(parent)
{
    offline_ = new QFrame(this);
    offline_->setObjectName(QStringLiteral("offline"));
    offline_->setStyleSheet(QStringLiteral("#offline {background: rgba(255, 255, 255, 0.08)}"));
    auto* row = new QHBoxLayout(offline_);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(6);
    offlineLabel_ = new QLabel(tr("Offline Notice."), offline_);
    offlineLabel_->setStyleSheet(QStringLiteral("font-size: 13px"));
    offlineLabel_->setWordWrap(true);
    offlineClose_ = new BButton(QStringLiteral("close"), tr("Close Notice"), 12, 24, 0, 0, offline_);
    row->addWidget(offlineLabel_, 1);
    row->addWidget(offlineClose_, 0, Qt::AlignTop);
    connect(offlineClose_, &QPushButton::clicked, offline_, &QWidget::hide);
    // Between the head and the rows.
    layout_->insertWidget(1, offline_);
    offline_->hide();
}

void SCourse::SetOffline(bool offline)
{
    offline_->setVisible(offline);
}

void SCourse::Load(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
                   const QJsonObject& learner)
{
    // Capped like every title, then elided by the label to the room the head row leaves.
    title_->setText(
        Shell::TitleMetrics().elidedText(Doc::Str(info, QStringLiteral("name")), Qt::ElideRight, 2300));

    // setWidget would delete the old rows at once; a row may still be on the call stack.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setSpacing(0);
    listLayout_->setContentsMargins(0, 0, 0, 10);

    folder_ = folder;
    data_ = data;
    entries_ = Doc::List(data, learner);
    widgets_ = QVector<QWidget*>(entries_.size(), nullptr);
    WSegment* segment = nullptr;
    for (int i = 0; i < entries_.size(); ++i) {
        const Doc::Entry& entry = entries_[i];
        if (entry.kind == Doc::Kind::Segment) {
            const QJsonObject element = data.at(entry.index).toObject();
            segment = new WSegment(Doc::Str(element, QStringLiteral("name")),
                                   Doc::Str(element, QStringLiteral("desc")), list_);
            segment->pending = this;
            segment->first = i + 1;
            segment->end = i + 1;
            listLayout_->addWidget(segment);
            widgets_[i] = segment;
        } else if (entry.segment >= 0) {
            segment->end = i + 1;
        } else if (WContent* row = Row(i, nullptr)) {
            listLayout_->addWidget(row);
        }
    }
    // A course of ordinary size gets every row at once, which keeps its rows reachable by Tab
    // and by the download list's look-ups; beyond the budget a segment waits until it opens.
    int made = 0;
    for (QWidget* widget : qAsConst(widgets_))
        made += qobject_cast<WContent*>(widget) ? 1 : 0;
    for (QWidget* widget : qAsConst(widgets_)) {
        auto* segment = qobject_cast<WSegment*>(widget);
        if (!segment || segment->pending != this)
            continue;
        made += segment->end - segment->first;
        if (made > EagerRows)
            break;
        BuildRows(segment);
    }
    listLayout_->addStretch();
    scroll_->setWidget(list_);
    show();
}

WContent* SCourse::Row(int i, WSegment* segment)
{
    const Doc::Entry& entry = entries_[i];
    const QJsonObject element = data_.at(entry.index).toObject();
    WExam* preq = nullptr;
    if (entry.preq >= 0) {
        // An exam in force is always listed before the rows it guards, in this segment or an
        // earlier one.
        if (!widgets_[entry.preq])
            BuildRows(static_cast<WSegment*>(widgets_[entries_[entry.preq].segment]));
        preq = static_cast<WExam*>(widgets_[entry.preq]);
    }
    QWidget* holder = segment ? segment->container : list_;
    WContent* row = nullptr;
    switch (entry.kind) {
    case Doc::Kind::Media:
        row = new WMedia(entry.number, element, segment, preq, folder_, this, holder);
        break;
    case Doc::Kind::Text:
        row = new WText(entry.number, element, segment, preq, folder_, holder);
        break;
    case Doc::Kind::Exam:
        row = new WExam(entry.number, element, segment, preq, entry.passed, holder);
        break;
    case Doc::Kind::Segment:
        return nullptr; // a heading, never a row
    }
    widgets_[i] = row;
    return row;
}

void SCourse::BuildRows(WSegment* segment)
{
    if (!segment || segment->pending != this)
        return;
    segment->pending = nullptr;
    for (int i = segment->first; i < segment->end; ++i)
        if (WContent* row = Row(i, segment))
            segment->Add(row);
}

bool SCourse::PendingMatch(const WSegment* segment, const QString& text) const
{
    if (segment->pending != this)
        return false;
    for (int i = segment->first; i < segment->end; ++i) {
        const QJsonObject element = data_.at(entries_[i].index).toObject();
        if (Doc::Str(element, QStringLiteral("name")).toLower().contains(text) ||
            Doc::Str(element, QStringLiteral("desc")).toLower().contains(text))
            return true;
    }
    return false;
}

void SCourse::Search(const QString& text)
{
    if (!list_)
        return;
    const auto children = list_->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch* child : children)
        child->Search(text);
}
