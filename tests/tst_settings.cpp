// The settings pane on a real X display: the learner's clicks, keys and wheel turns go through
// the X server, and what each control shows is what is stored.
// ctest: platform=xcb
#include "app/Config.h"
#include "app/WDialog.h"
#include "course/BButton.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "player/WSlider.h"
#include "support/Dialogs.h"
#include "support/EnvVar.h"
#include "support/Screens.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAudioDeviceInfo>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

using Stored = QMap<QString, QByteArray>;

// The configs table as stored, without the version row.
Stored Configs()
{
    // Rows are collected in a map sorted by key, so two snapshots compare equal whatever order the
    // query returns them in.
    Stored rows;
    QSqlQuery query;
    query.exec(QStringLiteral("SELECT key, val FROM configs WHERE key <> 'ver'"));
    while (query.next())
        rows.insert(query.value(0).toString(), query.value(1).toByteArray());
    return rows;
}

// Reads the table afresh on each call, so it shows what the database holds now and not the copy
// that Config keeps. A key without a row gives an empty array.
QByteArray Value(const QString& key)
{
    return Configs().value(key);
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Both ends are included and nothing is padded: Hours(1, 24) gives the 24 texts "1" to "24".
QStringList Hours(int first, int last)
{
    QStringList hours;
    for (int hour = first; hour <= last; ++hour)
        hours << QString::number(hour);
    return hours;
}

// Clicks the dialog button with this text of the one dialog the pane shows.
bool Answer(QWidget* pane, const QString& text)
{
    // The search covers all descendants of the pane, so a dialog left over from an earlier step
    // makes this return false just as a missing one does.
    const QList<WDialog*> dialogs = pane->findChildren<WDialog*>();
    if (dialogs.size() != 1)
        return false;
    QPushButton* button = Dialogs::Button(dialogs.first(), text);
    if (!button)
        return false;
    button->click();
    // No event loop runs between the steps of a test, so deletions queued with deleteLater are
    // carried out here. Otherwise an answered dialog could still be found as a child of the pane
    // by the next search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace

// Each test, and each data row, gets its own temporary database from init() and then calls Build()
// with the rows it wants stored. Tests that send real input call Show() afterwards. Most checks
// compare three places that have to agree: the control, the configs table through Value(), and
// Config::Get() or the download list.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nightWindowAtStart_data();
    void nightWindowAtStart();
    void buildingWritesNothing();
    void fromOffKeepsTill();
    void fromKeepsTill();
    void nightOverMidnight();
    void tillStoresAndSetsWindow();
    void bufferStoredOnRelease();
    void wheelScrollsPane_data();
    void wheelScrollsPane();
    void bufferShownIsStored_data();
    void bufferShownIsStored();
    void bufferLabelFits_data();
    void bufferLabelFits();
    void qualityStoresNumber();
    void checkBoxes_data();
    void checkBoxes();
    void combosStoreExactly_data();
    void combosStoreExactly();
    void audioDevicesOfDefaultBackEnd();
    void storedChoicesShown();
    void languageChange();
    void databaseReset();

private:
    // Stores the rows, reloads Config and builds the panes.
    void Build(const Stored& rows = {});
    void Store(const Stored& rows);
    // Shows the pane on the display, with the keyboard focus.
    void Show();
    // Returns null for a name that is not in its table.
    QWidget* Control(const QString& name) const;

    // The settings pane is handed a plain pointer to the download list, so the list has to outlive
    // it, and both are destroyed while the storage still exists. The declaration order gives the
    // same sequence on destruction as cleanup() does by hand.
    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<SDownloads> downloads_;
    std::unique_ptr<SSettings> settings_;
    // Counts of the calls made to the restart and reset callbacks that Build() installs.
    int restarts_ = 0;
    int resets_ = 0;
};

void TestSettings::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    // One test object serves all the tests, so the counters have to start again from zero here.
    restarts_ = 0;
    resets_ = 0;
}

void TestSettings::cleanup()
{
    // Dependents go first: the pane, then the download list it points to, then the storage under
    // both.
    settings_.reset();
    downloads_.reset();
    storage_.reset();
}

void TestSettings::Store(const Stored& rows)
{
    // REPLACE lets a test store a key that already has a row. Only the given keys are touched,
    // other rows stay.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QSqlQuery query;
        query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
        query.addBindValue(it.key());
        query.addBindValue(it.value());
        QVERIFY(query.exec());
    }
}

void TestSettings::Build(const Stored& rows)
{
    // The order matters: the rows must be in the table before Config reads it, and Config must be
    // loaded before the panes are built from it.
    Store(rows);
    Config::Load();
    downloads_ = std::make_unique<SDownloads>();
    // A fixed noon keeps the window arithmetic out of the way.
    downloads_->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    // By the end of its construction the pane has already handed the night window to the download
    // list, so the list must exist and have its fixed clock by now.
    settings_ = std::make_unique<SSettings>(downloads_.get());
    // The callbacks only count, so a test can press Restart or Reset DB and go on running.
    settings_->SetRestart([this] { ++restarts_; });
    settings_->SetReset([this] { ++resets_; });
}

void TestSettings::nightWindowAtStart_data()
{
    // The columns from and till are what is stored before the pane is built, the others what is
    // expected after it. storedTill differs from till only in the rows where the pane replaces an
    // end that is no hour.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("till");
    QTest::addColumn<QString>("fromText");
    QTest::addColumn<QStringList>("tillItems");
    QTest::addColumn<QString>("tillText");
    QTest::addColumn<QByteArray>("storedTill");
    QTest::addColumn<int>("windowFrom");
    QTest::addColumn<int>("windowTill");

    // An end at or before the start wraps past midnight: the stored night is kept as it is.
    QTest::newRow("22/6") << QByteArray("22") << QByteArray("6") << "22" << Hours(1, 24) << "6"
                          << QByteArray("6") << 22 << 6;
    QTest::newRow("5/20") << QByteArray("5") << QByteArray("20") << "5" << Hours(1, 24) << "20"
                          << QByteArray("20") << 5 << 20;
    // 24 is an end of its own and is not folded to 0, so this window covers the whole day.
    QTest::newRow("0/24") << QByteArray("0") << QByteArray("24") << "0" << Hours(1, 24) << "24"
                          << QByteArray("24") << 0 << 24;
    QTest::newRow("23/23") << QByteArray("23") << QByteArray("23") << "23" << Hours(1, 24) << "23"
                           << QByteArray("23") << 23 << 23;
    // An end that is no hour becomes the hour after the start.
    QTest::newRow("7/0") << QByteArray("7") << QByteArray("0") << "7" << Hours(1, 24) << "8"
                         << QByteArray("8") << 7 << 8;
    // The start plus one gives 23 + 1 = 24, which is still an item of the list, so the corrected
    // end needs no wrapping.
    QTest::newRow("23/30") << QByteArray("23") << QByteArray("30") << "23" << Hours(1, 24) << "24"
                           << QByteArray("24") << 23 << 24;
    // With no window the list receives -1 and 0, while the stored end of 7 stays in the table for
    // the next time a start is picked.
    QTest::newRow("off") << QByteArray("-1") << QByteArray("7") << "Off" << QStringList{"Off"} << "Off"
                         << QByteArray("7") << -1 << 0;
    // An hour no item matches hands no window over.
    QTest::newRow("out of range") << QByteArray("30") << QByteArray("7") << "Off" << QStringList{"Off"}
                                  << "Off" << QByteArray("7") << -1 << 0;
}

void TestSettings::nightWindowAtStart()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, till);
    QFETCH(QString, fromText);
    QFETCH(QStringList, tillItems);
    QFETCH(QString, tillText);
    QFETCH(QByteArray, storedTill);
    QFETCH(int, windowFrom);
    QFETCH(int, windowTill);

    Build({{"dlfrom", from}, {"dltill", till}});
    QCOMPARE(settings_->From()->currentText(), fromText);
    // "Off" and 24 start hours.
    QCOMPARE(Items(settings_->From()).size(), 25);
    QCOMPARE(Items(settings_->Till()), tillItems);
    QCOMPARE(settings_->Till()->currentText(), tillText);
    // A window start of -1 means there is no window: the end cannot be chosen and the download
    // list shows its "off" label.
    QCOMPARE(settings_->Till()->isEnabled(), windowFrom != -1);
    QCOMPARE(Value("dltill"), storedTill);
    // The start is never corrected in the table. Even the stored 30, which is shown as "Off",
    // stays 30.
    QCOMPARE(Value("dlfrom"), from);
    QCOMPARE(downloads_->WindowFrom(), windowFrom);
    QCOMPARE(downloads_->WindowTill(), windowTill);
    QCOMPARE(downloads_->OffLabel()->isHidden(), windowFrom != -1);
    QCOMPARE(Config::Get().dltill, storedTill.toInt());
}

void TestSettings::buildingWritesNothing()
{
    // The night 3 to 9 is one the pane accepts as it is, so no correction of the end is due.
    // Comparing the whole table catches a control that stores its value while it is being filled,
    // whichever key it belongs to.
    const Stored rows{{"plang", "English"}, {"pcont", "0"},
                      {"ppause", "1"},      {"dlfrom", "3"},
                      {"dltill", "9"},      {"pcache", "17"},
                      {"vlow", "1"},        {"vgpu", "1"},
                      {"vquality", "3"},    {"asample", "Int16"},
                      {"arate", "22050"},   {"amono", "1"},
                      {"aamp", "1"},        {"adevice", "Default Output Device"}};
    Build(rows);
    QCOMPARE(Configs(), rows);

    // Nothing stored at all: only what the settings hold by default is shown, and nothing written.
    cleanup();
    // A second, empty database within the same test. The old panes have to be gone before Build()
    // makes new ones, because it replaces the download list before the pane that points to it.
    init();
    Build();
    QCOMPARE(Configs(), Stored());
}

void TestSettings::fromOffKeepsTill()
{
    Build({{"dlfrom", "22"}, {"dltill", "23"}});
    // On a box that cannot be edited, setCurrentText selects the matching item and emits the index
    // change, though not the activated signal that a user's pick also gives.
    settings_->From()->setCurrentText(QStringLiteral("Off"));
    QVERIFY(!settings_->Till()->isEnabled());
    QCOMPARE(Value("dlfrom"), QByteArray("-1"));
    // Switching off stores only the start. The end keeps its 23, although the box for it is now
    // disabled.
    QCOMPARE(Value("dltill"), QByteArray("23"));
    QCOMPARE(Config::Get().dlfrom, -1);
    QCOMPARE(downloads_->WindowFrom(), -1);
    QVERIFY(!downloads_->OffLabel()->isHidden());
    QVERIFY(downloads_->PauseButton()->isHidden());
}

void TestSettings::fromKeepsTill()
{
    // No start is stored, so the window is off by default and the stored end is not on show. It
    // has to come back once a start is picked.
    Build({{"dltill", "20"}});
    QVERIFY(!settings_->Till()->isEnabled());
    settings_->From()->setCurrentText(QStringLiteral("5"));
    QVERIFY(settings_->Till()->isEnabled());
    QCOMPARE(Items(settings_->Till()), Hours(1, 24));
    QCOMPARE(settings_->Till()->currentText(), QStringLiteral("20"));
    QCOMPARE(Value("dlfrom"), QByteArray("5"));
    QCOMPARE(Value("dltill"), QByteArray("20"));
    QCOMPARE(downloads_->WindowFrom(), 5);
    QCOMPARE(downloads_->WindowTill(), 20);
    // The fixed noon lies between 5 and 20, and the list reports it without a separate
    // CheckWindow() call.
    QVERIFY(downloads_->InWindow());

    // A start past the stored end keeps the end: the window now runs over midnight.
    settings_->From()->setCurrentText(QStringLiteral("21"));
    QCOMPARE(Items(settings_->Till()), Hours(1, 24));
    QCOMPARE(settings_->Till()->currentText(), QStringLiteral("20"));
    QCOMPARE(Value("dltill"), QByteArray("20"));
    QCOMPARE(downloads_->WindowFrom(), 21);
    QCOMPARE(downloads_->WindowTill(), 20);
}

// The learner picks the usual night with the mouse and the keyboard: From 22, Till 6. Both are
// stored as picked, and the download list is open from ten at night until six in the morning.
void TestSettings::nightOverMidnight()
{
    Build();
    // A failed check inside Show() returns only from Show(), so the test itself has to ask whether
    // it has already failed. The other tests that call Show() do the same.
    Show();
    if (QTest::currentTestFailed())
        return;
    // The click opens the popup and gives the box the focus, and Escape closes the popup again
    // without a choice. The hour typed then goes to the closed box, which looks up the item by its
    // text. Each step waits for its effect, since input sent through the X server arrives later.
    const auto pick = [this](QComboBox* box, const QString& hour) {
        settings_->ScrollArea()->ensureWidgetVisible(box);
        QVERIFY(XInput::Click(box));
        QTRY_VERIFY(box->view()->isVisible());
        XInput::Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!box->view()->isVisible() && box->hasFocus());
        XInput::Type(hour);
        QTRY_COMPARE(box->currentText(), hour);
    };
    pick(settings_->From(), QStringLiteral("22"));
    QVERIFY(settings_->Till()->isEnabled());
    QCOMPARE(Items(settings_->Till()), Hours(1, 24));
    pick(settings_->Till(), QStringLiteral("6"));
    QCOMPARE(Value("dlfrom"), QByteArray("22"));
    QCOMPARE(Value("dltill"), QByteArray("6"));
    QCOMPARE(downloads_->WindowFrom(), 22);
    QCOMPARE(downloads_->WindowTill(), 6);

    // The times lie one minute outside and inside the start, in the small hours after midnight,
    // one minute past the end, and at midday.
    for (const auto& [time, open] : {std::pair<QTime, bool>{QTime(21, 59), false},
                                     {QTime(22, 1), true},
                                     {QTime(3, 0), true},
                                     {QTime(6, 1), false},
                                     {QTime(12, 0), false}}) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly. The copy also outlives the loop pass, as the download list keeps the
        // clock.
        downloads_->SetClock([time = time] { return QDateTime(QDate(2026, 3, 10), time); });
        // Replacing the clock does not count as time passing, so the list is told to look at the
        // window again before it is asked.
        downloads_->CheckWindow();
        QVERIFY2(downloads_->InWindow() == open, qPrintable(time.toString()));
    }
}

void TestSettings::tillStoresAndSetsWindow()
{
    // At the fixed noon a window from 10 to 11 is already over. Moving the end to 24 must open it
    // at once.
    Build({{"dlfrom", "10"}, {"dltill", "11"}});
    QVERIFY(!downloads_->InWindow());
    settings_->Till()->setCurrentText(QStringLiteral("24"));
    QCOMPARE(Value("dltill"), QByteArray("24"));
    QCOMPARE(Config::Get().dltill, 24);
    QCOMPARE(downloads_->WindowFrom(), 10);
    QCOMPARE(downloads_->WindowTill(), 24);
    QVERIFY(downloads_->InWindow());
}

void TestSettings::bufferStoredOnRelease()
{
    Build({{"pcache", "4"}});
    WSlider* slider = settings_->Buffer();
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 99);
    QCOMPARE(slider->value(), 4);
    QCOMPARE(settings_->BufferLabel()->text(), QStringLiteral("Buffer 4MB"));

    // Holding the slider down stands for a drag: the label follows each value while the stored 4
    // stays untouched.
    slider->setSliderDown(true);
    for (int value : {9, 30, 57}) {
        slider->setValue(value);
        QCOMPARE(settings_->BufferLabel()->text(), QStringLiteral("Buffer %1MB").arg(value));
        QCOMPARE(Value("pcache"), QByteArray("4"));
    }
    // Letting go stores the last value of the drag, 57, and none of those passed on the way.
    slider->setSliderDown(false);
    QCOMPARE(Value("pcache"), QByteArray("57"));
    QCOMPARE(Config::Get().pcache, 57);

    // Any other change is stored at once.
    slider->setValue(80);
    QCOMPARE(settings_->BufferLabel()->text(), QStringLiteral("Buffer 80MB"));
    QCOMPARE(Value("pcache"), QByteArray("80"));
}

void TestSettings::Show()
{
    // A non-empty text is the reason why real input cannot be sent. The test then fails with that
    // reason.
    QString why = XInput::Unavailable();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Shorter than its content, so that it scrolls.
    settings_->resize(350, 300);
    settings_->show();
    settings_->activateWindow();
    // Keys sent through the X server go to the window that has the focus there, so nothing may be
    // typed before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(settings_.get()));
}

QWidget* TestSettings::Control(const QString& name) const
{
    // Data rows name their control by text because Qt Test runs the data functions before init(),
    // when there are no panes to take a pointer from.
    const QMap<QString, QWidget*> controls{
        {"language", settings_->Language()}, {"from", settings_->From()},
        {"till", settings_->Till()},         {"buffer", settings_->Buffer()},
        {"device", settings_->Device()},     {"sample", settings_->SampleType()},
        {"rate", settings_->SampleRate()}};
    return controls.value(name);
}

void TestSettings::wheelScrollsPane_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QString>("key"); // what the combo box stores once picked; empty: not tried
    QTest::addColumn<QByteArray>("picked");
    QTest::newRow("language") << "language" << QByteArray() << QString() << QByteArray();
    // With nothing stored the box shows "Off", so one notch down reaches the hour 0.
    QTest::newRow("from") << "from" << QByteArray() << "dlfrom" << QByteArray("0");
    // This row needs a stored start, since the end box is disabled while the start is "Off". The
    // test stores 23 as the end, and one notch down makes it 24.
    QTest::newRow("till") << "till" << QByteArray("22") << "dltill" << QByteArray("24");
    QTest::newRow("buffer") << "buffer" << QByteArray() << QString() << QByteArray();
    QTest::newRow("device") << "device" << QByteArray() << QString() << QByteArray();
    // Both audio boxes start at "Auto", so one notch down picks their first real entry: "Float"
    // here and "48000" below.
    QTest::newRow("sample") << "sample" << QByteArray() << "asample" << QByteArray("Float");
    QTest::newRow("rate") << "rate" << QByteArray() << "arate" << QByteArray("48000");
}

// One notch over a control the learner has not picked scrolls the pane and changes nothing; once
// picked with a click, a combo box takes the wheel and stores what it shows.
void TestSettings::wheelScrollsPane()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, from);
    EnvVar languages("VARNIO_LANGUAGES", "English&Farsi&Arabic");
    Build(from.isEmpty() ? Stored() : Stored{{"dlfrom", from}, {"dltill", "23"}});
    Show();
    if (QTest::currentTestFailed())
        return;
    QWidget* widget = Control(control);
    QScrollArea* area = settings_->ScrollArea();
    // The margin of half the viewport less the height of the control brings the control towards
    // the middle, away from the edges, as far as the scroll range allows.
    area->ensureWidgetVisible(widget, 0, area->viewport()->height() / 2 - widget->height());
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int before = bar->value();
    // The buffer slider is the only control in the table that is not a combo box, which is what
    // the cast relies on.
    const auto shown = [widget] {
        auto* box = qobject_cast<QComboBox*>(widget);
        return box ? box->currentText() : QString::number(static_cast<QSlider*>(widget)->value());
    };
    const QString was = shown();
    const Stored stored = Configs();

    // The wheel turns down unless the pane already stands at its lower end. There it turns up, as
    // the bar could not move otherwise.
    QVERIFY(XInput::Wheel(widget, before < bar->maximum() ? -1 : 1));
    QTRY_VERIFY(bar->value() != before);
    QCOMPARE(shown(), was);
    QCOMPARE(Configs(), stored);
    // The wheel must not give the control the focus either, or the next notch would change its
    // value.
    QVERIFY(!widget->hasFocus());
    QVERIFY(settings_->findChildren<WDialog*>().isEmpty());

    QFETCH(QString, key);
    QFETCH(QByteArray, picked);
    if (key.isEmpty())
        return;
    // Only rows for combo boxes carry a key, so the cast holds from here on.
    auto* box = static_cast<QComboBox*>(widget);
    area->ensureWidgetVisible(box);
    QVERIFY(XInput::Click(box));
    QTRY_VERIFY(box->view()->isVisible());
    // Closing the popup with Escape leaves the value as it was but the focus on the box. That
    // focus is what makes the same wheel turn, ignored before, now change the value.
    XInput::Keys(QStringLiteral("Escape"));
    QTRY_VERIFY(!box->view()->isVisible());
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(shown(), was);
    QVERIFY(XInput::Wheel(box, -1));
    QTRY_VERIFY(shown() != was);
    QCOMPARE(Value(key), picked);
}

void TestSettings::bufferShownIsStored_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("step");
    QTest::newRow("wheel up") << "wheel" << 1;
    QTest::newRow("wheel down") << "wheel" << -1;
    QTest::newRow("Right") << "Right" << 1;
    QTest::newRow("Left") << "Left" << -1;
    // "Prior" is the X key name for Page Up.
    QTest::newRow("Page Up") << "Prior" << 1;
}

// The learner clicks the buffer slider, then moves it by a wheel turn or a key: the value the
// label shows is the one in use and stored.
void TestSettings::bufferShownIsStored()
{
    QFETCH(QString, input);
    QFETCH(int, step);
    Build({{"pcache", "4"}});
    Show();
    if (QTest::currentTestFailed())
        return;
    WSlider* slider = settings_->Buffer();
    settings_->ScrollArea()->ensureWidgetVisible(slider);
    QVERIFY(XInput::Click(slider));
    QTRY_VERIFY(slider->hasFocus());
    // The click itself already moves the slider away from 4 and stores the new value. That value,
    // and not 4, is the starting point for the step that follows.
    QTRY_VERIFY(Value("pcache") != "4");
    const int clicked = slider->value();
    QCOMPARE(Value("pcache"), QByteArray::number(clicked));

    if (input == QLatin1String("wheel"))
        QVERIFY(XInput::Wheel(slider, step));
    else
        XInput::Keys(input);
    QTRY_VERIFY(slider->value() != clicked);
    // Only the direction is checked, since a wheel notch, an arrow key and Page Up may move the
    // slider by different amounts.
    QCOMPARE(slider->value() > clicked, step > 0);
    const QString label = settings_->BufferLabel()->text();
    QCOMPARE(label, QStringLiteral("Buffer %1MB").arg(slider->value()));
    QCOMPARE(Value("pcache"), QByteArray::number(slider->value()));
    QCOMPARE(Config::Get().pcache, slider->value());
}

void TestSettings::bufferLabelFits_data()
{
    QTest::addColumn<QString>("language");
    for (const char* language : {"English", "Farsi", "Arabic", "Kurdi"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// With the program's fonts and style sheet, the label shows its whole text at the largest
// value the learner can pick with the keys.
void TestSettings::bufferLabelFits()
{
    QFETCH(QString, language);
    // Both objects are made before Build() so that the panes are built under them, and they are
    // named so that they last until the test ends. An unnamed temporary would be destroyed at the
    // end of its own line.
    const Screens::Look look;
    const Screens::Language translation(language);
    Build({{"pcache", "5"}});
    settings_->resize(350, 900);
    settings_->show();
    // The label has its final width only once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(settings_.get()));
    WSlider* slider = settings_->Buffer();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 99);
    QLabel* label = settings_->BufferLabel();
    QVERIFY(label->text().contains(QStringLiteral("99")));
    // The width of the text is held against the contents rectangle, which leaves out the margins
    // and frame that the full width of the label would include.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(label->text() + QStringLiteral(" in %1 px").arg(label->width())));
}

void TestSettings::qualityStoresNumber()
{
    Build({{"vquality", "1"}});
    QButtonGroup* group = settings_->Quality();
    // The button ids in the group are the numbers that get stored.
    QVERIFY(group->button(1)->isChecked());
    group->button(2)->click();
    QCOMPARE(Value("vquality"), QByteArray("2"));
    QCOMPARE(Config::Get().vquality, 2);

    // Clicking the checked button again stores its number again.
    QSqlQuery query;
    // Removing the row behind the pane's back makes the second click visible: the value can only
    // be there again if that click wrote it.
    QVERIFY(query.exec(QStringLiteral("DELETE FROM configs WHERE key='vquality'")));
    group->button(2)->click();
    QVERIFY(group->button(2)->isChecked());
    QCOMPARE(Value("vquality"), QByteArray("2"));
    group->button(3)->click();
    QCOMPARE(Value("vquality"), QByteArray("3"));
}

void TestSettings::checkBoxes_data()
{
    QTest::addColumn<QString>("key");
    for (const char* key : {"pcont", "ppause", "vlow", "vgpu", "amono", "aamp"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestSettings::checkBoxes()
{
    QFETCH(QString, key);
    Build();
    const QMap<QString, QCheckBox*> boxes{
        {"pcont", settings_->Continue()}, {"ppause", settings_->FocusPause()},
        {"vlow", settings_->Low()},       {"vgpu", settings_->Gpu()},
        {"amono", settings_->Mono()},     {"aamp", settings_->Amplify()}};
    QCheckBox* box = boxes.value(key);
    // The default differs from box to box, so the expected values follow from the state found: a
    // box that starts checked stores "0" and then "1", an unchecked one "1" and then "0".
    const bool before = box->isChecked();
    box->click();
    QCOMPARE(Value(key), QByteArray(before ? "0" : "1"));
    box->click();
    QCOMPARE(Value(key), QByteArray(before ? "1" : "0"));
    // Two clicks leave a single row, so the box has written no key but its own.
    QCOMPARE(Configs().size(), 1);
}

void TestSettings::combosStoreExactly_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");

    for (const char* type : {"Float", "Int16", "Int32", "UInt8"})
        QTest::newRow(type) << "sample" << type << "asample" << QByteArray(type);
    for (const char* rate : {"48000", "44100", "32000", "24000", "22050", "16000", "12000", "11025", "8000"})
        QTest::newRow(rate) << "rate" << rate << "arate" << QByteArray(rate);
}

void TestSettings::combosStoreExactly()
{
    QFETCH(QString, combo);
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    Build();
    QComboBox* box = combo == QLatin1String("sample") ? settings_->SampleType() : settings_->SampleRate();
    // With nothing stored both boxes show "Auto", so picking any listed item is a real change and
    // gets stored.
    QCOMPARE(box->currentText(), QStringLiteral("Auto"));
    box->setCurrentText(item);
    QCOMPARE(box->currentText(), item);
    QCOMPARE(Value(key), stored);
    box->setCurrentText(QStringLiteral("Auto"));
    // The two boxes store "Auto" differently. The rate is kept as a number, with "0" for
    // automatic, while the sample type keeps the word itself.
    QCOMPARE(Value(key), QByteArray(key == QLatin1String("arate") ? "0" : "Auto"));
    QCOMPARE(Configs().size(), 1);
}

void TestSettings::audioDevicesOfDefaultBackEnd()
{
    // Other tests add and remove sinks of the shared sound server while this one runs: the pane's
    // list is checked against the devices listed just before and just after it was made.
    const QString realm = QAudioDeviceInfo::defaultOutputDevice().realm();
    const auto devices = [&realm] {
        QStringList names;
        for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
            if (device.realm() == realm)
                names << device.deviceName();
        }
        return names;
    };
    const QStringList before = devices();
    Build();
    const QStringList items = Items(settings_->Device());
    const QStringList after = devices();
    QCOMPARE(items.first(), QStringLiteral("Default Output Device"));
    const QStringList listed = items.mid(1);
    QStringList throughout; // there before and after, in the back end's order
    // If a and b were there before, and b and c after, then throughout holds only b. The pane may
    // have listed a or c as well, depending on when it looked, but it must have listed b.
    for (const QString& name : after) {
        if (before.contains(name))
            throughout << name;
    }
    QStringList listedThroughout;
    for (const QString& name : listed) {
        QVERIFY2(before.contains(name) || after.contains(name), qPrintable(name)); // of this back end only
        // The same name must not appear twice, because the choice is stored by name.
        QVERIFY2(listed.count(name) == 1, qPrintable(name));
        if (throughout.contains(name))
            listedThroughout << name;
    }
    QCOMPARE(listedThroughout, throughout);
    // With this policy the width of the box comes from a minimum length and not from its longest
    // item, so a long device name cannot widen the pane.
    QCOMPARE(settings_->Device()->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The first item is the default entry, so fewer than two means that there is no real device to
    // pick.
    if (items.size() < 2)
        QSKIP("no audio output device to choose");
    settings_->Device()->setCurrentIndex(items.size() - 1);
    QCOMPARE(Value("adevice"), items.last().toUtf8());
    QCOMPARE(Config::Get().adevice, items.last());
}

void TestSettings::storedChoicesShown()
{
    Build({{"asample", "Int32"}, {"arate", "11025"}, {"vquality", "2"}, {"adevice", "No Such Device"}});
    QCOMPARE(settings_->SampleType()->currentText(), QStringLiteral("Int32"));
    QCOMPARE(settings_->SampleRate()->currentText(), QStringLiteral("11025"));
    QVERIFY(settings_->Quality()->button(2)->isChecked());
    // A stored device that is not present is shown as the default entry, yet its name stays in the
    // table, so the choice is not lost while the device is away.
    QCOMPARE(settings_->Device()->currentIndex(), 0);
    QCOMPARE(Value("adevice"), QByteArray("No Such Device"));
}

void TestSettings::languageChange()
{
    EnvVar languages("VARNIO_LANGUAGES", "English&Farsi&Arabic");
    Build({{"plang", "Farsi"}});
    QComboBox* box = settings_->Language();
    // The build's languages first, then the other shipped catalogues.
    QCOMPARE(Items(box), (QStringList{"English", "Farsi", "Arabic", "Kurdi"}));
    QCOMPARE(box->currentText(), QStringLiteral("Farsi"));

    box->setCurrentText(QStringLiteral("Arabic"));
    // The language is stored as soon as it is picked, before the dialog is answered. "Later"
    // therefore puts off only the restart and does not undo the choice.
    QCOMPARE(Value("plang"), QByteArray("Arabic"));
    QCOMPARE(Config::Get().plang, QStringLiteral("Arabic"));
    QVERIFY(Answer(settings_.get(), QStringLiteral("Later")));
    QCOMPARE(restarts_, 0);
    QVERIFY(settings_->findChildren<WDialog*>().isEmpty());

    // The second change asks again. Answer() accepts exactly one dialog, so this also relies on
    // the first one being gone.
    box->setCurrentText(QStringLiteral("English"));
    QCOMPARE(Value("plang"), QByteArray("English"));
    QVERIFY(Answer(settings_.get(), QStringLiteral("Restart")));
    QCOMPARE(restarts_, 1);
}

void TestSettings::databaseReset()
{
    Build();
    settings_->ResetButton()->click();
    QCOMPARE(settings_->ResetButton()->objectName(), QStringLiteral("reset"));
    // The button only opens a question: the reset callback runs after "Reset DB" and not after
    // "Cancel".
    QVERIFY(Answer(settings_.get(), QStringLiteral("Cancel")));
    QCOMPARE(resets_, 0);
    settings_->ResetButton()->click();
    QVERIFY(Answer(settings_.get(), QStringLiteral("Reset DB")));
    QCOMPARE(resets_, 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
VARNIO_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
