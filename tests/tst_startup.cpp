// Start-up pieces: the first-run language choice (also with course links arriving meanwhile), the
// fatal database dialog and the choice of OpenGL.
// ctest: platform=xcb
// ctest: display=own
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/CourseRows.h"
#include "support/DbLock.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/EnvVar.h"
#include "support/Holds.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/Wine.h"
#include "support/XWindows.h"

#include "app/Config.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/WDialog.h"
#include "player/MVideoC.h"
#include "player/WMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Runs act on the next modal WDialog once its modal loop is running.
void WhenModal(std::function<void(WDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<WDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

QByteArray StoredLanguage()
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT val FROM configs WHERE key='plang'")) && query.next())
        return query.value(0).toByteArray();
    return "(none)";
}

// How often the course server was asked to add a course by this code.
int AddRequests(DevServer& server, const QString& code)
{
    int n = 0;
    for (const DevServer::ServiceRequest& r : server.ServiceRequests())
        if (r.method == QLatin1String("POST") && r.body.startsWith('\x0c') && r.body.contains(code.toUtf8()))
            ++n;
    return n;
}

bool AskedToAdd(DevServer& server, const QString& code)
{
    return AddRequests(server, code) > 0;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void languageRow_data();
    void languageRow();
    void singleLanguageWithoutDialog();
    void storedLanguageKept();
    void languageDialog_data();
    void languageDialog();
    void language_data();
    void language();
    void dbFailureDialog();
    void dbFailureShowsWholeText_data();
    void dbFailureShowsWholeText();
    void programWithUnopenableDatabase();
    void dbInUseDialog();
    void programWithLockedDatabase();
    void linksWhileChoosingLanguage_data();
    void linksWhileChoosingLanguage();
    void onePerFolder_data();
    void onePerFolder();
    void openGlOnlyForItsView_data();
    void openGlOnlyForItsView();
    void openGlViewWithoutOpenGl();
};

void TestStartup::languageRow_data()
{
    QTest::addColumn<QString>("languages");
    QTest::addColumn<QString>("defaultLanguage");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("row");
    QTest::newRow("default Farsi") << "English&Farsi"
                                   << "Farsi"
                                   << "English" << 1;
    QTest::newRow("no default, English system") << "English&Farsi"
                                                << ""
                                                << "English" << 0;
    QTest::newRow("default matches nothing") << "English&Farsi"
                                             << "German"
                                             << "English" << 1;
    QTest::newRow("default wins over system") << "English&Farsi"
                                              << "English"
                                              << "Farsi" << 0;
    QTest::newRow("system matches nothing") << "English&Farsi&Arabic"
                                            << ""
                                            << "German" << 1;
    QTest::newRow("exact match only") << "English&Farsi&Arabic"
                                      << "arabic"
                                      << "English" << 1;
    QTest::newRow("third entry") << "English&Farsi&Arabic"
                                 << "Arabic"
                                 << "English" << 2;
    QTest::newRow("empty part kept") << "&English"
                                     << ""
                                     << "English" << 1;
}

void TestStartup::languageRow()
{
    QFETCH(QString, languages);
    QFETCH(QString, defaultLanguage);
    QFETCH(QString, system);
    QFETCH(int, row);
    QCOMPARE(Startup::LanguageRow(languages.split(QLatin1Char('&')), defaultLanguage, system), row);
}

void TestStartup::singleLanguageWithoutDialog()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    EnvVar languages("VARNIO_LANGUAGES", "Farsi");
    bool dialogShown = false;
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    watchdog.start(10);
    // A modal dialog would have kept SettleLanguage from returning until the watchdog closed it.
    Startup::SettleLanguage();
    QCOMPARE(Config::Get().plang, QStringLiteral("Farsi"));
    QCOMPARE(StoredLanguage(), QByteArray("Farsi"));
    QVERIFY(!dialogShown);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestStartup::storedLanguageKept()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(QStringLiteral("English"));
    EnvVar languages("VARNIO_LANGUAGES", "Farsi");
    Startup::SettleLanguage();
    QCOMPARE(Config::Get().plang, QStringLiteral("English"));
    QCOMPARE(StoredLanguage(), QByteArray("English"));
}

void TestStartup::languageDialog_data()
{
    QTest::addColumn<QByteArray>("defaultLanguage");
    QTest::addColumn<QString>("how"); // how the user ends the dialog
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Select the preselected") << QByteArray("Farsi") << "select" << 1 << "Farsi";
    QTest::newRow("pick another, Select") << QByteArray("Farsi") << "pick 0" << 1 << "English";
    QTest::newRow("Escape keeps the current item") << QByteArray("Farsi") << "escape" << 1 << "Farsi";
    QTest::newRow("pick, then close") << QByteArray("English") << "pick 1 close" << 0 << "Farsi";
    QTest::newRow("Arabic by the keys") << QByteArray("English") << "down 2" << 0 << "Arabic";
    QTest::newRow("Kurdish by the keys") << QByteArray("Farsi") << "down 2" << 1 << "Kurdi";
}

void TestStartup::languageDialog()
{
    QFETCH(QByteArray, defaultLanguage);
    QFETCH(QString, how);
    QFETCH(int, preselected);
    QFETCH(QString, stored);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    EnvVar languages("VARNIO_LANGUAGES", "English&Farsi");
    EnvVar preset("VARNIO_DEFAULT_LANGUAGE", defaultLanguage);

    QString title;
    QStringList entries;
    int row = -1;
    bool hasSelect = false;
    WhenModal([&](WDialog* dialog) {
        title = dialog->Head()->isHidden() ? QString() : dialog->Head()->text();
        auto* list = qobject_cast<QListWidget*>(dialog->Body());
        if (!list) {
            dialog->reject();
            return;
        }
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        row = list->currentRow();
        QPushButton* select = Dialogs::Button(dialog, QStringLiteral("Select"));
        hasSelect = select && dialog->findChildren<QPushButton*>().size() == 1;
        if (how.startsWith(QLatin1String("pick ")))
            list->setCurrentRow(how.mid(5, 1).toInt());
        // Down where the keyboard focus is (the list), then Return. The focus comes with the
        // dialog's activation, which the X server grants a while after the dialog is shown.
        if (how.startsWith(QLatin1String("down "))) {
            const auto focused = [dialog] {
                return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog;
            };
            if (!QTest::qWaitFor(focused, 10000)) {
                dialog->reject();
                return;
            }
            for (int i = how.mid(5, 1).toInt(); i > 0; --i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return;
        }
        if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how.endsWith(QLatin1String("close")))
            dialog->close();
        else if (select)
            select->click();
    });
    Startup::SettleLanguage();
    QCOMPARE(title, QStringLiteral("Varnio Language"));
    // Every shipped catalogue, each by its own name.
    QCOMPARE(entries, (QStringList{QStringLiteral("English"), QString::fromUtf8("فارسی"),
                                   QString::fromUtf8("العربية"), QString::fromUtf8("کوردی")}));
    QCOMPARE(row, preselected);
    QVERIFY(hasSelect);
    QCOMPARE(Config::Get().plang, stored);
    QCOMPARE(StoredLanguage(), stored.toUtf8());
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestStartup::language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("helpSuffix");
    QTest::newRow("English") << "English" << true << true << "/en";
    QTest::newRow("Farsi") << "Farsi" << true << false << "/fa";
    QTest::newRow("no such catalogue") << "Klingon" << false << false << "/kl";
}

void TestStartup::language()
{
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(bool, ltr);
    QFETCH(QString, helpSuffix);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(language);
    Config::Get().ltr = !ltr;
    QTranslator translator;
    QCOMPARE(Startup::ApplyLanguage(&translator), installed);
    QCOMPARE(Config::Get().ltr, ltr);
    QVERIFY(Shell::HelpBase().endsWith(helpSuffix));
    // Win's texts come from the catalogue once it is installed.
    QCOMPARE(QCoreApplication::translate("Win", "Reset APP") != QLatin1String("Reset APP"), installed);
    QCoreApplication::removeTranslator(&translator);
}

void TestStartup::dbFailureDialog()
{
    WDialog dialog;
    Startup::ComposeDbFailure(&dialog, QStringLiteral("/home/a&b/Varnio/"),
                              QStringLiteral("unable to open database file"));
    auto* label = qobject_cast<QLabel*>(dialog.Body());
    QVERIFY(label);
    // The message, then where and why; the folder is text, not markup.
    QCOMPARE(label->text(), QStringLiteral("<div><div>DbErr.</div><div dir='ltr'>/home/a&amp;b/Varnio/</div>"
                                           "<div dir='ltr'>unable to open database file</div></div>"));
    QVERIFY(dialog.Head()->isHidden());
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Close APP"));
    QVERIFY(!dialog.isVisible()); // shown modally by its caller, not by the text

    // The process ends with a failure code however the dialog is closed. It speaks the language
    // the first run would offer, although none could be stored.
    EnvVar language("VARNIO_DEFAULT_LANGUAGE", "English");
    QString shownText;
    bool closedByButton = false;
    WhenModal([&](WDialog* shown) {
        // What is missing fails the checks below rather than crashing the whole test program.
        if (auto* label = qobject_cast<QLabel*>(shown->Body()))
            shownText = label->text();
        QPushButton* close = Dialogs::Button(shown, QStringLiteral("Close the Program"));
        closedByButton = close != nullptr;
        if (close)
            close->click();
        else
            shown->reject();
    });
    QCOMPARE(Startup::DbFailure(), EXIT_FAILURE);
    QVERIFY(closedByButton);
    QVERIFY2(!shownText.contains(QStringLiteral("DbErr.")) &&
                 shownText.contains(QDir::toNativeSeparators(Database::StorageFolder())),
             qPrintable(shownText));
    WhenModal([](WDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    QCOMPARE(Startup::DbFailure(), EXIT_FAILURE);
}

void TestStartup::dbFailureShowsWholeText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");
    QTest::newRow("short reason") << "English"
                                  << "unable to open database file";
    QTest::newRow("long reason")
        << "English"
        << "database is locked: another program holds the file open for writing, so nothing can be "
           "read or stored until it lets go of it; close that program, then start this one again";
    QTest::newRow("right to left") << "Farsi"
                                   << "disk I/O error while reading the first page of the database file";
}

// The fatal dialog on the screen is as tall as its text: the message, the folder and the
// reason all show, none cut off under the button row.
void TestStartup::dbFailureShowsWholeText()
{
    QFETCH(QString, language);
    QFETCH(QString, reason);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    auto dialog = std::make_unique<WDialog>();
    Startup::ComposeDbFailure(dialog.get(), QStringLiteral("/home/learner/.local/share/Varnio/"), reason);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCoreApplication::removeTranslator(&translator);
    auto* label = qobject_cast<QLabel*>(dialog->Body());
    QVERIFY(label);
    QVERIFY(label->isVisible());
    const QRect text = label->geometry();
    QVERIFY2(text.height() >= label->heightForWidth(text.width()),
             qPrintable(QStringLiteral("%1 px for %2 px of text")
                            .arg(text.height())
                            .arg(label->heightForWidth(text.width()))));
    QVERIFY(dialog->rect().contains(text));
    auto* buttons = dialog->findChild<QFrame*>(QStringLiteral("btns"));
    QVERIFY(buttons && buttons->isVisible());
    QVERIFY(buttons->geometry().top() >= text.bottom());
    QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
}

// The whole program on the X server: a data folder that cannot be made gives the fatal dialog
// as the first and only window, and closing it ends the process with a failure code.
void TestStartup::programWithUnopenableDatabase()
{
    VARNIO_SKIP_WITHOUT_HOST_TOOL("xdotool");
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run scripts/services.sh first");
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile(blocker).open(QIODevice::WriteOnly);

    QProcess varnio;
    QProcessEnvironment environment = BuiltProgram::OnScreen();
    environment.insert(QStringLiteral("VARNIO_DATA_HOME"), blocker);
    varnio.setProcessEnvironment(environment);
    varnio.start(program, QStringList());
    QVERIFY(varnio.waitForStarted(30000));
    ChildGuard::Watch(varnio);
    // The small dialog, not the main window.
    QString seen;
    const QString window = XWindows::Find(varnio.processId(), QStringLiteral("Geometry: 330x"), 30000, &seen);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no dialog; windows: ") + seen));
    // The learner presses Escape on the dialog they see.
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::Drawn(window), 30000);
    // Sent to the dialog itself, so that no other window's focus matters.
    XWindows::Key(window, QStringLiteral("Escape"));
    QVERIFY(varnio.waitForFinished(30000));
    QCOMPARE(varnio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(varnio.exitCode(), EXIT_FAILURE);
}

// Another program holding the file's lock: the learner is told which file and may retry, in the
// language the first run would offer.
void TestStartup::dbInUseDialog()
{
    TempStorage storage;
    EnvVar language("VARNIO_DEFAULT_LANGUAGE", "English");
    for (const bool retry : {true, false}) {
        QString shownText;
        QStringList captions;
        WhenModal([&](WDialog* shown) {
            if (auto* label = qobject_cast<QLabel*>(shown->Body()))
                shownText = label->text();
            for (const QPushButton* button : shown->findChildren<QPushButton*>())
                captions << button->text();
            if (QPushButton* button = Dialogs::Button(shown, retry ? QStringLiteral("Retry")
                                                                   : QStringLiteral("Close the Program")))
                button->click();
            else
                shown->reject();
        });
        QCOMPARE(Startup::DbInUse(), retry);
        QCOMPARE(shownText, QStringLiteral("<div><div>Another program is using your library (%1); close it "
                                           "and try again.</div></div>")
                                .arg(Database::File().toHtmlEscaped()));
        QCOMPARE(captions, (QStringList{QStringLiteral("Retry"), QStringLiteral("Close the Program")}));
    }
    WhenModal([](WDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    QVERIFY(!Startup::DbInUse());
}

// The whole program on the X server with its library held by another program: after its own
// short wait it shows the small dialog instead of the main window; once the other program lets
// go, Enter retries and the main window opens on the same library, nothing set aside.
void TestStartup::programWithLockedDatabase()
{
    VARNIO_SKIP_WITHOUT_HOST_TOOL("xdotool");
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run scripts/services.sh first");
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(QStringLiteral("English"));
    const QByteArray lid(12, 'l'), cid(12, 'c');
    CourseRows::Add(lid, cid, QJsonObject{{QStringLiteral("name"), QStringLiteral("Kept")}}, nullptr, 0);
    storage.CloseDatabase();
    DbLock other(Database::StorageFolder() + QStringLiteral("kl5.db"));
    QVERIFY(other.Held());

    QProcess varnio;
    varnio.setProcessEnvironment(BuiltProgram::OnScreen());
    varnio.start(program, QStringList());
    QVERIFY(varnio.waitForStarted(30000));
    ChildGuard::Watch(varnio);
    QString seen;
    const QString dialog = XWindows::Find(varnio.processId(), QStringLiteral("Geometry: 330x"), 60000, &seen);
    QVERIFY2(!dialog.isEmpty(), qPrintable(QStringLiteral("no dialog; windows: ") + seen));
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::Drawn(dialog), 30000);
    // The dialog alone: no main window behind it with a reset offered.
    QVERIFY(XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 0).isEmpty());

    other.Release();
    XWindows::Key(dialog, QStringLiteral("Return"));
    const QString window = XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 60000, &seen);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; windows: ") + seen));
    QCOMPARE(varnio.state(), QProcess::Running);
    QVERIFY(QDir(Database::StorageFolder()).entryList({QStringLiteral("kl5@*")}, QDir::Files).isEmpty());
    QVERIFY(storage.OpenDatabase());
    QVERIFY(CourseRows::Read(lid, cid).found);
    storage.CloseDatabase();
    varnio.terminate();
    QVERIFY(varnio.waitForFinished(30000));
}

void TestStartup::linksWhileChoosingLanguage_data()
{
    QTest::addColumn<bool>("ownLink");   // the first start itself came from a course link
    QTest::addColumn<int>("handedOver"); // links of later starts while the chooser is open
    QTest::newRow("one link handed over") << false << 1;
    QTest::newRow("started by a link, two more handed over") << true << 2;
}

// The whole program's first start: course links the system hands over (a later start with the
// link as its argument) while the learner is still picking the language wait for the main
// window, and every course is added once the language is picked with the keys and Select.
void TestStartup::linksWhileChoosingLanguage()
{
    VARNIO_SKIP_WITHOUT_HOST_TOOL("xdotool");
    QFETCH(bool, ownLink);
    QFETCH(int, handedOver);
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run scripts/services.sh first");
    TempStorage storage; // empty: a first start
    EnvVar languages("VARNIO_LANGUAGES", "English&Farsi");
    EnvVar preset("VARNIO_DEFAULT_LANGUAGE", "English");
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    QList<DevServer::Course> courses;
    for (int i = 0; i < handedOver + (ownLink ? 1 : 0); ++i)
        courses << fx.AddSampleCourse();
    const auto link = [](const DevServer::Course& c) { return QStringLiteral("varnio:add?code=") + c.code; };

    QProcess varnio;
    varnio.setProcessEnvironment(BuiltProgram::OnScreen());
    varnio.setProcessChannelMode(QProcess::ForwardedChannels);
    varnio.start(program, ownLink ? QStringList{link(courses.first())} : QStringList());
    QVERIFY(varnio.waitForStarted(30000));
    ChildGuard::Watch(varnio);
    QString seen;
    const QString chooser =
        XWindows::Find(varnio.processId(), QStringLiteral("Geometry: 330x"), 30000, &seen);
    QVERIFY2(!chooser.isEmpty(), qPrintable(QStringLiteral("no language chooser; windows: ") + seen));
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::Drawn(chooser), 30000);

    for (int i = ownLink ? 1 : 0; i < courses.size(); ++i) {
        QProcess later;
        later.setProcessEnvironment(BuiltProgram::OnScreen());
        later.start(program, {link(courses[i])});
        QVERIFY(later.waitForStarted(30000));
        ChildGuard::Watch(later);
        QVERIFY(later.waitForFinished(30000));
        // Handed to the first start, which shows nothing new and asks nothing yet.
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
    }
    QCOMPARE(varnio.state(), QProcess::Running);
    QCOMPARE(XWindows::Find(varnio.processId(), QStringLiteral("Geometry: 330x"), 0), chooser);
    QVERIFY(XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 0).isEmpty());
    for (const DevServer::Course& c : courses)
        QVERIFY2(!AskedToAdd(fx.Server(), c.code), qPrintable(c.code));

    // The learner moves from English to Farsi and clicks Select, at the foot of the dialog.
    XWindows::Key(chooser, QStringLiteral("Down"));
    const QString geometry = XWindows::Xdotool({QStringLiteral("getwindowgeometry"), chooser});
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("(\\d+)x(\\d+)")).match(geometry);
    QVERIFY2(size.hasMatch(), qPrintable(geometry));
    XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), chooser,
                       QString::number(size.captured(1).toInt() / 2),
                       QString::number(size.captured(2).toInt() - 10), QStringLiteral("click"),
                       QStringLiteral("1")});

    const QString window = XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 60000, &seen);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; windows: ") + seen));
    for (const DevServer::Course& c : courses)
        QTRY_VERIFY_WITH_TIMEOUT(AskedToAdd(fx.Server(), c.code), 30000);
    // The course whose answer comes first opens, so its document is asked for; the others
    // wait in the list.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QByteArray& body : fx.Server().Refreshes())
                for (const DevServer::Course& c : courses)
                    if (body.contains(c.cid))
                        return true;
            return false;
        }(),
        30000);
    // The library as the running program keeps it (a read beside its connection).
    QVERIFY(storage.OpenDatabase());
    QTRY_COMPARE_WITH_TIMEOUT(CourseRows::Count(), courses.size(), 30000);
    for (const DevServer::Course& c : courses)
        QVERIFY2(CourseRows::Read(c.lid, c.cid).found, qPrintable(c.code));
    QCOMPARE(StoredLanguage(), QByteArray("Farsi"));
    storage.CloseDatabase();
    varnio.terminate();
    QVERIFY(varnio.waitForFinished(30000));
}

void TestStartup::onePerFolder_data()
{
    QTest::addColumn<bool>("together"); // both start at once, else the second once the first shows
    QTest::addColumn<bool>("viaLink");  // the second reaches the folder through a symbolic link
    QTest::newRow("later start") << false << false;
    QTest::newRow("later start through a link") << false << true;
    QTest::newRow("both at once, one through a link") << true << true;
}

// Two real starts on one data folder, however it is reached: one program runs on and adds the
// course of the other's link; the other hands the link over and ends normally.
void TestStartup::onePerFolder()
{
    QFETCH(bool, together);
    QFETCH(bool, viaLink);
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run scripts/services.sh first");
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(QStringLiteral("English"));
    storage.CloseDatabase();
    const QString folder = storage.Root() + QStringLiteral("/Varnio");
    const QString link = storage.Root() + QStringLiteral("/link");
    QVERIFY(QFile::link(folder, link));
    DevServerFixture fx;
    QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
    const DevServer::Course c = fx.AddSampleCourse();

    QProcess first;
    QProcess second;
    QProcessEnvironment environment = BuiltProgram::OnScreen();
    environment.insert(QStringLiteral("VARNIO_DATA_HOME"), folder);
    first.setProcessEnvironment(environment);
    environment.insert(QStringLiteral("VARNIO_DATA_HOME"), viaLink ? link : folder);
    second.setProcessEnvironment(environment);
    first.start(program, QStringList());
    QVERIFY(first.waitForStarted(30000));
    ChildGuard::Watch(first);
    QString seen;
    if (!together)
        QVERIFY2(!XWindows::Find(first.processId(), QStringLiteral("900x600"), 60000, &seen).isEmpty(),
                 qPrintable(QStringLiteral("no main window; windows: ") + seen));
    second.start(program, {QStringLiteral("varnio:add?code=") + c.code});
    QVERIFY(second.waitForStarted(30000));
    ChildGuard::Watch(second);

    QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning,
                             60000);
    QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess& running = &ended == &first ? second : first;
    QVERIFY(!together ? &ended == &second : true);
    QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended.exitCode(), 0);
    QVERIFY2(!XWindows::Find(running.processId(), QStringLiteral("900x600"), 60000, &seen).isEmpty(),
             qPrintable(QStringLiteral("no main window; windows: ") + seen));
    QTRY_VERIFY_WITH_TIMEOUT(AskedToAdd(fx.Server(), c.code), 30000);
    QVERIFY(Holds(
        [&] { return running.state() == QProcess::Running && AddRequests(fx.Server(), c.code) == 1; }, 1500));
    running.terminate();
    QVERIFY(running.waitForFinished(30000));
}

void TestStartup::openGlOnlyForItsView_data()
{
    QTest::addColumn<int>("gpu");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("raster view") << 0 << false;
    QTest::newRow("OpenGL view") << 1 << true;
}

// The whole program with its main window drawn: Qt's X11 OpenGL integration (and with it the
// system's OpenGL driver) is in the process only when the OpenGL video view was chosen.
void TestStartup::openGlOnlyForItsView()
{
#ifndef Q_OS_LINUX
    QSKIP("the X11 OpenGL integration exists on Linux only");
#endif
    QFETCH(int, gpu);
    QFETCH(bool, loaded);
    const QString program = BuiltProgram::Path(QStringLiteral("varnio"));
    QVERIFY2(QFile::exists(program), "build the varnio target first");
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().SetLanguage(QStringLiteral("English"));
    QVERIFY(Config::Get().Write(QStringLiteral("vgpu"), gpu));
    storage.CloseDatabase();

    QProcess varnio;
    QProcessEnvironment environment = BuiltProgram::OnScreen();
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    varnio.setProcessEnvironment(environment);
    varnio.start(program, QStringList());
    QVERIFY(varnio.waitForStarted(30000));
    ChildGuard::Watch(varnio);
    QString seen;
    const QString window = XWindows::Find(varnio.processId(), QStringLiteral("900x600"), 60000, &seen);
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; windows: ") + seen));
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::Drawn(window), 30000);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(varnio.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QCOMPARE(maps.readAll().contains("glx-integration"), loaded);
    varnio.terminate();
    QVERIFY(varnio.waitForFinished(30000));
}

// Started without OpenGL (the raster view was chosen then), the OpenGL view chosen during the
// session gives the raster view until the next start instead of an area that stays black.
void TestStartup::openGlViewWithoutOpenGl()
{
#ifndef Q_OS_LINUX
    QSKIP("the X11 OpenGL integration exists on Linux only");
#endif
    if (!qEnvironmentVariableIsSet("VARNIO_STARTUP_NO_GL")) {
        QProcess child;
        QProcessEnvironment environment = BuiltProgram::OnScreen();
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        environment.insert(QStringLiteral("VARNIO_STARTUP_NO_GL"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("openGlViewWithoutOpenGl")});
        QVERIFY(child.waitForStarted(30000));
        ChildGuard::Watch(child);
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        return;
    }
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().vgpu = true;
    {
        WMain main;
        main.resize(640, 360);
        main.show();
        main.Init();
        main.SetCourse(QString(), QDir());
        QVERIFY(qobject_cast<MVideoC*>(main.VideoWidget()));
    }
    storage.CloseDatabase();
}

VARNIO_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
