// Placeholder until the shell lands.
#include "app/Shell.h"

#include "app/Build.h"
#include "app/Config.h"

#include <QFont>

namespace {
QString g_helpBase;
QHash<QString, QPixmap> g_icons;
std::optional<QFontMetrics> g_titleMetrics;
} // namespace

namespace Shell {

QString StyleSheet() { return {}; }

QString ServiceUrl()
{
    return QStringLiteral("https://") + Build::ServiceHost() +
           QStringLiteral("/?p=%1&v=%2&u=%3").arg(1).arg(Build::BuildNumber).arg(Build::PublisherId());
}

QString ServiceUrl(const QString& path) { return ServiceUrl().replace(QLatin1Char('?'), path + QLatin1Char('?')); }

QString HelpBase() { return g_helpBase; }
void SetHelpBase(const QString& language)
{
    g_helpBase = Build::HelpHost() + QLatin1Char('/') + language.left(2).toLower();
}
QString HelpUrl(const QString& anchor)
{
    return QStringLiteral("https://") + g_helpBase + QStringLiteral("/player/help/") + anchor;
}

QChar DirectionMark() { return Config::Get().ltr ? QChar(0x200E) : QChar(0x200F); }

void FillIcons() {}
QPixmap Icon(const QString& key) { return g_icons.value(key); }

void MakeTitleMetrics() { g_titleMetrics.emplace(QFont(QStringLiteral("klfont"))); }
const QFontMetrics& TitleMetrics()
{
    if (!g_titleMetrics)
        MakeTitleMetrics();
    return *g_titleMetrics;
}

void InstallCaFile() {}

} // namespace Shell
