#include "app/Activation.h"
#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/Instance.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/Win.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QThread>
#include <QTranslator>

namespace {

// Everything between the application object and its destruction, in start-up order.
int Run(QApplication& app)
{
    // Together these faces make the family klfont; a missing file leaves Qt's fallback font.
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/ft.ttf"));
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    QApplication::setApplicationVersion(QString::fromUtf8(Build::AppVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon")));

    // One program per data folder: a later start hands its course links and codes to the
    // running one, so two processes never share the database and the cache files.
    Instance instance;
    const QStringList arguments = QApplication::arguments().mid(1);
    if (instance.Forward(arguments))
        return 0;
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

    if (!Database::Open())
        return Startup::DbFailure();
    Config::Load();
    // Before the first window: the integration is chosen when one is made.
    const bool openGlChosen = Startup::ChooseOpenGl(Config::Get().vgpu);
    Startup::SettleLanguage();
    QTranslator translator;
    const bool translated = Startup::ApplyLanguage(&translator);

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
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication::setAttribute(Qt::AA_UseDesktopOpenGL);

    QApplication app(argc, argv);
    return Run(app);
}
