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
    Q_OBJECT
public:
    using QFrame::QFrame;
    // text is already lower-cased; returns whether the widget matched.
    virtual bool Search(const QString& text) = 0;
};

// Base of the three row classes of the content pane.
class WContent : public WSearch {
    Q_OBJECT
public:
    enum Kind { KindMedia = 0, KindText = 1, KindExam = 2 };

    WContent(int kind, int number, const QJsonObject& element, WSegment* segment, WExam* preq,
             QWidget* parent = nullptr);

    bool Search(const QString& text) override;
    void SetCurrent(bool on);
    // Makes the title row (number and name, time, kind); rows are listed without it until
    // they are first shown. Does nothing the second time.
    void BuildRow();

    // "h:mm:ss" without a leading "0:" or "0:0" (65 s reads 1:05).
    static QString FormatTime(int seconds);
    // Whether an HTML text still holds a visible character once tags and white space are gone.
    static bool HasText(const QString& html);
    // A title as a tool tip that shows it as written: Qt takes any tip that looks like markup
    // for markup.
    static QString PlainTip(const QString& title);

    QString searchName; // "name" in lower case; also the heading of the text and exam views
    QString searchDesc; // "desc" in lower case
    int kind = KindMedia;
    int duration = 0; // seconds
    QByteArray id;    // 12 bytes; empty when the document's "_id" is not 24 hexadecimal digits
    WExam* preq = nullptr;
    WSegment* segment = nullptr;
    QLabel* descLabel = nullptr; // made when the row first becomes current
    QLabel* nameLabel = nullptr; // made by BuildRow
    QLabel* timeLabel = nullptr; // made by BuildRow; none without a duration

protected:
    // Takes the title, kind and description; called by the derived constructors once their
    // duration is known.
    void Build(int number, const QJsonObject& element);
    void Open();
    bool event(QEvent* e) override; // the keys of a row

private:
    void BuildDesc();

    int number_ = 0;
    QString name_;
    QString type_;
    QString desc_; // "desc" until its label is built
    bool descBuilt_ = false;
};

class WMedia : public WContent, public MediaItem {
    Q_OBJECT
public:
    WMedia(int number, const QJsonObject& element, WSegment* segment, WExam* preq, const QDir& folder,
           SCourse* course, QWidget* parent = nullptr);

    // What the context menu offers for the variant the user prefers.
    struct MenuPlan {
        bool low = false;
        QString file; // the variant's cache file; empty when the id cannot name a file
        bool add = false;
        bool remove = false;
    };
    MenuPlan Plan() const;
    void Menu(const QPoint& globalPos);

    QDir folder;
    SCourse* course = nullptr;

protected:
    bool event(QEvent* e) override;
};

class WText : public WContent {
    Q_OBJECT
public:
    WText(int number, const QJsonObject& element, WSegment* segment, WExam* preq, const QDir& folder,
          QWidget* parent = nullptr);

    QString body;    // "text" with every "/img" replaced by the data folder's path
    QDir dataFolder; // the course's "data" folder, the only place its pictures come from

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class WExam : public WContent {
    Q_OBJECT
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
