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
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A course of up to this many rows is listed whole at once (about 60 ms of work); a larger one
// lists its segment heads and loose rows a step at a time as the learner scrolls or searches
// towards them, and a segment's rows when it opens.
constexpr int EagerRows = 5000;
// Segment heads and loose rows made in one step of a large course.
constexpr int TopStep = 200;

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
    // A large course lists more as the learner nears the end of what is listed.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SCourse::NearEnd);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SCourse::NearEnd);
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
    next_ = 0;
    ++generation_;
    search_.clear();
    searchEnd_ = -1;
    int rows = 0;
    for (const Doc::Entry& entry : qAsConst(entries_))
        rows += entry.kind != Doc::Kind::Segment ? 1 : 0;
    large_ = rows > EagerRows;
    listLayout_->addStretch();
    Grow(large_ ? TopStep : int(entries_.size()));
    scroll_->setWidget(list_);
    show();
}

void SCourse::Grow(int budget)
{
    for (; next_ < entries_.size() && budget > 0; --budget) {
        const int i = next_;
        const Doc::Entry& entry = entries_[i];
        WSearch* widget = nullptr;
        if (entry.kind == Doc::Kind::Segment) {
            const QJsonObject element = data_.at(entry.index).toObject();
            auto* segment = new WSegment(Doc::Str(element, QStringLiteral("name")),
                                         Doc::Str(element, QStringLiteral("desc")), list_);
            segment->pending = this;
            segment->first = i + 1;
            segment->end = i + 1;
            while (segment->end < entries_.size() && entries_[segment->end].segment == i)
                ++segment->end;
            widgets_[i] = segment;
            next_ = segment->end;
            if (!large_)
                BuildRows(segment);
            widget = segment;
        } else {
            next_ = i + 1;
            WContent* row = Row(i, nullptr);
            if (!row)
                continue;
            // A row a search hides gets its labels when it is shown.
            if (search_.isEmpty())
                row->BuildRow();
            widget = row;
        }
        if (!search_.isEmpty())
            widget->Search(search_);
        listLayout_->insertWidget(listLayout_->count() - 1, widget);
    }
}

void SCourse::GrowSoon()
{
    if (growing_ || next_ >= entries_.size())
        return;
    growing_ = true;
    // After the events already queued, so that the window answers between steps.
    QTimer::singleShot(0, this, [this, generation = generation_] {
        growing_ = false;
        // Another course was loaded meanwhile: its own list may want the step.
        if (generation != generation_) {
            NearEnd();
            return;
        }
        Grow(TopStep);
        if (next_ <= searchEnd_)
            GrowSoon();
        else
            NearEnd();
    });
}

void SCourse::NearEnd()
{
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() >= bar->maximum() - bar->pageStep())
        GrowSoon();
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

bool SCourse::Matches(int i, const QString& text) const
{
    const QJsonObject element = data_.at(entries_[i].index).toObject();
    // Segment names keep their capitals in the search, as WSegment::Search reads them.
    const Qt::CaseSensitivity cs =
        entries_[i].kind == Doc::Kind::Segment ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return Doc::Str(element, QStringLiteral("name")).toLower().contains(text, cs) ||
           Doc::Str(element, QStringLiteral("desc")).toLower().contains(text, cs);
}

bool SCourse::PendingMatch(const WSegment* segment, const QString& text) const
{
    if (segment->pending != this)
        return false;
    for (int i = segment->first; i < segment->end; ++i)
        if (Matches(i, text))
            return true;
    return false;
}

void SCourse::Search(const QString& text)
{
    if (!list_)
        return;
    search_ = text;
    const auto children = list_->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch* child : children)
        child->Search(text);
    // Hits in the part of a large course not listed yet are listed step by step, up to the last.
    searchEnd_ = -1;
    if (text.isEmpty())
        return;
    for (int i = entries_.size() - 1; i >= next_ && searchEnd_ < 0; --i)
        if (Matches(i, text))
            searchEnd_ = i;
    GrowSoon();
}
