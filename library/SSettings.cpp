/*
 * Builds the settings pane as one form, section by section, and writes each change straight back,
 * so there is no save step. A control takes its first value from Config before its signal is
 * connected, so filling the form stores nothing. The night hours are the exception: their signals
 * are connected first, because the handler also fills the second box and passes the window to the
 * download list. A change goes through Store, which updates the field in memory and the record
 * under its key together. Restart and database reset are held as members and run from dialog
 * buttons.
 */
#include "library/SSettings.h"

#include "app/Instance.h"

#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/Log.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/WDialog.h"
#include "course/BButton.h"
#include "library/SDownloads.h"
#include "player/WSlider.h"

#include <QAbstractSlider>
#include <QAudioDeviceInfo>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>

#include <algorithm>

namespace {

// Member pointers rather than plain ones: Config::Load replaces the object.
void Store(bool Config::*field, const QString& key, bool value)
{
    // A flag is written as 1 or 0, the same form that a check box over an int field gives.
    Config& config = Config::Get();
    config.Set(field, value);
    config.Write(key, value ? 1 : 0);
}

// The type of the member pointer picks the overload, so an int field lands here even when a check
// box drives it.
void Store(int Config::*field, const QString& key, int value)
{
    Config& config = Config::Get();
    config.Set(field, value);
    config.Write(key, value);
}

void Store(QString Config::*field, const QString& key, const QString& value)
{
    Config& config = Config::Get();
    config.Set(field, value);
    // The field keeps the QString; the record gets its UTF-8 bytes.
    config.Write(key, value.toUtf8());
}

// Selects the item with this text; a text that matches nothing leaves the combo box as it is.
void Select(QComboBox* box, const QString& text)
{
    // findText matches the whole text and its case by default, and gives -1 for no match. The
    // config then keeps its value although the box shows another item, until the learner picks
    // one.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

// The download list must be fully built before this runs: InitNight calls its SetWindow during
// construction.
SSettings::SSettings(SDownloads* downloads, QWidget* parent)
    : WPane(parent), downloads_(downloads), restart_(Instance::Restart), reset_(Database::Reset)
{
    title_->setText(tr("Settings"));
    auto* help = new BButton(QStringLiteral("help"), tr("Settings Help"), 18, 30, 30, 0, titleRow_);
    connect(help, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(Shell::HelpUrl(QStringLiteral("setting")))); });
    titleLayout_->addWidget(help);

    form_ = new QFormLayout(content_);
    form_->setContentsMargins(15, 15, 15, 15);
    form_->setHorizontalSpacing(15);
    form_->setVerticalSpacing(10);

    // Each call appends its rows to the form, so the order here is the order on screen.
    InitGeneral();
    InitNight();
    InitNetwork();
    InitVideo();
    InitAudio();
    InitActions();
    form_->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // A control takes the wheel only once the learner picked it (a click or Tab, never the wheel
    // itself): a notch passing over "Language" on the way down the pane changed the language.
    for (QWidget* control : content_->findChildren<QWidget*>()) {
        // Runs after all sections are built, as findChildren sees only controls that exist by now.
        // A control added later would need the same policy and filter.
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSlider*>(control)) {
            control->setFocusPolicy(Qt::StrongFocus);
            control->installEventFilter(this);
        }
    }
}

// Holds the wheel back from a control without focus; one that has focus gets it as usual. The
// check for a widget comes before the cast, which would be invalid for another kind of object.
bool SSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        // Ignored, it goes on to the scroll area around it.
        event->ignore();
        // True keeps the event from the control itself; without it the value would still change.
        return true;
    }
    return WPane::eventFilter(watched, event);
}

void SSettings::Section(const QString& title)
{
    auto* label = new QLabel(title, content_);
    label->setObjectName(QStringLiteral("sect"));
    // The first heading sits at the top edge; later ones get 15 pixels above them to set the
    // sections apart.
    label->setContentsMargins(0, firstSection_ ? 0 : 15, 0, 5);
    firstSection_ = false;
    form_->addRow(label);
}

QComboBox* SSettings::Combo(const QStringList& items)
{
    auto* box = new QComboBox(content_);
    box->addItems(items);
    // Set explicitly, so the box does not take over a right-to-left direction from its parent.
    box->setLayoutDirection(Qt::LeftToRight);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QCheckBox* SSettings::Check(const QString& text, bool Config::*field, const QString& key)
{
    auto* box = new QCheckBox(text, content_);
    box->setChecked(Config::Get().*field);
    // clicked, unlike toggled, is not emitted by setChecked, so only a click stores. Field and key
    // are captured by value because the lambda outlives this call.
    connect(box, &QCheckBox::clicked, this, [field, key](bool on) { Store(field, key, on); });
    form_->addRow(box);
    return box;
}

QCheckBox* SSettings::Check(const QString& text, int Config::*field, const QString& key)
{
    auto* box = new QCheckBox(text, content_);
    // Any value but 0 shows as checked. A stored 2 stays 2 until the first click, which replaces
    // it with 0.
    box->setChecked(Config::Get().*field != 0);
    connect(box, &QCheckBox::clicked, this, [field, key](bool on) { Store(field, key, on ? 1 : 0); });
    form_->addRow(box);
    return box;
}

void SSettings::InitGeneral()
{
    Config& config = Config::Get();
    Section(tr("General Settings"));
    // The same languages the first start offered, so that the one chosen there is among them.
    language_ = Combo(Startup::Offered());
    Select(language_, config.plang);
    connect(language_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Stored before the question is asked, so Later keeps the choice as well.
        Store(&Config::plang, QStringLiteral("plang"), text);
        auto* dialog = new WDialog(this);
        dialog->AddButton(tr("Later"));
        dialog->AddButton(tr("Restart"), [this] { restart_(); });
        dialog->SetText(tr("Language Change Restart."), true);
    });
    form_->addRow(tr("Language"), language_);
    continue_ = Check(tr("Continue Playback"), &Config::pcont, QStringLiteral("pcont"));
    focusPause_ = Check(tr("Pause on Focus Lost"), &Config::ppause, QStringLiteral("ppause"));
}

void SSettings::InitNight()
{
    Section(tr("Night Download"));
    // Not translated, because FromChanged compares the item's text with this very word.
    QStringList hours{QStringLiteral("Off")};
    for (int hour = 0; hour < 24; ++hour)
        hours << QString::number(hour);
    fromBox_ = Combo(hours);
    // One placeholder item; FromChanged sees that the count is not 24 and puts the hours in its
    // place.
    tillBox_ = Combo({QStringLiteral("Off")});
    tillBox_->setEnabled(false);
    connect(fromBox_, &QComboBox::currentTextChanged, this, &SSettings::FromChanged);
    connect(tillBox_, &QComboBox::currentTextChanged, this, &SSettings::TillChanged);
    form_->addRow(tr("From"), fromBox_);
    form_->addRow(tr("Till"), tillBox_);

    const int from = Config::Get().dlfrom;
    // The box already stands on Off, so selecting it would signal nothing and FromChanged would
    // not run; the closed window is handed over directly.
    if (from == -1) {
        from_ = -1;
        downloads_->SetWindow(-1, 0);
    } else {
        // Runs FromChanged, which hands the window over.
        fromBox_->setCurrentText(QString::number(from));
    }

    auto* warn = new QLabel(QStringLiteral("<div>") + tr("Dl Warn.") + QStringLiteral("</div>"), content_);
    warn->setWordWrap(true);
    form_->addRow(warn);
}

void SSettings::FromChanged(const QString& text)
{
    Config& config = Config::Get();
    const bool on = text != QLatin1String("Off");
    const int from = on ? text.toInt() : -1;
    Store(&Config::dlfrom, QStringLiteral("dlfrom"), from);
    tillBox_->setEnabled(on);
    // The stored end and the items of the second box are left alone, so switching on again brings
    // back the same end.
    if (!on) {
        from_ = -1;
        downloads_->SetWindow(-1, 0);
        return;
    }
    // Clearing and refilling the box changes its current text. Unblocked, TillChanged would store
    // those passing values over the learner's end and pass them on with the old start.
    const QSignalBlocker blocker(tillBox_);
    // Every hour: an end at or before the start wraps past midnight (From 22 Till 6 is the
    // night). A stored end that is no hour at all becomes the hour after the start.
    const int till = config.dltill >= 1 && config.dltill <= 24 ? config.dltill : std::min(from + 1, 24);
    if (tillBox_->count() != 24) {
        tillBox_->clear();
        for (int hour = 1; hour <= 24; ++hour)
            tillBox_->addItem(QString::number(hour));
    }
    // Written only when the stored end was replaced: From 23 with a stored 0 gives min(24, 24) =
    // 24, which is stored, while a stored 6 is kept without a write.
    if (till != config.dltill)
        Store(&Config::dltill, QStringLiteral("dltill"), till);
    tillBox_->setCurrentText(QString::number(till));
    // TillChanged reads this start later, so it must follow each change of the first box.
    from_ = from;
    downloads_->SetWindow(from, till);
}

// Runs only for a pick in the second box, as FromChanged blocks its own changes. The box is
// enabled only while a start hour is set, so from_ is an hour here.
void SSettings::TillChanged(const QString& text)
{
    const int till = text.toInt();
    Store(&Config::dltill, QStringLiteral("dltill"), till);
    // Takes effect at once: at 23:30 with From 22, moving Till from 24 to 6 keeps the window open
    // and moves its end from half an hour away to six and a half.
    downloads_->SetWindow(from_, till);
}

void SSettings::InitNetwork()
{
    Config& config = Config::Get();
    Section(tr("Network Settings"));
    const QString buffer = tr("Buffer") + QLatin1Char(' ');
    bufferLabel_ = new QLabel(buffer + QString::number(config.pcache) + QStringLiteral("MB"), content_);
    // As wide as its widest value in its own font (70 pixels cut "Buffer 47M" short), and no
    // wider change as the value moves, so the slider beside it keeps its place.
    bufferLabel_->ensurePolished();
    const QMargins margins = bufferLabel_->contentsMargins();
    // 99 is the slider's maximum, so this is the longest text the label gets.
    const int widest = bufferLabel_->fontMetrics().horizontalAdvance(buffer + QStringLiteral("99MB"));
    bufferLabel_->setFixedWidth(std::max(70, widest + margins.left() + margins.right() + 2));
    buffer_ = new WSlider(1, 99, config.pcache, content_);
    buffer_->setOrientation(Qt::Horizontal);
    // What the label shows is what is used and stored: a drag is stored once when the handle is
    // let go, a key or wheel step at once.
    const auto store = [this] { Store(&Config::pcache, QStringLiteral("pcache"), buffer_->value()); };
    connect(buffer_, &QSlider::valueChanged, this, [this, buffer, store](int value) {
        bufferLabel_->setText(buffer + QString::number(value) + QStringLiteral("MB"));
        if (!buffer_->isSliderDown())
            store();
    });
    // Letting go does not change the value, so valueChanged stays silent then; without this a drag
    // would be shown but not stored.
    connect(buffer_, &QSlider::sliderReleased, this, store);
    form_->addRow(bufferLabel_, buffer_);
    low_ = Check(tr("Download Low Complexity File"), &Config::vlow, QStringLiteral("vlow"));
}

void SSettings::InitVideo()
{
    Config& config = Config::Get();
    Section(tr("Video Settings"));
    gpu_ = Check(tr("Render Video Using GPU"), &Config::vgpu, QStringLiteral("vgpu"));

    auto* group = new QGroupBox(content_);
    group->setFlat(true);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(25);
    quality_ = new QButtonGroup(group);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int number = 1; number <= 3; ++number) {
        auto* radio = new QRadioButton(names[number - 1], group);
        // The button ids 1 to 3 are the stored numbers, so 2 checks Medium; another number leaves
        // all three unchecked.
        radio->setChecked(number == config.vquality);
        quality_->addButton(radio, number);
        layout->addWidget(radio);
    }
    layout->addStretch();
    // A click on the button already checked stores its number again.
    connect(quality_, &QButtonGroup::idClicked, this,
            [](int number) { Store(&Config::vquality, QStringLiteral("vquality"), number); });
    form_->addRow(tr("Quality"), group);
}

void SSettings::InitAudio()
{
    Config& config = Config::Get();
    Section(tr("Audio Settings"));

    // Not translated: the item's text is what gets stored, and a stored text must still be found
    // after a change of language.
    QStringList devices{QStringLiteral("Default Output Device")};
    // Only the platform's default back end: other plug-ins list the same outputs again.
    const QString realm = QAudioDeviceInfo::defaultOutputDevice().realm();
    const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo& device : outputs) {
        if (device.realm() == realm)
            devices << device.deviceName();
    }
    device_ = Combo(devices);
    // Sizes the box by the minimum length set next, not by its longest item, so a long device name
    // does not widen the pane.
    device_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device_->setMinimumContentsLength(10);
    // A stored device that is not connected now is not in the list: the box shows the default
    // entry, but the stored name stays and is selected again once the device is listed.
    Select(device_, config.adevice);
    form_->addRow(tr("Device"), device_);

    sample_ = Combo({QStringLiteral("Auto"), QStringLiteral("Float"), QStringLiteral("Int16"),
                     QStringLiteral("Int32"), QStringLiteral("UInt8")});
    Select(sample_, config.asample);
    form_->addRow(tr("Sample Type"), sample_);

    rate_ = Combo({QStringLiteral("Auto"), QStringLiteral("48000"), QStringLiteral("44100"),
                   QStringLiteral("32000"), QStringLiteral("24000"), QStringLiteral("22050"),
                   QStringLiteral("16000"), QStringLiteral("12000"), QStringLiteral("11025"),
                   QStringLiteral("8000")});
    // 0 stands for Auto in the config, and the handler below maps it back. A stored rate outside
    // the list, say 96000, also shows as Auto but stays stored.
    Select(rate_, config.arate == 0 ? QStringLiteral("Auto") : QString::number(config.arate));
    form_->addRow(tr("Sample Rate"), rate_);

    connect(device_, &QComboBox::currentTextChanged, this,
            [](const QString& text) { Store(&Config::adevice, QStringLiteral("adevice"), text); });
    connect(sample_, &QComboBox::currentTextChanged, this,
            [](const QString& text) { Store(&Config::asample, QStringLiteral("asample"), text); });
    connect(rate_, &QComboBox::currentTextChanged, this, [](const QString& text) {
        Store(&Config::arate, QStringLiteral("arate"), text == QLatin1String("Auto") ? 0 : text.toInt());
    });

    mono_ = Check(tr("Mono Audio"), &Config::amono, QStringLiteral("amono"));
    amplify_ = Check(tr("Amplify Audio"), &Config::aamp, QStringLiteral("aamp"));
}

void SSettings::InitActions()
{
    // What a learner sends along with a report of a stall or a failed download.
    logButton_ = new QPushButton(tr("Log Folder"), content_);
    logButton_->setObjectName(QStringLiteral("logFolder"));
    // Opens the folder that holds the log, not the log itself.
    connect(logButton_, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Log::File()).absolutePath())); });
    form_->addRow(logButton_);
    resetButton_ = new QPushButton(tr("Reset Database"), content_);
    resetButton_->setObjectName(QStringLiteral("reset"));
    // The click only asks; the reset runs from the dialog's second button.
    connect(resetButton_, &QPushButton::clicked, this, [this] {
        auto* dialog = new WDialog(this);
        dialog->AddButton(tr("Cancel"));
        dialog->AddButton(QStringLiteral("Reset DB"), [this] { reset_(); });
        dialog->SetText(tr("Reset Database?") + DbKeptNote(), true);
    });
    form_->addRow(resetButton_);
}
