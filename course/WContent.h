#pragma once

#include "course/MediaItem.h"

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>

class QLabel;
class SCourse;
class WExam;
class WSegment;

// A widget that takes part in the content pane's search.
class WSearch : public QFrame {
public:
    using QFrame::QFrame;
    // text is already lower-cased; returns whether the widget matched.
    virtual bool Search(const QString& text) = 0;
};

// Base of the three row classes of the content pane.
class WContent : public WSearch {
public:
    enum Kind { KindMedia = 0, KindText = 1, KindExam = 2 };

    WContent(int kind, int number, const QJsonObject& element, WSegment* segment, WExam* preq,
             QWidget* parent = nullptr);

    bool Search(const QString& text) override;
    void SetCurrent(bool on);

    QString searchName; // "name" in lower case; also the heading of the text and exam views
    QString searchDesc; // "desc" in lower case
    int kind = KindMedia;
    int duration = 0; // seconds
    QByteArray id;    // 12 bytes
    WExam* preq = nullptr;
    WSegment* segment = nullptr;
    QLabel* descLabel = nullptr;

protected:
    // Builds the title row and the description label; called by the derived constructors once
    // their duration is known.
    void Build(int number, const QJsonObject& element);
};

class WMedia : public WContent, public MediaItem {
public:
    WMedia(int number, const QJsonObject& element, WSegment* segment, WExam* preq,
           const QDir& folder, SCourse* course, QWidget* parent = nullptr);

    void Menu(const QPoint& globalPos);

    QDir folder;
    SCourse* course = nullptr;

protected:
    bool event(QEvent* e) override;
};

class WText : public WContent {
public:
    WText(int number, const QJsonObject& element, WSegment* segment, WExam* preq,
          const QDir& folder, QWidget* parent = nullptr);

    QString body; // "text" with every "/img" replaced by the data folder's path

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class WExam : public WContent {
public:
    WExam(int number, const QJsonObject& element, WSegment* segment, WExam* preq, bool passed,
          QWidget* parent = nullptr);

    bool passed = false;
    bool prerequisite = false;
    bool online = false;
    bool running = false;
    int mark = 0;
    int minutes = 0;
    int wait = 0;
    QJsonArray questions;
    int count = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
