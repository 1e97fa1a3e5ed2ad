/*
 * Shows one segment of a course as a head over a container with its description and rows, and has
 * the rows made only when they are needed. The head turns pointer and key input into SetExpanded
 * and offers DownloadAll in its menu. Expanding, downloading and a search that matches a row not
 * made yet go through EnsureRows first. Search filters the rows, hides the segment when nothing
 * fits and opens it for a hit, while SetHoldsCurrent keeps the head from closing the segment of
 * the open item.
 */
#include "course/WSegment.h"

#include "app/Build.h"
#include "app/Config.h"
#include "app/Shell.h"
#include "app/Win.h"
#include "course/MText.h"
#include "course/RowPointer.h"
#include "course/SCourse.h"
#include "course/WAction.h"
#include "library/CourseFiles.h"
#include "player/CacheFile.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

WSegHead::WSegHead(WSegment* segment_, const QString& name) : QWidget(segment_), segment(segment_)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    // Qt delivers tap-and-hold gestures only to widgets that have asked for them.
    grabGesture(Qt::TapAndHoldGesture);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 0);
    layout->setSpacing(0);
    nameLabel = new QLabel(this);
    nameLabel->setTextFormat(Qt::PlainText);
    // The label's text is cut to 2300 pixels with an ellipsis at its end; the tool tip gets the
    // full name.
    nameLabel->setText(Shell::TitleMetrics().elidedText(name, Qt::ElideRight, 2300));
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setToolTip(WContent::PlainTip(name));
    arrow = new QLabel(this);
    opacity = new QGraphicsOpacityEffect(arrow);
    opacity->setOpacity(1.0);
    arrow->setGraphicsEffect(opacity);
    layout->addWidget(nameLabel);
    layout->addStretch();
    layout->addWidget(arrow);
    KeyRow(this, name, QString());
}

void WSegHead::SetArrow(bool expanded)
{
    arrow->setPixmap(
        Shell::Icon((expanded ? QStringLiteral("d") : QStringLiteral("u")) + Build::ArrowVariant()));
}

bool WSegHead::event(QEvent* e)
{
    const auto toggle = [this] {
        if (collapsible)
            segment->SetExpanded(!segment->expanded);
    };
    const auto menu = [this](const QPoint& at) { Menu(at); };
    // The keys are tried only when the pointer helper has not taken the event, so one event cannot
    // toggle twice.
    if (RowPointer(e, toggle, menu) || RowKeys(this, e, toggle, menu))
        return true;
    return QWidget::event(e);
}

void WSegHead::Menu(const QPoint& globalPos)
{
    QMenu menu(this);
    // Looked up under WSegment by name, since tr() in this class would search the texts of
    // WSegHead.
    auto* all = new WAction(QCoreApplication::translate("WSegment", "Download Segment"), &menu);
    QPointer<WSegment> target(segment);
    connect(all, &QAction::triggered, this, [target] {
        if (target)
            target->DownloadAll();
    });
    menu.addAction(all);
    menu.exec(globalPos);
}

WSegment::WSegment(const QString& name_, const QString& desc_, QWidget* parent)
    : WSearch(parent), name(name_), desc(desc_)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new WSegHead(this, name);
    container = new QWidget(this);
    containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 7, 0, 7);
    containerLayout->setSpacing(0);
    // A description of nothing but tags and white space, such as "<p> </p>", gets no label, and
    // descLabel stays null.
    if (WContent::HasText(desc)) {
        descLabel = new QLabel(QStringLiteral("<style>a {color: ") + QLatin1String(Theme::Link) +
                                   QStringLiteral("}</style><div style='line-height: 1.1;'>") + desc +
                                   QStringLiteral("</div>"),
                               container);
        descLabel->setObjectName(QStringLiteral("desc"));
        descLabel->setContentsMargins(15, 0, 15, 7);
        // Only web and mail links leave, as in the text view.
        descLabel->setOpenExternalLinks(false);
        connect(descLabel, &QLabel::linkActivated, this,
                [](const QString& link) { MText::OpenLink(QUrl(link)); });
        descLabel->setWordWrap(true);
        containerLayout->addWidget(descLabel);
    }
    layout->addWidget(head);
    layout->addWidget(container);
    // Closed from the start, to agree with expanded being false.
    container->hide();
    head->SetArrow(false);
}

void WSegment::Add(WContent* row)
{
    // The rows must be direct children of the container: DownloadAll, SetExpanded and Search look
    // for them only there.
    if (row->parentWidget() != container)
        row->setParent(container);
    containerLayout->addWidget(row);
}

void WSegment::EnsureRows()
{
    if (pending)
        pending->BuildRows(this);
}

void WSegment::DownloadAll()
{
    Win* win = Win::Of(this);
    if (!win)
        return;
    // A segment that was never expanded may have no rows yet, and the search for media below would
    // find none.
    EnsureRows();
    const auto rows = container->findChildren<WMedia*>(QString(), Qt::FindDirectChildrenOnly);
    for (WMedia* media : rows) {
        if (media->WContent::id.size() != 12)
            continue;
        const bool low = media->UseLow();
        // Index 1 is the size of the low variant, 0 that of the other. The qualifier is needed
        // because QWidget has a size() of its own.
        const int size = media->MediaItem::size[low ? 1 : 0];
        if (CourseFiles::Complete(media->folder.filePath(CacheFile::FileName(media->WContent::id, low)),
                                  size))
            continue;
        // An item already queued is refused by the list itself.
        win->AddDownload(media, low);
    }
}

void WSegment::SetExpanded(bool on)
{
    expanded = on;
    // The rows' labels before the container's layout first measures them; a row a search
    // hides gets them when it is shown.
    if (on) {
        EnsureRows();
        // While the container is closed, isVisible() would be false for every row; isHidden()
        // picks out just those hidden themselves.
        const auto rows = container->findChildren<WContent*>(QString(), Qt::FindDirectChildrenOnly);
        for (WContent* row : rows)
            if (!row->isHidden())
                row->BuildRow();
    }
    container->setVisible(on);
    head->SetArrow(on);
}

// Turning this off only frees the head again: the segment stays expanded until something else
// closes it.
void WSegment::SetHoldsCurrent(bool on)
{
    head->collapsible = !on;
    head->opacity->setOpacity(on ? 0.3 : 0.999);
    holdsCurrent = on;
    if (on)
        SetExpanded(true);
}

bool WSegment::Search(const QString& text)
{
    // Rows are made only when the search finds one among them.
    if (!text.isEmpty() && pending && pending->PendingMatch(this, text))
        EnsureRows();
    // The child's Search stands before "|| any" in the loop, so every row is filtered even after a
    // hit; the other way round, the rows after the first match would keep their old state.
    bool any = false;
    const auto children = container->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch* child : children)
        any = child->Search(text) || any;
    // The text comes lower-cased; the segment's own name and description keep their capitals.
    const bool keep = text.isEmpty() || any || name.contains(text, Qt::CaseInsensitive) ||
                      desc.contains(text, Qt::CaseInsensitive);
    // A match in the name or description alone keeps the segment in view but does not open it,
    // because hits below counts the rows only.
    setVisible(keep);
    // A hit inside a closed segment would stay out of sight: the segment opens while the search
    // lasts and closes again after it, unless the learner opened an item in it meanwhile.
    const bool hits = !text.isEmpty() && any;
    // Say a closed segment has a row matching "mat": it opens and the flag is set. Typing on to
    // "matx" without a hit closes it again. A segment that was already expanded never gets the
    // flag, so the end of the search leaves it open.
    if (hits && !expanded) {
        openedBySearch = true;
        SetExpanded(true);
    } else if (!hits && openedBySearch) {
        openedBySearch = false;
        if (!holdsCurrent)
            SetExpanded(false);
    }
    return keep;
}
