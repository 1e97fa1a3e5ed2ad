#pragma once

#include "course/WContent.h"

class QGraphicsOpacityEffect;
class QVBoxLayout;
class SCourse;
class WSegment;

// The clickable head of a segment: its name and the arrow that tells whether it is expanded.
class WSegHead : public QWidget {
    Q_OBJECT
public:
    WSegHead(WSegment* segment, const QString& name);

    void SetArrow(bool expanded);

    bool collapsible = true;
    WSegment* segment = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* arrow = nullptr;
    QGraphicsOpacityEffect* opacity = nullptr;

    // The context menu: the segment's media files to the download list.
    void Menu(const QPoint& globalPos);

protected:
    bool event(QEvent* e) override;
};

// A segment of the course: a head over a container with the description and the rows.
class WSegment : public WSearch {
    Q_OBJECT
public:
    WSegment(const QString& name, const QString& desc, QWidget* parent = nullptr);

    bool Search(const QString& text) override;
    void SetExpanded(bool on);
    // A segment holding the open item stays expanded and its head ignores clicks.
    void SetHoldsCurrent(bool on);
    void Add(WContent* row);
    // Makes the rows not made yet (see SCourse::BuildRows).
    void EnsureRows();
    // Queues every media file of the segment not yet complete on disk, in the variant the
    // settings prefer.
    void DownloadAll();

    QString name;
    QString desc;
    bool expanded = false;
    bool holdsCurrent = false;
    bool openedBySearch = false; // closed again when the search no longer finds anything in it
    WSegHead* head = nullptr;
    QWidget* container = nullptr;
    QVBoxLayout* containerLayout = nullptr;
    QLabel* descLabel = nullptr;
    // Until its rows are made: the pane that makes them and the segment's entries, first to
    // one past the last, in the pane's listing.
    SCourse* pending = nullptr;
    int first = 0;
    int end = 0;
};
