/*
 * Builds one exam's page inside a scroll area and runs its attempts. Show gives a newly opened
 * exam a fresh page through Build, which reads the last stored attempt and either offers the start
 * button or counts down the rest of the retake wait. StartClicked asks the check hook when an
 * online exam is not yet passed, then Start reveals the questions and End scores them, stores the
 * attempt time or shows the pass, and hands a record to the report hook. The exam's passed and
 * running flags steer these steps, and the labels, buttons and timers belong to the page and
 * change with it.
 */
#include "course/MExam.h"

#include "app/Config.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "app/Win.h"
#include "course/BLoad.h"
#include "course/WContent.h"
#include "course/WQuestion.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QScroller>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {
// The page's fixed texts come from the catalogues (the Farsi ones are the product's own wording);
// U+E000..U+E004 are glyphs of the app's fonts.
const QString PageStyle = QStringLiteral(
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: "
    "13px;}QRadioButton::indicator::unchecked {border: 2px solid #AAA}QRadioButton::indicator::checked "
    "{border: 2px solid #AAA}QGroupBox {border: 0}BLoad {background: #409; border-radius: 5px}BLoad QLabel "
    "{color: #FFF; font-weight: bold}#question {border-top: 1px dotted #666}#image {border: 1px solid "
    "#999}#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}#result {font-size: "
    "14px; font-weight: bold}#error {color: #B05; font-size: 14px; font-weight: bold}#head {background: "
    "#EEE; border-radius: 3px}");
const QString TitleOpen =
    QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>");
const QString TitleClose = QStringLiteral("</div>");
// A rule of the page's head: its glyph and text on one line, in its colour.
QString Rule(const QString& style, QChar glyph, const QString& text)
{
    // The style text continues an attribute that is already open, so a non-empty one must begin
    // with a semicolon: "; color: #098;" yields "white-space: nowrap; color: #098;".
    return QStringLiteral("<span style='white-space: nowrap") + style + QStringLiteral("'>") + glyph +
           QLatin1Char(' ') + text.toHtmlEscaped() + QStringLiteral("</span>");
}
// The pre-wrap setting keeps the run of spaces that Build puts between two rules; plain HTML would
// fold it into one.
const QString RulesOpen =
    QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>");
const QString RulesClose = QStringLiteral("</div>");
const QString Pointer = QStringLiteral("› ");
const QString DayPart = QStringLiteral("%1d/");
const QString AnswerStyle = QStringLiteral("#answer {color: #098}");

// The object name selects the rule in the page's style sheet, so several labels may share "error".
// The label starts hidden and the exam's steps reveal it.
QLabel* MessageLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Hours are not wrapped into days: 5400 gives 01:30:00 and 90000 gives 25:00:00.
QString Clock(qint64 seconds)
{
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}
} // namespace

// The clock label is a child of the scroll area, not of the page, so it stays in place while the
// questions scroll and outlives a change of page.
MExam::MExam(QWidget* parent) : QScrollArea(parent), timerLabel_(new QLabel(QStringLiteral("00:00:00"), this))
{
    setStyleSheet(QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

    timerLabel_->setObjectName(QStringLiteral("timer"));
    timerLabel_->setStyleSheet(QStringLiteral(
        "background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; font-weight: bold; border-radius: 3px"));
    timerLabel_->setFixedHeight(34);
    timerLabel_->setContentsMargins(15, 0, 15, 0);
    timerLabel_->hide();
    timerLabel_->raise();

    // The window is looked up when the check is made, not here. Without one the reply still comes,
    // as a network error, so that StartClicked's button does not stay busy.
    check_ = [this](const QByteArray& id, std::function<void(int, int)> reply) {
        if (Win* win = Win::Of(this))
            win->ExamCheck(id, std::move(reply));
        else
            reply(QNetworkReply::UnknownNetworkError, 0);
    };
    report_ = [this](WExam* exam, const QByteArray& record) {
        if (Win* win = Win::Of(this))
            win->ExamResult(exam, record);
    };
    hide();
}

// Build hands this folder to the questions it creates, so it must be set before Show opens an
// exam.
void MExam::SetDir(const QDir& dataFolder)
{
    dir_ = dataFolder;
}

void MExam::Show(WExam* exam)
{
    if (!exam)
        return;
    // Reopening the same exam keeps its page and timers, so a retake wait goes on counting; only
    // the questions are cleared.
    if (exam == exam_) {
        for (WQuestion* question : std::as_const(questions_))
            question->Clear();
        show();
        return;
    }
    // The label is not part of the page, so replacing the page would leave the clock of an
    // unfinished attempt on screen.
    timerLabel_->hide();
    exam_ = exam;
    Build();
}

void MExam::Build()
{
    // Only the pointers are dropped here; the question widgets are deleted with the old page when
    // setWidget replaces it.
    questions_.clear();
    examCount_ = 0;
    waitCount_ = 0;
    WExam* exam = exam_;

    page_ = new QWidget;
    page_->setStyleSheet(PageStyle);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);

    auto* head = new QWidget(page_);
    head->setObjectName(QStringLiteral("head"));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(20, 20, 20, 20);
    headLayout->setSpacing(0);
    // The name goes into rich text, so it is escaped: a "<" in it shows as a character instead of
    // opening a tag.
    auto* title = new QLabel(TitleOpen + exam->searchName.toHtmlEscaped() + TitleClose, head);
    title->setWordWrap(true);
    headLayout->addWidget(title);

    QStringList rules;
    if (exam->passed)
        rules << Rule(QStringLiteral("; color: #098;"), QChar(0xE004), tr("Exam Passed"));
    if (exam->prerequisite)
        rules << Rule(QStringLiteral("; color: #B05;"), QChar(0xE001), tr("Exam Preq"));
    if (exam->mark != 0)
        rules << Rule(QString(), QChar(0xE002), tr("Exam Mark %1").arg(exam->mark));
    if (exam->minutes != 0)
        rules << Rule(QString(), QChar(0xE000), tr("Exam Minutes %1").arg(exam->minutes));
    if (exam->wait != 0)
        rules << Rule(QString(), QChar(0xE003), tr("Exam Retake %1").arg(WaitText(exam->wait)));
    // An exam without rules gets no label, and the pointer must not keep naming the one on the
    // deleted page.
    rules_ = nullptr;
    if (!rules.isEmpty()) {
        rules_ = new QLabel(
            RulesOpen + Shell::DirectionMark() + rules.join(QStringLiteral("     ")) + RulesClose, head);
        rules_->setObjectName(QStringLiteral("feature"));
        rules_->setWordWrap(true);
        headLayout->addWidget(rules_);
    }
    layout->addWidget(head);

    box_ = new QWidget(page_);
    auto* boxLayout = new QVBoxLayout(box_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    for (int i = 0; i < exam->questions.size(); ++i) {
        auto* question = new WQuestion(i + 1, exam->questions.at(i).toObject(), dir_, box_);
        boxLayout->addWidget(question);
        questions_.append(question);
    }
    // The dotted rule separates questions, so the first one goes without it.
    if (!questions_.isEmpty())
        questions_.first()->setObjectName(QString());
    box_->hide();
    layout->addWidget(box_);

    // Both buttons start hidden; the stored attempt, read at the end of Build, decides whether the
    // start button appears.
    end_ = new BLoad(tr("End Exam"), page_);
    start_ = new BLoad(tr("Start Exam"), page_);
    end_->hide();
    start_->hide();
    layout->addWidget(end_);
    layout->addWidget(start_);
    layout->addSpacing(5);
    netError_ = MessageLabel(QStringLiteral("error"), Pointer + tr("Exam Net."), page_);
    timeOver_ = MessageLabel(QStringLiteral("error"), Pointer + tr("Exam Time Over."), page_);
    result_ = MessageLabel(QStringLiteral("result"), QString(), page_);
    waitLabel_ = MessageLabel(QStringLiteral("error"), QString(), page_);
    layout->addWidget(netError_);
    layout->addWidget(timeOver_);
    layout->addWidget(result_);
    layout->addWidget(waitLabel_);
    layout->addStretch();

    // Replacing the content deletes the previous page with its timers.
    setWidget(page_);
    show();
    examTimer_ = new QTimer(page_);
    examTimer_->setInterval(1000);
    waitTimer_ = new QTimer(page_);
    waitTimer_->setInterval(1000);
    connect(start_, &BLoad::Clicked, this, &MExam::StartClicked);
    connect(end_, &BLoad::Clicked, this, &MExam::End);

    // With no stored attempt, or a failed query, this stays 0 and the wait lies far in the past,
    // so the exam may start. With a wait of 10 minutes and an attempt 200 seconds ago, 600 - 200
    // leaves 400 seconds to count down.
    qint64 last = 0;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.addBindValue(exam->id);
    if (query.exec() && query.next())
        last = query.value(0).toLongLong();
    const qint64 remaining = qint64(exam->wait) * 60 + last - Now();
    if (remaining < 1)
        start_->show();
    else
        Countdown(remaining);
}

void MExam::StartClicked()
{
    if (!exam_ || start_->IsBusy())
        return;
    // A passed exam, or one that is not online, starts without asking the server.
    if (exam_->passed || !exam_->online) {
        Start();
        return;
    }
    start_->SetBusy(true);
    netError_->hide();
    // The reply may come after the page was replaced or the view closed.
    QPointer<MExam> self(this);
    // If another exam was opened meanwhile, page_ no longer equals this pointer and the late reply
    // is dropped, so it cannot start the wrong exam.
    QPointer<QWidget> page(page_);
    check_(exam_->id, [self, page](int error, int wait) {
        if (!self || !page || self->page_ != page || !self->exam_)
            return;
        self->start_->SetBusy(false);
        if (error != 0) {
            self->netError_->show();
        } else if (wait <= 0) {
            // A negative wait cannot mean anything but "now".
            self->Start();
        } else {
            // The server's remaining time is turned back into an attempt time, so that Build finds
            // the same wait when the exam is reopened. With a wait of 60 minutes and 600 seconds
            // left, the stored time is now - 3000, and 3600 - 3000 gives 600 again.
            self->StoreAttempt(self->Now() - (qint64(self->exam_->wait) * 60 - wait));
            self->Countdown(wait);
        }
    });
}

void MExam::Start()
{
    for (WQuestion* question : std::as_const(questions_))
        question->Clear();
    // End does nothing unless this flag is set.
    exam_->running = true;
    box_->show();
    result_->hide();
    timeOver_->hide();
    end_->show();
    start_->hide();
    if (exam_->minutes > 0) {
        examCount_ = qint64(exam_->minutes) * 60;
        timerLabel_->setText(Clock(examCount_));
        timerLabel_->adjustSize();
        timerLabel_->show();
        timerLabel_->raise();
        // The timer serves all attempts on this page; without dropping the earlier connection, a
        // retake would count two seconds per tick.
        examTimer_->disconnect();
        connect(examTimer_, &QTimer::timeout, this, &MExam::ExamTick);
        examTimer_->start(1000);
    }
}

void MExam::ExamTick()
{
    timerLabel_->setText(Clock(examCount_));
    // The value is shown before it is lowered, so the attempt ends on the tick that shows
    // 00:00:00. Emitting the button's signal takes the same path to End as a press.
    if (examCount_-- == 0) {
        timeOver_->show();
        emit end_->Clicked();
    }
}

void MExam::End()
{
    // Both the button and the clock lead here; clearing the flag first lets an attempt be scored
    // and reported only once.
    if (!exam_ || !exam_->running)
        return;
    WExam* exam = exam_;
    exam->running = false;
    examTimer_->stop();
    timerLabel_->hide();
    box_->hide();
    end_->hide();
    result_->show();

    int correct = 0;
    // Answer 0 is the correct one. An unanswered question is negative, so it adds nothing here but
    // still counts in the total.
    for (const WQuestion* question : std::as_const(questions_))
        correct += question->Answer() == 0;
    const int count = int(questions_.size());
    // The rounded percentage is compared, so 2 of 3 reads as 67 and meets a mark of 67.
    const bool failed = Percent(correct, count) < exam->mark;
    // Kept before the flag changes, because both the retake wait and the report depend on how the
    // exam stood before this attempt.
    const bool before = exam->passed;
    const auto result = [](const char* colour, const QString& text) {
        return QStringLiteral("<div style='color:") + QLatin1String(colour) + QStringLiteral("'>") + Pointer +
               text.toHtmlEscaped() + QStringLiteral("</div>");
    };
    if (failed) {
        result_->setText(result("#B05", tr("Exam Failed %1 %2.").arg(correct).arg(count)));
        if (!before && exam->wait > 0) {
            StoreAttempt(Now());
            Countdown(qint64(exam->wait) * 60);
        } else {
            start_->show();
        }
    } else {
        result_->setText(result("#098", tr("Exam Passed %1 %2.").arg(correct).arg(count)));
        // Only a pass brings the questions back into view; after a fail the box stays hidden until
        // the next start.
        box_->setStyleSheet(AnswerStyle);
        box_->show();
    }
    // An exam passed earlier keeps its state and is not reported again. A first pass is reported
    // in either case, a fail only for an online exam.
    if (!before && (!failed || exam->online)) {
        exam->passed = !failed;
        // A record the server cannot split (an exam id that is not 12 bytes) is never queued.
        if (exam->id.size() == 12)
            report_(exam, Record(exam->id, questions_));
    }
}

void MExam::Countdown(qint64 seconds)
{
    start_->hide();
    waitLabel_->show();
    waitCount_ = seconds;
    waitTimer_->disconnect();
    connect(waitTimer_, &QTimer::timeout, this, &MExam::WaitTick);
    waitTimer_->start(1000);
    // Started before the first tick, so that a countdown of one second also ends.
    WaitTick();
}

void MExam::WaitTick()
{
    waitLabel_->setText(Pointer + tr("Exam Retake In %1").arg(CountdownText(waitCount_)));
    // A wait of 3 shows 3 at once and 2 a second later, and the following tick ends it. The old
    // result goes away as the start button returns.
    if (waitCount_-- <= 1) {
        waitTimer_->stop();
        waitTimer_->disconnect();
        result_->hide();
        timeOver_->hide();
        waitLabel_->hide();
        start_->show();
    }
}

// Writes the row with key 0 that Build reads. The time is in the seconds of Now, and exam_ must be
// set.
void MExam::StoreAttempt(qint64 time)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    query.addBindValue(exam_->id);
    query.addBindValue(time);
    Database::Write(query);
}

qint64 MExam::Now() const
{
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

bool MExam::event(QEvent* e)
{
    // The label is in no layout, so it is placed by hand: 18 pixels from the left and, being 34
    // high, 14 above the bottom edge.
    if (e->type() == QEvent::Resize)
        timerLabel_->move(18, height() - 48);
    return QScrollArea::event(e);
}

// Up to 60 stays in minutes and up to 1440 in hours, each larger unit rounded half up: 61 minutes
// read 1 hour, 90 read 2 hours, 1441 read 1 day. A negative wait reads 0 minutes.
QString MExam::WaitText(int minutes)
{
    // Rounded in 64 bits: a wait near the largest int would wrap.
    const qint64 m = std::max(0, minutes);
    if (m < 61)
        return tr("Wait Minutes %1").arg(m);
    if (m < 1441)
        return tr("Wait Hours %1").arg((m + 30) / 60);
    return tr("Wait Days %1").arg((m + 720) / 1440);
}

// Parts are not padded with zeros, and once a larger unit appears the smaller ones follow even at
// zero: 3600 gives 1:0:0 and 90061 gives 1d/1:1:1.
QString MExam::CountdownText(qint64 s)
{
    // A whole minute, hour or day already counts as one: 60 s read 1:0, not 0.
    QString text;
    if (s >= 86400)
        text += DayPart.arg(s / 86400);
    if (s >= 3600)
        text += QStringLiteral("%1:").arg(s % 86400 / 3600);
    if (s >= 60)
        text += QStringLiteral("%1:").arg(s % 3600 / 60);
    return text + QString::number(s % 60);
}

int MExam::Percent(int correct, int count)
{
    // Without questions there is nothing to divide; only an exam without a mark passes then.
    if (count <= 0)
        return 0;
    // Adding half the divisor before dividing rounds in whole numbers: 1 of 8 is 12.5 percent, and
    // (200 + 8) / 16 gives 13.
    return int((qint64(correct) * 200 + count) / (qint64(count) * 2));
}

QByteArray MExam::Record(const QByteArray& examId, const QList<WQuestion*>& questions)
{
    QByteArray record = examId;
    // The count stands before the answers but is known only after the loop, so they are gathered
    // apart. With a 12-byte exam id, two answered questions make 12 + 1 + 2 * 13 = 39 bytes.
    QByteArray answers;
    int correct = 0;
    for (const WQuestion* question : questions) {
        const int answer = question->Answer();
        // A question without a proper id would shift every answer after it.
        if (answer < 0 || question->Id().size() != 12)
            continue;
        correct += answer == 0;
        answers += question->Id();
        answers += char(answer);
    }
    record += char(correct & 0xFF);
    return record + answers;
}
