// Start-up pieces: the first-run language choice and the fatal database dialog.
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/Dialogs.h"
#include "support/EnvVar.h"
#include "support/TempStorage.h"

#include "app/Config.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/WDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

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
    void programWithUnopenableDatabase();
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
    Startup::SettleLanguage();
    QCOMPARE(Config::Get().plang, QStringLiteral("Farsi"));
    QCOMPARE(StoredLanguage(), QByteArray("Farsi"));
    QTest::qWait(50);
    QVERIFY(!dialogShown);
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
        if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how.endsWith(QLatin1String("close")))
            dialog->close();
        else if (select)
            select->click();
    });
    Startup::SettleLanguage();
    QCOMPARE(title, QStringLiteral("Varnio Language"));
    QCOMPARE(entries, (QStringList{QStringLiteral("English"), QStringLiteral("Farsi")}));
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
    WhenModal([&shownText](WDialog* shown) {
        shownText = qobject_cast<QLabel*>(shown->Body())->text();
        Dialogs::Button(shown, QStringLiteral("Close the Program"))->click();
    });
    QCOMPARE(Startup::DbFailure(), EXIT_FAILURE);
    QVERIFY2(!shownText.contains(QStringLiteral("DbErr.")) &&
                 shownText.contains(QDir::toNativeSeparators(Database::StorageFolder())),
             qPrintable(shownText));
    WhenModal([](WDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    QCOMPARE(Startup::DbFailure(), EXIT_FAILURE);
}

// The whole program on the X server: a data folder that cannot be made gives the fatal dialog
// as the first and only window, and closing it ends the process with a failure code.
void TestStartup::programWithUnopenableDatabase()
{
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
    const auto xdotool = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(varnio.processId())})
            .section('\n', 0, 0);
    QVERIFY2(!window.isEmpty(), "no window appeared");
    // The small dialog, not the main window.
    QVERIFY(xdotool({"getwindowgeometry", window}).contains(QStringLiteral("Geometry: 330x")));
    // Sent to the dialog itself, so that no other window's focus matters.
    xdotool({"key", "--window", window, "Escape"});
    QVERIFY(varnio.waitForFinished(30000));
    QCOMPARE(varnio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(varnio.exitCode(), EXIT_FAILURE);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
