#include "course/MError.h"

#include "app/Shell.h"
#include "course/OverlayBox.h"
#include "player/EX.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {
const QString UpdateAnchor = QStringLiteral("../#p%1").arg(1);
} // namespace

// Both icons are rendered once here and kept, so Show merely swaps pixmaps. The icon label has no
// pixmap until the first Show.
MError::MError(QWidget* parent)
    : QFrame(parent), error_(Shell::RenderSvg(QStringLiteral(":/img/error.svg"), 80)),
      warningIcon_(Shell::RenderSvg(QStringLiteral(":/img/errory.svg"), 80))
{
    auto* box = new OverlayBox(this);
    icon_ = new QLabel(box);
    icon_->setAlignment(Qt::AlignHCenter);
    box->Add(icon_);
    message_ = new QLabel(box);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("font-size: 14px"));
    message_->setAlignment(Qt::AlignCenter);
    // Messages carry texts from the engine and the server; never interpret them as markup.
    message_->setTextFormat(Qt::PlainText);
    box->Add(message_);

    foot_ = new QWidget(box);
    foot_->setObjectName(QStringLiteral("Foot"));
    auto* footLayout = new QHBoxLayout(foot_);
    footLayout->setContentsMargins(5, 0, 5, 0);
    auto* buttons = new QWidget(foot_);
    buttons->setObjectName(QStringLiteral("Btns"));
    buttons->setCursor(Qt::PointingHandCursor);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(1);
    footLayout->addWidget(buttons);
    box->Add(foot_);

    redownload_ = new QPushButton(tr("Redownload"), buttons);
    retry_ = new QPushButton(tr("Retry"), buttons);
    exam_ = new QPushButton(tr("Go to Exam"), buttons);
    support_ = new QPushButton(tr("Support"), buttons);
    help_ = new QPushButton(buttons);
    for (QPushButton* button : {redownload_, retry_, exam_, support_, help_})
        buttonsLayout->addWidget(button);

    connect(redownload_, &QPushButton::clicked, this, &MError::Redownload);
    connect(retry_, &QPushButton::clicked, this, &MError::Retry);
    connect(exam_, &QPushButton::clicked, this, &MError::GoToExam);
    connect(support_, &QPushButton::clicked, this, &MError::Support);
    // The anchor is read at the click, so this single connection serves whichever message Help set
    // last.
    connect(help_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(Shell::HelpUrl(anchor_))); });
    hide();
}

// Takes a single bit; a combination such as RetryButton | RedownloadButton matches no case and
// gives null.
QPushButton* MError::ButtonOf(Button button) const
{
    switch (button) {
    case HelpButton:
        return help_;
    case SupportButton:
        return support_;
    case RetryButton:
        return retry_;
    case RedownloadButton:
        return redownload_;
    case ExamButton:
        return exam_;
    }
    return nullptr;
}

void MError::Show(int kind, int code, const QString& text)
{
    warning_ = kind == 1;
    icon_->setPixmap(warning_ ? warningIcon_ : error_);
    if (kind == 0) {
        hide();
        return;
    }
    const QString number = QString::number(code);
    switch (kind) {
    case 1:
        Help(tr("App UpNew."), UpdateAnchor, 0, tr("App DL"));
        break;
    case 3:
        // The reason in words when the caller has one; the help page stays keyed by the number.
        Help(text.isEmpty() ? tr("App Net %1.").arg(code) : tr("App Net Reason %1.").arg(text),
             QStringLiteral("errors#net%1").arg(code), 0, tr("Net Help"));
        break;
    case 4:
        Help(tr("App Aduio %1.").arg(code), QStringLiteral("settings#aud-err"), 0, tr("Err Help"));
        break;
    case 5:
        Message(tr("App Exam."), ExamButton);
        break;
    case 6:
        // The course's row could not be read when it was opened.
        Message(tr("Course Unread."), 0);
        break;
    case 11:
        Help(tr("File Open %1.").arg(code), QStringLiteral("errors#fopen"), RetryButton, tr("Err Help"));
        break;
    case 12:
        Help(tr("File Read %1.").arg(code), QStringLiteral("errors#fread"), RetryButton, tr("Err Help"));
        break;
    case 13:
        Help(tr("File Write %1.").arg(code), QStringLiteral("errors#fwrite"), RetryButton, tr("Err Help"));
        break;
    case 14:
        // One arg call, so that a "%" inside the volume text is never filled in.
        Help(tr("File Space %1 < %2.").arg(text, number), QStringLiteral("errors#fspace"), RetryButton,
             tr("Err Help"));
        break;
    case 15:
        Help(tr("File Parse."), QStringLiteral("errors#fparse"), RetryButton | RedownloadButton,
             tr("Err Help"));
        break;
    case 16:
        // A new download mends it; retrying the same bytes would not.
        Message(tr("File Damaged."), RedownloadButton);
        break;
    case 17:
        // The downloader's words: the lesson is not all here and the network did not answer.
        Message(text, RetryButton);
        break;
    case 403:
        // The course server withdrew the learner's access (an ended term or subscription).
        Message(tr("Course Ended."), SupportButton);
        break;
    case 404:
        Message(tr("Course Gone."), 0);
        break;
    case 550:
        Help(tr("App UpReq."), UpdateAnchor, 0, tr("App DL"));
        break;
    case 580:
        Message(tr("DL Unknown."), 0);
        break;
    case 581:
        Help(tr("DL UpReq."), UpdateAnchor, 0, tr("App DL"));
        break;
    case 582:
        Message(tr("DL Incomplete."), 0);
        break;
    case 583:
        Message(tr("DL Expired."), SupportButton);
        break;
    case 584:
        Message(tr("DL Limited."), SupportButton);
        break;
    default:
        if ((kind == 602 || kind == 603) && code == Code::InvalidData) {
            // The cache file opened but holds no media the library can read.
            Show(16, 0, QString());
        } else if (kind >= 600) {
            // The code is a negative library error; shown without its sign after the kind.
            const QString play = QStringLiteral("%1-%2").arg(kind).arg(-qint64(code));
            Message(tr("App Play %1.").arg(play), RetryButton | RedownloadButton);
        } else if (kind >= 500 && kind <= 599) {
            // Any other 5xx of the content network is the host's passing trouble: worth a retry.
            Message(tr("App Net %1.").arg(kind), RetryButton);
        } else if (!text.isEmpty()) {
            Message(text, 0);
        } else {
            Message(tr("Unknown Error %1-%2.").arg(QString::number(kind), number), 0);
        }
    }
}

// Sets the visibility of all five buttons, so nothing is left over from the previous message. The
// icon, the warning state and the anchor stay as they were, because Show sets the first two and
// Help the last.
void MError::Message(const QString& text, int flags)
{
    message_->setText(text);
    help_->hide();
    support_->setVisible(flags & SupportButton);
    retry_->setVisible(flags & RetryButton);
    redownload_->setVisible(flags & RedownloadButton);
    exam_->setVisible(flags & ExamButton);
    // HelpButton counts here although its button was just hidden: the bit keeps the row visible
    // for Help, which shows the button afterwards.
    foot_->setVisible(flags != 0);
    show();
    OverlayBox::Announce(this, text);
}

void MError::Help(const QString& text, const QString& anchor, int flags, const QString& caption)
{
    // Message hides the help button, so it has to run before the caption and the show below.
    Message(text, flags | HelpButton);
    help_->setText(caption);
    help_->show();
    anchor_ = anchor;
}
