#pragma once

#include "course/WSPane.h"

#include "course/Document.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

class BButton;
class QFrame;
class QLabel;
class QVBoxLayout;
class WContent;
class WSegment;

// The content pane of the open course: its segments and rows.
class SCourse : public WSPane {
    Q_OBJECT
public:
    explicit SCourse(QWidget* parent = nullptr);

    // Replaces the content with the given course and shows the pane. The rows of the previous
    // course are deleted later, so the open item must be closed before.
    void Load(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
              const QJsonObject& learner);
    void Search(const QString& text) override;

    // The rows of a segment are made when it first opens (or when a search or a download
    // needs them), so that a course of many thousands of items lists at once and holds only
    // the rows the learner has looked at. Does nothing the second time.
    void BuildRows(WSegment* segment);
    // Whether a row not yet made in the segment matches the lower-cased text, read from the
    // document as the row would read it.
    bool PendingMatch(const WSegment* segment, const QString& text) const;

    QWidget* Content() const { return list_; }

    // The small note over the rows that the course server was not reached and the stored
    // course is shown; the learner may close it.
    void SetOffline(bool offline);
    QFrame* OfflineNotice() const { return offline_; }
    QLabel* OfflineLabel() const { return offlineLabel_; }
    BButton* OfflineClose() const { return offlineClose_; }

private:
    // Makes the row of entry i in the segment (none for a loose row), and the segment holding
    // its prerequisite exam first.
    WContent* Row(int i, WSegment* segment);
    // Lists the next budget segment heads and loose rows.
    void Grow(int budget);
    // The next step, after the events waiting.
    void GrowSoon();
    // Grows when the learner has scrolled to within a page of the end of what is listed.
    void NearEnd();
    // Whether entry i's name or description holds the lower-cased text.
    bool Matches(int i, const QString& text) const;

    QWidget* list_ = nullptr;
    QDir folder_;
    QJsonArray data_;
    QVector<Doc::Entry> entries_;
    // Widget of each entry once made, so rows can find their segment and prerequisite exam.
    QVector<QWidget*> widgets_;
    int next_ = 0;         // the first entry not listed yet
    int generation_ = 0;   // one per Load, so a step of an earlier course does nothing
    bool large_ = false;   // listed a step at a time
    bool growing_ = false; // a step is queued
    QString search_;       // the search in force, applied to what is listed later
    int searchEnd_ = -1;   // the last entry not yet listed that the search finds
    QVBoxLayout* listLayout_ = nullptr;
    QFrame* offline_ = nullptr;
    QLabel* offlineLabel_ = nullptr;
    BButton* offlineClose_ = nullptr;
};
