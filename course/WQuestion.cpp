/*
 * Turns one question object into widgets and reports which option is chosen. The positions are
 * shuffled once, while the members are initialised, and the constructor places the options by
 * them. Each radio button is registered under its index in "opts", not its place on screen, so
 * Answer does not depend on the shuffle. Clear drops the choice but keeps the positions.
 */
#include "course/WQuestion.h"

#include "course/Document.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {
// The right-to-left mark is a strong character put before the text, so a text that opens with a
// digit or a Latin word is still laid out from right to left.
const QChar Rlm(0x200F);

QLabel* RichLabel(const QString& html, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<div>") + Rlm + html + QStringLiteral("</div>"), parent);
    // Course texts may carry markup; links in them stay inert.
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    // Screen readers get the plain text, without the tags and the direction mark.
    label->setAccessibleName(QTextDocumentFragment::fromHtml(html).toPlainText().trimmed());
    return label;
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
    : QWidget(parent), group_(new QButtonGroup(this)), positions_(Shuffle(*QRandomGenerator::global()))
{
    setObjectName(QStringLiteral("question"));
    // The page's style sheet draws a rule above each question; a plain widget subclass draws
    // style sheet borders only with this.
    setAttribute(Qt::WA_StyledBackground);
    id_ = Doc::Id(question); // empty unless 24 hex digits
    group_->setExclusive(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);
    layout->addWidget(RichLabel(QString::number(number) + QStringLiteral(". ") +
                                    question.value(QStringLiteral("desc")).toString(),
                                this));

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

    // The grid has four places; further options have nowhere to go and are left out.
    const QJsonArray opts = question.value(QStringLiteral("opts")).toArray();
    const int shown = std::min<int>(opts.size(), MaxOptions);
    for (int k = 0; k < shown; ++k) {
        auto* row = new QWidget(answers);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto* radio = new QRadioButton(row);
        radio->setFixedWidth(20);
        // Every radio button has a different row as its parent, so only the group makes them
        // exclude one another. The id k is what Answer returns.
        group_->addButton(radio, k);
        rowLayout->addWidget(radio);
        QLabel* label = RichLabel(opts.at(k).toString(), row);
        // The radio button has no text of its own: it is read out as its option.
        radio->setAccessibleName(label->accessibleName());
        if (k == 0)
            label->setObjectName(QStringLiteral("answer"));
        rowLayout->addWidget(label);
        // Position 3 becomes row 1, column 1. With fewer than four options some places stay empty.
        const int p = positions_[size_t(k)];
        grid->addWidget(row, p / 2, p % 2);
    }
}

// The four starting values are written out: with a larger MaxOptions the missing ones would be
// zero and positions would repeat.
std::array<int, WQuestion::MaxOptions> WQuestion::Shuffle(QRandomGenerator& random)
{
    std::array<int, MaxOptions> p{0, 1, 2, 3};
    for (int i = MaxOptions - 1; i > 0; --i) {
        // Scales a 32-bit value to 0..i in 64-bit arithmetic: for i = 3 and 0x80000000, 4 * 2^31
        // >> 32 gives j = 2. j may equal i, which leaves the element in place.
        const int j = int((quint64(i) + 1) * random.generate() >> 32);
        std::swap(p[size_t(i)], p[size_t(j)]);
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
