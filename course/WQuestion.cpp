#include "course/WQuestion.h"

#include "course/Document.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {
const QChar Rlm(0x200F);
const QChar Lrm(0x200E);

QLabel* RichLabel(const QString& html, QChar mark, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<div>") + mark + html + QStringLiteral("</div>"), parent);
    // Course texts may carry markup; links in them stay inert.
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    label->setAccessibleName(QTextDocumentFragment::fromHtml(html).toPlainText().trimmed());
    return label;
}
// The direction of the first letter that has one; right to left, as the page, without any.
bool RightToLeft(const QString& text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return true;
}
} // namespace

LImage::LImage(const QString& file, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("image"));
    // An explicit minimum overrides the one QLabel derives from its pixmap; without it a wide
    // picture would keep the question from getting narrower.
    setMinimumSize(1, 1);
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
    QImageReader reader(file);
    const QImage image = reader.read();
    if (!image.isNull()) {
        size_ = image.size();
        setPixmap(QPixmap::fromImage(image));
    }
}

// The height follows the width: an 800 x 600 picture in a label 400 wide gets 400 * 600 / 800 =
// 300. Setting the height causes another resize, but the width is unchanged, so the same height
// results and it settles.
void LImage::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (size_.width() != 0)
        setFixedHeight(int(qint64(width()) * size_.height() / size_.width()));
}

WQuestion::WQuestion(int number, const QJsonObject& question, const QDir& dataFolder, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("question"));
    // The page's style sheet draws a rule above each question; a plain widget subclass draws
    // style sheet borders only with this.
    setAttribute(Qt::WA_StyledBackground);
    id_ = Doc::Id(question); // empty unless 24 hex digits
    group_->setExclusive(true);

    // An English question in a Persian course reads left to right, its number and punctuation
    // on the proper side; the direction of its first strong letter decides, as in a browser.
    const QString desc = question.value(QStringLiteral("desc")).toString();
    const bool rightToLeft = RightToLeft(QTextDocumentFragment::fromHtml(desc).toPlainText());
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const QChar mark = rightToLeft ? Rlm : Lrm;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);
    layout->addWidget(RichLabel(QString::number(number) + QStringLiteral(". ") + desc, mark, this));

    const QJsonValue img = question.value(QStringLiteral("img"));
    if (!img.isUndefined())
        layout->addWidget(new LImage(Doc::PicturePath(dataFolder, img.toString()), this));

    auto* answers = new QWidget(this);
    answers->setObjectName(QStringLiteral("answers"));
    auto* grid = new QGridLayout(answers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(answers);

    // As many places as options, two to a row: every option is kept, and none leaves a hole.
    const QJsonArray opts = question.value(QStringLiteral("opts")).toArray();
    const int shown = int(std::min<qsizetype>(opts.size(), 255)); // the record keeps the choice in a byte
    positions_ = Shuffle(*QRandomGenerator::global(), shown);
    for (int k = 0; k < shown; ++k) {
        auto* row = new QWidget(answers);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto* radio = new QRadioButton(row);
        radio->setFixedWidth(20);
        group_->addButton(radio, k);
        rowLayout->addWidget(radio);
        QLabel* label = RichLabel(opts.at(k).toString(), mark, row);
        // The radio button has no text of its own: it is read out as its option.
        radio->setAccessibleName(label->accessibleName());
        label->setProperty("option", k);
        label->installEventFilter(this);
        if (k == 0)
            label->setObjectName(QStringLiteral("answer"));
        rowLayout->addWidget(label);
        const int p = positions_.at(k);
        grid->addWidget(row, p / 2, p % 2);
    }
}

bool WQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* label = static_cast<QLabel*>(watched);
        if (label->rect().contains(static_cast<QMouseEvent*>(event)->pos())) {
            if (QAbstractButton* radio = group_->button(label->property("option").toInt()))
                radio->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QVector<int> WQuestion::Shuffle(QRandomGenerator& random, int count)
{
    QVector<int> p(std::max(count, 0));
    for (int i = 0; i < p.size(); ++i)
        p[i] = i;
    for (int i = p.size() - 1; i > 0; --i) {
        const int j = int((quint64(i) + 1) * random.generate() >> 32);
        std::swap(p[i], p[j]);
    }
    return p;
}

void WQuestion::Clear()
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // buttons are cleared.
    group_->setExclusive(false);
    const auto buttons = group_->buttons();
    for (QAbstractButton* button : buttons)
        button->setChecked(false);
    group_->setExclusive(true);
}

int WQuestion::Answer() const
{
    return group_->checkedId();
}
