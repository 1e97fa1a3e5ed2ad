/*
 * Implements the rows of a course list: a shared base and its media, text and exam kinds. The base
 * constructor reads what searching and opening need, then each kind's constructor reads its own
 * fields and calls Build last. Labels are made on demand, by BuildRow when the row is listed or
 * shown and by BuildDesc when it first becomes current, so both must tolerate being reached by
 * several paths. Input ends in Open, which hands the row to the window; media rows also offer a
 * menu worked out from the files on disk.
 */
#include "course/WContent.h"

#include "app/Config.h"
#include "app/Shell.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/Document.h"
#include "course/MText.h"
#include "course/RowPointer.h"
#include "course/WAction.h"
#include "course/WSegment.h"
#include "player/CacheFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The description is inserted as markup, so its own tags take effect, unlike a title, which is
// shown as plain text. The mark goes inside the div, directly before the text.
QString DescHtml(const QString& desc, const QString& mark)
{
    return QStringLiteral("<style>a {color: ") + QLatin1String(Theme::Link) +
           QStringLiteral("}</style><div style='line-height: 1.1;'>") + mark + desc +
           QStringLiteral("</div>");
}

} // namespace

WContent::WContent(int kind_, int, const QJsonObject& element, WSegment* segment_, WExam* preq_,
                   QWidget* parent)
    : WSearch(parent), kind(kind_), preq(preq_), segment(segment_)
{
    // Lower-cased once here, so that a search over many rows only compares.
    searchName = Doc::Str(element, QStringLiteral("name")).toLower();
    searchDesc = Doc::Str(element, QStringLiteral("desc")).toLower();
    id = Doc::Id(element);
    duration = Doc::Seconds(element);
}

// Hours appear only when there are some, and minutes are padded only after hours: 3725 gives 1, 62
// % 60 = 2 and 5, shown as 1:02:05, while 125 gives 2:05 and 59 gives 0:59.
QString WContent::FormatTime(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    const QString secs = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
    return QString::number(minutes) + QLatin1Char(':') + secs;
}

// Judges the rendered text rather than the markup, so "<p> </p>" counts as empty and gets no
// description label.
bool WContent::HasText(const QString& html)
{
    if (html.isEmpty())
        return false;
    static const QRegularExpression space(QStringLiteral("\\s"));
    return !QTextDocumentFragment::fromHtml(html).toPlainText().remove(space).isEmpty();
}

// A tool tip guesses whether its text is markup. A title that would pass for markup is escaped and
// wrapped, so its tags show as typed and the pre style keeps it from being wrapped; other titles
// go through unchanged.
QString WContent::PlainTip(const QString& title)
{
    if (!Qt::mightBeRichText(title))
        return title;
    return QStringLiteral("<p style='white-space: pre'>") + title.toHtmlEscaped() + QStringLiteral("</p>");
}

// Called at the end of the derived constructors, because the spoken text uses duration, which a
// media row replaces after the base constructor has run.
void WContent::Build(int number, const QJsonObject& element)
{
    number_ = number;
    name_ = Doc::Str(element, QStringLiteral("name"));
    type_ = Doc::Str(element, QStringLiteral("type"));

    // What a screen reader says of the row: number and title, then kind and length.
    QString about = type_ == QLatin1String("aud")   ? QCoreApplication::translate("WContent", "Audio")
                    : type_ == QLatin1String("txt") ? QCoreApplication::translate("WContent", "Text")
                    : type_ == QLatin1String("exm") ? QCoreApplication::translate("WContent", "Exam")
                                                    : QCoreApplication::translate("WContent", "Video");
    // A duration of 0 means no known length: nothing is spoken here, and BuildRow makes no time
    // label.
    if (duration != 0)
        about += QStringLiteral(", ") + FormatTime(duration);
    KeyRow(this, QString::number(number) + QStringLiteral(". ") + name_, about);

    // The description shows only on the current row; its rich-text label is built the first
    // time the row becomes current, which keeps listing a large course quick.
    desc_ = Doc::Str(element, QStringLiteral("desc"));
    // Rows of a collapsed segment get their labels when the segment opens, loose rows when
    // their pane lists them.
}

void WContent::BuildRow()
{
    // The name label doubles as the sign that the row is built. Listing, the Show event and
    // BuildDesc may all come here, and a second pass would add a second set of labels.
    if (nameLabel)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(0);

    auto* titleRow = new QWidget(this);
    titleRow->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    nameLabel = new QLabel(titleRow);
    nameLabel->setObjectName(QStringLiteral("name"));
    // A title is text ("<div> and <span>" is a lesson about tags); as markup it was drawn as
    // markup, and the label took the clicks meant for the row.
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(Shell::DirectionMark() +
                       Shell::TitleMetrics().elidedText(
                           QString::number(number_) + QStringLiteral(". ") + name_, Qt::ElideRight, 2300));
    // The label's text may be cut at 2300 pixels; the tip carries the whole name.
    nameLabel->setToolTip(PlainTip(name_));
    row->addWidget(nameLabel);
    row->addStretch();
    if (duration != 0) {
        timeLabel = new QLabel(FormatTime(duration), titleRow);
        timeLabel->setObjectName(QStringLiteral("time"));
        timeLabel->setContentsMargins(4, 3, 4, 0);
        row->addWidget(timeLabel);
    }
    auto* icon = new QLabel(titleRow);
    icon->setPixmap(Shell::Icon(type_));
    row->addWidget(icon);
    layout->addWidget(titleRow);
}

void WContent::BuildDesc()
{
    // Set before the text is tested, so a row with an empty description is not examined again each
    // time it becomes current.
    descBuilt_ = true;
    // The description goes into the layout that BuildRow creates, below the title, so that layout
    // must exist first.
    BuildRow();
    if (!HasText(desc_))
        return;
    descLabel = new QLabel(DescHtml(desc_, Shell::DirectionMark()), this);
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setWordWrap(true);
    // Only web and mail links leave, as in the text view.
    descLabel->setOpenExternalLinks(false);
    connect(descLabel, &QLabel::linkActivated, this,
            [](const QString& link) { MText::OpenLink(QUrl(link)); });
    descLabel->setContentsMargins(0, 5, 0, 0);
    // Starts hidden; SetCurrent decides when it shows.
    descLabel->hide();
    layout()->addWidget(descLabel);
    // The label holds the text from here on, and descBuilt_ prevents a rebuild from the emptied
    // string.
    desc_.clear();
}

// The text must already be lower-cased, since the comparison is case-sensitive against lower-cased
// fields: "Loop" would never match, "loop" finds "For Loops". Empty text shows the row again.
bool WContent::Search(const QString& text)
{
    const bool match = text.isEmpty() || searchName.contains(text) || searchDesc.contains(text);
    setVisible(match);
    return match;
}

void WContent::SetCurrent(bool on)
{
    // The sheet addresses the labels by object name, so a description label built just below is
    // coloured too. The empty sheet returns the row to its inherited look.
    setStyleSheet(on ? QStringLiteral("WContent {background: ") + QLatin1String(Theme::Current) +
                           QStringLiteral("} #name {font-weight: bold} #desc, #time, #name {color: ") +
                           QLatin1String(Theme::CurrentText) + QLatin1Char('}')
                     : QString());
    if (on && !descBuilt_)
        BuildDesc();
    // Still null for a row whose description has no text.
    if (descLabel)
        descLabel->setVisible(on);
    if (segment)
        segment->SetHoldsCurrent(on);
}

void WContent::Open()
{
    if (Win* win = Win::Of(this))
        win->OpenItem(this);
}

bool WContent::event(QEvent* e)
{
    // Shown some other way than through its segment: its labels come with the next layout.
    if (e->type() == QEvent::Show)
        BuildRow();
    // A disabled row still gets its labels above, but does not answer the keys.
    if (isEnabled()) {
        const auto open = [this] { Open(); };
        // Only media rows have a menu; on other kinds the menu keys are taken without effect.
        const auto menu = [this](const QPoint& at) {
            if (auto* media = qobject_cast<WMedia*>(this))
                media->Menu(at);
        };
        if (RowKeys(this, e, open, menu))
            return true;
    }
    return WSearch::event(e);
}

WMedia::WMedia(int number, const QJsonObject& element, WSegment* segment, WExam* preq, const QDir& folder_,
               SCourse* course_, QWidget* parent)
    : WContent(KindMedia, number, element, segment, preq, parent), MediaItem(MediaItem::FromJson(element)),
      folder(folder_), course(course_)
{
    // Both bases have a duration, hence the qualified names. The base's copy is what Build and
    // BuildRow show, so it must be set before Build.
    WContent::duration = MediaItem::duration;
    // Without this Qt sends the row no gesture events, and a press-and-hold would not reach
    // RowPointer.
    grabGesture(Qt::TapAndHoldGesture);
    Build(number, element);
}

WMedia::MenuPlan WMedia::Plan() const
{
    MenuPlan plan;
    plan.low = UseLow();
    // Only a well-formed id may become a file name; anything else gets no cache file at all.
    if (WContent::id.size() != 12)
        return plan;
    plan.file = folder.filePath(CacheFile::FileName(WContent::id, plan.low));
    const QFileInfo info(plan.file);
    const qint64 onDisk = info.exists() ? info.size() : 0;
    // Compares the file with the payload size of the chosen variant. With a size of 1000, a file
    // of 400 bytes can be both added and removed, one of 1000 only removed, and a missing one only
    // added.
    plan.add = onDisk < MediaItem::size[plan.low ? 1 : 0];
    plan.remove = info.exists();
    return plan;
}

void WMedia::Menu(const QPoint& globalPos)
{
    const MenuPlan plan = Plan();
    // Avoids popping up an empty menu.
    if (!plan.add && !plan.remove)
        return;
    QMenu menu(this);
    // The choices run later, the dialog's even after this method has returned. The guarded pointer
    // turns null if the row is deleted meanwhile, so each callback tests it before use.
    QPointer<WMedia> self(this);
    if (plan.add) {
        auto* add = new WAction(QCoreApplication::translate("WMedia", "Add to Download List"), &menu);
        // The variant is captured by value, so the download is for the one the plan examined, even
        // if the preference changes while the menu is open.
        connect(add, &QAction::triggered, this, [self, low = plan.low] {
            if (self)
                if (Win* win = Win::Of(self))
                    win->AddDownload(self, low);
        });
        menu.addAction(add);
    }
    if (plan.remove) {
        auto* remove = new WAction(QCoreApplication::translate("WMedia", "Delete File"), &menu);
        connect(remove, &QAction::triggered, this, [self] {
            if (!self)
                return;
            // Belongs to the window rather than the row, so it can outlast the row.
            auto* dialog = new WDialog(self->window());
            dialog->AddButton(QCoreApplication::translate("WMedia", "Cancel"));
            dialog->AddButton(QCoreApplication::translate("WMedia", "Delete File"), [self] {
                // The row may have gone with a reloaded course while the dialog was open.
                if (self)
                    if (Win* win = Win::Of(self))
                        win->DeleteCache(self);
            });
            // Both variants go; the question counts the ones that are there.
            int files = 0;
            for (bool low : {false, true})
                files +=
                    QFileInfo::exists(self->folder.filePath(CacheFile::FileName(self->WContent::id, low)));
            // The count selects the plural form of the translation; %1 takes the item's name.
            dialog->SetText(
                QCoreApplication::translate("WMedia", "Delete %1 File?", nullptr, files).arg(self->name),
                true);
        });
        menu.addAction(remove);
    }
    menu.exec(globalPos);
}

bool WMedia::event(QEvent* e)
{
    if (!isEnabled())
        return WContent::event(e);
    const auto open = [this] { Open(); };
    const auto menu = [this](const QPoint& at) { Menu(at); };
    // The pointer and gestures are tried first; what is left goes to the base, which handles the
    // keys.
    if (RowPointer(e, open, menu))
        return true;
    return WContent::event(e);
}

WText::WText(int number, const QJsonObject& element, WSegment* segment, WExam* preq, const QDir& folder,
             QWidget* parent)
    : WContent(KindText, number, element, segment, preq, parent)
{
    // Set before the body is read, since ReplaceImg needs the folder to rewrite the pictures.
    dataFolder = QDir(folder.filePath(QStringLiteral("data")));
    body = Doc::ReplaceImg(Doc::Str(element, QStringLiteral("text"), Doc::MaxBody), dataFolder);
    Build(number, element);
}

void WText::mouseReleaseEvent(QMouseEvent* e)
{
    // No test for a disabled row is needed here, as QWidget does not pass mouse events on to a
    // disabled widget's handlers.
    if (e->button() == Qt::LeftButton)
        Open();
}

WExam::WExam(int number, const QJsonObject& element, WSegment* segment, WExam* preq, bool passed_,
             QWidget* parent)
    : WContent(KindExam, number, element, segment, preq, parent), passed(passed_)
{
    const QJsonObject exam = Doc::Obj(element, QStringLiteral("exam"));
    // This is the exam's own flag, distinct from preq, which points to the exam guarding this row.
    prerequisite = Doc::Int(exam, QStringLiteral("preq")) != 0;
    online = Doc::Int(exam, QStringLiteral("online")) != 0;
    mark = Doc::Int(exam, QStringLiteral("mark"));
    // Negative times read as none.
    minutes = std::max(0, Doc::Int(exam, QStringLiteral("time")));
    wait = std::max(0, Doc::Int(exam, QStringLiteral("wait")));
    questions = Doc::Arr(element, QStringLiteral("items"));
    count = questions.size();
    // The length shown on the row comes from duration, not from minutes.
    Build(number, element);
}

void WExam::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Open();
}
