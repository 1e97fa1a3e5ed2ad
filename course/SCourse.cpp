/*
 * Fills the content pane with the rows of the open course and passes searches on to them. Load
 * gets a flat list of entries in which a row names its segment and its prerequisite exam by index,
 * and builds one widget per entry in that order. Rows with a segment go into its container, the
 * others straight into the list.
 */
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

SCourse::SCourse(QWidget* parent) : WSPane(parent)
{
    offline_ = new QFrame(this);
    offline_->setObjectName(QStringLiteral("offline"));
    // Tied to the object name, so the label and the button inside do not get the background a
    // second time.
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
    // Stays hidden until SetOffline(true), which also brings it back after the learner has closed
    // it.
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

    const QVector<Doc::Entry> entries = Doc::List(data, learner);
    // Widget of each entry, so rows can find their segment and prerequisite exam by index.
    QVector<QWidget*> widgets(entries.size(), nullptr);
    for (int i = 0; i < entries.size(); ++i) {
        const Doc::Entry& entry = entries[i];
        const QJsonObject element = data.at(entry.index).toObject();
        if (entry.kind == Doc::Kind::Segment) {
            auto* segment = new WSegment(Doc::Str(element, QStringLiteral("name")),
                                         Doc::Str(element, QStringLiteral("desc")), list_);
            listLayout_->addWidget(segment);
            widgets[i] = segment;
            continue;
        }
        // A negative index means none. Otherwise the segment or exam has to stand before the row
        // in the list: a later one would still be null here. The casts check no types, so the
        // index must point to an entry of the right kind.
        auto* segment = entry.segment >= 0 ? static_cast<WSegment*>(widgets[entry.segment]) : nullptr;
        auto* preq = entry.preq >= 0 ? static_cast<WExam*>(widgets[entry.preq]) : nullptr;
        QWidget* holder = segment ? segment->container : list_;
        WContent* row = nullptr;
        switch (entry.kind) {
        case Doc::Kind::Media:
            row = new WMedia(entry.number, element, segment, preq, folder, this, holder);
            break;
        case Doc::Kind::Text:
            row = new WText(entry.number, element, segment, preq, folder, holder);
            break;
        case Doc::Kind::Exam:
            row = new WExam(entry.number, element, segment, preq, entry.passed, holder);
            break;
        // Not reached, as segments were handled above; it only completes the switch.
        case Doc::Kind::Segment:
            break;
        }
        widgets[i] = row;
        if (segment)
            segment->Add(row);
        else
            listLayout_->addWidget(row);
    }
    // Takes up the spare height, so the rows of a short course stay together at the top.
    listLayout_->addStretch();
    // The scroll area takes ownership of the list, which was made without a parent.
    scroll_->setWidget(list_);
    show();
}

void SCourse::Search(const QString& text)
{
    // There is no list before the first Load.
    if (!list_)
        return;
    // Direct children only: rows held in a segment's container lie deeper and are not reached from
    // here.
    const auto children = list_->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch* child : children)
        child->Search(text);
}
