/*
 * Keeps the chosen caption stream, its button and its overlay in step. A new stream list or a
 * choice from the button or menu changes chosen_, and Refresh then updates the button and starts
 * or stops the timer. While it runs, Tick asks the source for the text at its current clock and
 * hands it to the overlay. Choices are stored by language, not by index, because the stream order
 * can differ between items.
 */
#include "player/Captions.h"

#include "app/Config.h"
#include "course/BButton.h"
#include "course/WAction.h"
#include "player/MCaption.h"

#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>

namespace {

constexpr int kTickMs = 100;

const QString kOff = QStringLiteral("off");

// Tags use the three-letter codes of ISO 639-2 (both its forms), which QLocale does not read.
QString TwoLetter(const QString& code)
{
    static const QHash<QString, QString> codes{
        {"eng", "en"}, {"per", "fa"}, {"fas", "fa"}, {"ara", "ar"}, {"kur", "ku"}, {"ckb", "ckb"},
        {"fre", "fr"}, {"fra", "fr"}, {"ger", "de"}, {"deu", "de"}, {"spa", "es"}, {"ita", "it"},
        {"rus", "ru"}, {"tur", "tr"}, {"chi", "zh"}, {"zho", "zh"}, {"jpn", "ja"}, {"kor", "ko"},
        {"por", "pt"}, {"hin", "hi"}, {"urd", "ur"}, {"heb", "he"}, {"dut", "nl"}, {"nld", "nl"},
        {"pus", "ps"}, {"aze", "az"}, {"tgk", "tg"}, {"uzb", "uz"}, {"ind", "id"}, {"may", "ms"},
        {"msa", "ms"}, {"pol", "pl"}, {"ukr", "uk"}, {"gre", "el"}, {"ell", "el"}, {"swe", "sv"}};
    return codes.value(code, code);
}

QString LanguageOf(const CaptionStream& stream)
{
    // Untagged streams count as "und", so the stored value is not empty for them and a later
    // item's untagged stream can match it.
    return stream.language.isEmpty() ? QStringLiteral("und") : stream.language.toLower();
}

} // namespace

Captions::Captions(MCaption* overlay, BButton* button, QObject* parent)
    : QObject(parent), overlay_(overlay), button_(button)
{
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &Captions::Tick);
    connect(button_, &QPushButton::clicked, this, &Captions::Toggle);
    button_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Menu(button_->mapToGlobal(at)); });
    button_->hide();
}

void Captions::SetSource(Subtitles* source)
{
    source_ = source;
    // Queued: the engine lists the streams from its own thread.
    connect(source, &Subtitles::Listed, this, &Captions::SetStreams, Qt::QueuedConnection);
}

void Captions::SetStreams(const QVector<CaptionStream>& streams)
{
    streams_ = streams;
    chosen_ = -1;
    const QString stored = Config::Get().ccap;
    if (!stored.isEmpty() && stored != kOff) {
        // The loop ends at the first match. Without one, captions stay off for this item but the
        // stored language is left alone, so a later item that has it shows captions again.
        for (int i = 0; i < streams_.size() && chosen_ < 0; ++i)
            if (LanguageOf(streams_[i]) == stored)
                chosen_ = i;
    }
    Refresh();
}

void Captions::SetActive(bool active)
{
    active_ = active;
    Refresh();
}

void Captions::Toggle()
{
    if (streams_.isEmpty())
        return;
    if (chosen_ >= 0) {
        Choose(-1);
        return;
    }
    // Back on: the language chosen before when this item has it, else its first stream.
    int choice = 0;
    // While "off" is stored, the language to return to is in last_. That is empty if captions have
    // not been switched off from a shown stream since this object was made; LanguageOf does not
    // return an empty string, so stream 0 is taken.
    const QString stored = Config::Get().ccap == kOff ? last_ : Config::Get().ccap;
    // Runs backwards so that the lowest matching index is left in choice, the same stream
    // SetStreams would pick.
    for (int i = streams_.size() - 1; i >= 0; --i)
        if (LanguageOf(streams_[i]) == stored)
            choice = i;
    Choose(choice);
}

void Captions::Choose(int choice)
{
    // An open menu runs its own event loop, in which a shorter stream list can arrive before its
    // action is triggered.
    if (choice >= streams_.size())
        return;
    // Must come before chosen_ is overwritten. Choosing off when already off keeps the earlier
    // language.
    if (choice < 0 && chosen_ >= 0)
        last_ = LanguageOf(streams_[chosen_]);
    chosen_ = choice;
    // Off is stored too: the next item starts without captions as well.
    Store(choice < 0 ? kOff : LanguageOf(streams_[choice]));
    Refresh();
}

void Captions::Store(const QString& value)
{
    Config& config = Config::Get();
    if (config.ccap == value)
        return;
    config.ccap = value;
    config.Write(QStringLiteral("ccap"), value.toUtf8());
}

QString Captions::Name(const CaptionStream& stream, int number)
{
    QString language;
    if (!stream.language.isEmpty() && stream.language != QLatin1String("und")) {
        const QLocale locale(TwoLetter(stream.language.toLower()));
        // QLocale falls back to the C locale for a code it does not know; the raw tag then serves
        // as the name.
        language = locale.language() == QLocale::C ? stream.language : locale.nativeLanguageName();
    }
    if (!stream.title.isEmpty() && !language.isEmpty() && stream.title != language)
        return stream.title + QStringLiteral(" (") + language + QLatin1Char(')');
    if (!stream.title.isEmpty())
        return stream.title;
    if (!language.isEmpty())
        return language;
    return tr("Track %1").arg(number);
}

void Captions::Menu(const QPoint& globalPos)
{
    if (streams_.isEmpty())
        return;
    QMenu menu(button_);
    const auto add = [&](const QString& text, int choice) {
        auto* action = new WAction(text, &menu);
        if (choice == chosen_)
            action->Label()->setStyleSheet(QStringLiteral("font-weight: bold"));
        connect(action, &QAction::triggered, this, [this, choice] { Choose(choice); });
        menu.addAction(action);
    };
    add(tr("Captions Off"), -1);
    for (int i = 0; i < streams_.size(); ++i)
        add(Name(streams_[i], i + 1), i);
    menu.exec(globalPos);
}

void Captions::Refresh()
{
    button_->setVisible(!streams_.isEmpty());
    button_->SetIcon(chosen_ >= 0 ? QStringLiteral("cc_on") : QStringLiteral("cc"));
    button_->setAccessibleDescription(chosen_ >= 0 ? Name(streams_[chosen_], chosen_ + 1)
                                                   : tr("Captions Off"));
    // The timer runs only while there is something to look up. The direct Tick shows a new choice
    // at once instead of up to 100 ms later, and the other branch clears the text, which would
    // otherwise stay on screen.
    if (active_ && chosen_ >= 0 && source_) {
        if (!timer_.isActive())
            timer_.start();
        Tick();
    } else {
        timer_.stop();
        overlay_->SetText(QString());
    }
}

void Captions::Tick()
{
    if (!source_ || chosen_ < 0 || chosen_ >= streams_.size())
        return;
    // chosen_ is a position in streams_, while the source is asked by the stream's own index; the
    // two need not be equal.
    overlay_->SetText(source_->TextAt(streams_[chosen_].index, source_->Clock()));
}
