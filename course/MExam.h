#pragma once

#include "course/WContent.h"

#include <QDir>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class BLoad;
class QLabel;
class QTimer;
class WQuestion;

// The exam view: an exam's rules, then its questions while an attempt runs, its result and the
// wait before a retake.
class MExam : public QScrollArea {
    Q_OBJECT
public:
    // Asks the course server whether an online exam may start; the reply gives a network error
    // (0 for none) and the seconds still to wait.
    using CheckHook = std::function<void(const QByteArray& examId, std::function<void(int error, int wait)>)>;
    using ReportHook = std::function<void(WExam* exam, const QByteArray& record)>;
    // Seconds since 1970-01-01 UTC.
    using ClockHook = std::function<qint64()>;

    explicit MExam(QWidget* parent = nullptr);

    void SetDir(const QDir& dataFolder);
    void Show(WExam* exam);

    // By default the check and the report go through the main window and the clock is the
    // system's.
    void SetCheck(CheckHook check) { check_ = std::move(check); }
    void SetReport(ReportHook report) { report_ = std::move(report); }
    void SetClock(ClockHook clock) { clock_ = std::move(clock); }

    // Retake text of a wait in minutes, and the wait countdown of s seconds.
    static QString WaitText(int minutes);
    static QString CountdownText(qint64 seconds);
    // Percentage of correct answers, rounded half up; 0 without questions.
    static int Percent(int correct, int count);
    // Exam id, the correct count, then each answered question's id and the chosen option.
    static QByteArray Record(const QByteArray& examId, const QList<WQuestion*>& questions);

    // The parts of the page, for the main window's tests and this view's own.
    WExam* Exam() const { return exam_; }
    const QList<WQuestion*>& Questions() const { return questions_; }
    QLabel* TimerLabel() const { return timerLabel_; }
    QTimer* ExamTimer() const { return examTimer_; }
    QTimer* WaitTimer() const { return waitTimer_; }
    BLoad* StartButton() const { return start_; }
    BLoad* EndButton() const { return end_; }
    QWidget* QuestionsBox() const { return box_; }
    QLabel* RulesLabel() const { return rules_; }
    QLabel* ErrorLabel() const { return netError_; }
    QLabel* TimeOverLabel() const { return timeOver_; }
    QLabel* ResultLabel() const { return result_; }
    QLabel* WaitLabel() const { return waitLabel_; }

protected:
    // The scroll area's own resizes, which its resizeEvent (the viewport's) does not see.
    bool event(QEvent* e) override;

private:
    void Build();
    void StartClicked();
    void Start();
    void End();
    void Countdown(qint64 seconds);
    void WaitTick();
    void ExamTick();
    void StoreAttempt(qint64 time);
    qint64 Now() const;

    QDir dir_;
    QPointer<WExam> exam_; // rows die with their course; a new row must never match a stale one
    QList<WQuestion*> questions_;
    QLabel* timerLabel_;
    CheckHook check_;
    ReportHook report_;
    ClockHook clock_;

    // Parts of the current page; the page owns them.
    QWidget* page_ = nullptr;
    QLabel* rules_ = nullptr;
    QWidget* box_ = nullptr;
    BLoad* end_ = nullptr;
    BLoad* start_ = nullptr;
    QLabel* netError_ = nullptr;
    QLabel* timeOver_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    QTimer* examTimer_ = nullptr;
    QTimer* waitTimer_ = nullptr;
    qint64 examCount_ = 0;
    qint64 waitCount_ = 0;
};
