#include "app/Startup.h"

#include "app/Activation.h"
#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/DbReport.h"
#include "app/Instance.h"
#include "app/Log.h"
#include "app/Shell.h"
#include "app/WDialog.h"
#include "app/Win.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <functional>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VARNIO_LEAK_CHECK
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNIO_LEAK_CHECK
#endif
#endif
#ifdef VARNIO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace Startup {

int LanguageRow(const QStringList& entries, const QString& defaultLanguage, const QString& systemLanguage)
{
    const QString wanted = defaultLanguage.isEmpty() ? systemLanguage : defaultLanguage;
    const int row = entries.indexOf(wanted);
    return row >= 0 ? row : 1;
}

QString SystemLanguage()
{
    return QLocale::languageToString(QLocale::system().language());
}

QStringList Offered()
{
    QStringList entries = Build::Languages().split(QLatin1Char('&'));
    // A build of one language asks nothing; otherwise every catalogue it ships is offered.
    if (entries.size() > 1) {
        const QStringList shipped = QDir(QStringLiteral(":/qm")).entryList(QDir::Files, QDir::Name);
        for (const QString& language : shipped)
            if (!entries.contains(language))
                entries << language;
    }
    return entries;
}

QString NativeName(const QString& language)
{
    // Each catalogue names its own language, in its own script.
    QTranslator catalogue;
    if (catalogue.load(QStringLiteral(":/qm/") + language)) {
        const QString name = catalogue.translate("QObject", "Language Name");
        if (!name.isEmpty())
            return name;
    }
    return language;
}

QString AskLanguage(const QStringList& entries, int row)
{
    // The dialog deletes itself when its button is clicked, possibly inside its own modal
    // loop, so it lives on the heap and the choice is read when it finishes.
    QPointer<WDialog> dialog = new WDialog();
    dialog->SetTitle(QString::fromUtf8(Build::AppName) + QStringLiteral(" Language"));
    auto* list = new QListWidget();
    for (const QString& entry : entries) {
        auto* item = new QListWidgetItem(NativeName(entry), list);
        item->setData(Qt::UserRole, entry);
    }
    list->setCurrentRow(row);
    dialog->SetBody(list);
    WDialog* self = dialog;
    dialog->AddButton(QStringLiteral("Select"), [self] { self->accept(); });

    const auto current = [list] {
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
    };
    QString chosen = current();
    QObject::connect(dialog, &QDialog::finished, list, [current, &chosen] { chosen = current(); });
    dialog->exec();
    delete dialog.data();
    return chosen;
}

void SettleLanguage()
{
    Config& config = Config::Get();
    if (!config.plang.isEmpty())
        return;
    const QStringList entries = Offered();
    if (entries.size() == 1) {
        config.SetLanguage(entries.first());
        return;
    }
    // An unreadable database is no first run: the language cannot be stored anyway, and the
    // learner's first sight should be the report of the failure.
    if (Database::Broken()) {
        config.plang = PreferredLanguage();
        return;
    }
    config.SetLanguage(
        AskLanguage(entries, LanguageRow(entries, Build::DefaultLanguage(), SystemLanguage())));
}

QString PreferredLanguage()
{
    const QStringList entries = Offered();
    return entries.value(LanguageRow(entries, Build::DefaultLanguage(), SystemLanguage()), entries.first());
}

bool ApplyLanguage(QTranslator* translator)
{
    Config& config = Config::Get();
    Shell::SetHelpBase(config.plang);
    // A missing catalogue leaves the texts untranslated.
    const bool loaded = translator->load(QStringLiteral(":/qm/") + config.plang);
    if (loaded)
        QCoreApplication::installTranslator(translator);
    config.ltr = QObject::tr("direction") == QLatin1String("ltr");
    return loaded;
}

bool ChooseOpenGl(bool gpu)
{
    if (gpu || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return false;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

void ComposeDbFailure(WDialog* dialog, const QString& folder, const QString& reason)
{
    dialog->AddButton(QObject::tr("Close APP"));
    // The folder and the system's reason, so the learner (or whoever helps) knows what to mend.
    QString text = QStringLiteral("<div>") + QObject::tr("DbErr.") + QStringLiteral("</div>");
    if (!folder.isEmpty())
        text += QStringLiteral("<div dir='ltr'>") + folder.toHtmlEscaped() + QStringLiteral("</div>");
    if (!reason.isEmpty())
        text += QStringLiteral("<div dir='ltr'>") + reason.toHtmlEscaped() + QStringLiteral("</div>");
    dialog->SetText(text);
}

namespace {

// Shows a dialog of the start, before any language is read from the database, modally; the
// dialog's result.
int ShowBeforeLanguage(const std::function<void(WDialog*)>& compose)
{
    // No language is stored where nothing can be read; the one the first run would offer
    // first makes the dialog readable.
    QTranslator translator;
    const bool translated = translator.load(QStringLiteral(":/qm/") + PreferredLanguage());
    if (translated)
        QCoreApplication::installTranslator(&translator);
    QPointer<WDialog> dialog = new WDialog();
    if (translated)
        dialog->setLayoutDirection(QObject::tr("direction") == QLatin1String("ltr") ? Qt::LeftToRight
                                                                                    : Qt::RightToLeft);
    compose(dialog);
    const int result = dialog->exec();
    delete dialog.data();
    if (translated)
        QCoreApplication::removeTranslator(&translator);
    return result;
}

} // namespace

int DbFailure()
{
    const int result = ShowBeforeLanguage([](WDialog* dialog) {
        ComposeDbFailure(dialog, QDir::toNativeSeparators(Database::StorageFolder()),
                         Database::FailureText());
    });
    // Every way of closing the dialog rejects it; the process still failed.
    return result != 0 ? result : EXIT_FAILURE;
}

void ComposeDbInUse(WDialog* dialog, bool* retry)
{
    // Retry first: it has the focus, so Enter retries once the other program is closed.
    dialog->AddButton(QCoreApplication::translate("MError", "Retry"), [retry] { *retry = true; });
    dialog->AddButton(QObject::tr("Close APP"));
    dialog->SetText(DbInUseText());
}

bool DbInUse()
{
    bool retry = false;
    ShowBeforeLanguage([&retry](WDialog* dialog) { ComposeDbInUse(dialog, &retry); });
    return retry;
}

void Prepare()
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

int Run(QApplication& app)
{
    // Together these faces make the family klfont; a missing file leaves Qt's fallback font.
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/ft.ttf"));
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    QApplication::setApplicationVersion(QString::fromUtf8(Build::AppVersion));
    QApplication::setWindowIcon(Shell::AppIcon());

    // One program per data folder: a later start hands its course links and codes to the
    // running one, so two processes never share the database and the cache files.
    Instance instance;
    const QStringList arguments = QApplication::arguments().mid(1);
    const Instance::Start start = instance.Claim(arguments);
    if (start != Instance::Start::Runs)
        return start == Instance::Start::Forwarded ? 0 : EXIT_FAILURE;
    // Written by the one program of the folder only; before anything else has a word to say.
    Log::Install(Database::StorageFolder());
    qCInfo(Log::Platform, "%s %s started", Build::AppName, Build::AppVersion);
    instance.Listen();
    // Links handed over before the window exists (while the learner picks the language of a
    // first start) wait for it instead of being dropped.
    QStringList early;
    QMetaObject::Connection collecting = QObject::connect(
        &instance, &Instance::Received, [&early](const QStringList& requests) { early << requests; });

    // Disabled text without the embossed shadow.
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    QApplication::setPalette(palette);
    app.setStyleSheet(Shell::StyleSheet());

    bool opened = Database::Open();
    // A file another program holds is no damaged one: the learner closes that program and the
    // same file opens, untouched.
    while (opened && Database::InUse()) {
        if (!DbInUse())
            return EXIT_FAILURE;
        Database::Close();
        opened = Database::Open();
    }
    if (!Database::FailureText().isEmpty())
        qCWarning(Log::Database, "%s: %s", qUtf8Printable(Database::File()),
                  qUtf8Printable(Database::FailureText()));
    if (!opened)
        return DbFailure();
    Config::Load();
    // Before the first window: the integration is chosen when one is made.
    const bool openGlChosen = ChooseOpenGl(Config::Get().vgpu);
    SettleLanguage();
    QTranslator translator;
    const bool translated = ApplyLanguage(&translator);

    // Before any network access manager exists.
    Shell::InstallCaFile();

    int result = 0;
    {
        Win win;
        if (openGlChosen)
            qunsetenv("QT_XCB_GL_INTEGRATION");
        const auto activate = [&win](const QStringList& requests) {
            for (const QString& request : requests)
                if (Activation::IsRequest(request))
                    win.Activate(request);
        };
        QObject::connect(&instance, &Instance::Received, &win, [&win, activate](const QStringList& requests) {
            win.showNormal();
            win.raise();
            win.activateWindow();
            activate(requests);
        });
        QObject::disconnect(collecting);
        activate(arguments + early);
        result = QApplication::exec();
    }
    if (translated)
        QApplication::removeTranslator(&translator);
    Config::Unload();
    Database::Close();
    qCInfo(Log::Platform, "ended (%d)", result);
    Log::Uninstall();
    return result;
}

void Finish(int code)
{
    std::fflush(nullptr);
#ifdef VARNIO_LEAK_CHECK
    __lsan_do_leak_check();
#endif
#ifdef Q_OS_WIN
    // No PulseAudio there, and the DLLs' destructors run at process detach whichever way it ends.
    std::exit(code);
#else
    _exit(code);
#endif
}

} // namespace Startup
