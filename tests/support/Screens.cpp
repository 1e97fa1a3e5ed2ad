/*
 * Changes fonts, style sheet, translator and writing direction on the global qApp, so the
 * application object must exist before a Look or Language is made and still be there when it goes.
 */
#include "Screens.h"

#include "app/Shell.h"

#include <QApplication>
#include <QFontDatabase>

namespace Screens {

QString Folder()
{
    return qEnvironmentVariable("VARNIO_SCREENS");
}

Look::Look()
{
    for (const char* face : {"fn", "fb", "ft"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/font/%1.ttf").arg(QLatin1String(face)));
    qApp->setStyleSheet(Shell::StyleSheet());
}

Look::~Look()
{
    qApp->setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(QString());
}

Language::Language(const QString& name)
    : english_(name == QLatin1String("English")), suffix_(name.left(2).toLower())
{
    translator_.load(QStringLiteral(":/qm/") + name);
    qApp->installTranslator(&translator_);
    qApp->setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
}

// Leaves the writing direction as the constructor set it; Look's destructor resets that.
Language::~Language()
{
    qApp->removeTranslator(&translator_);
}

} // namespace Screens
