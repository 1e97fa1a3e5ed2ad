/*
 * Supplies the build settings: some are fixed at compile time, the others are looked up in the
 * environment first and fall back to the compiled-in default.
 */
#include "app/Build.h"

#include "BuildSettings.h"

#include <QByteArray>

namespace {

QString Setting(const char* env, const char* fallback)
{
    const QByteArray value = qgetenv(env);
    // The test is for null, not empty: a variable set to an empty value still replaces the
    // default.
    return value.isNull() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}

} // namespace

namespace Build {

const char* const AppName = BuildDefaults::AppName;
const char* const AppVersion = BuildDefaults::AppVersion;
// A const at namespace scope is local to its file by default; the extern declarations in the
// header make these four visible elsewhere.
const int BuildNumber = BuildDefaults::BuildNumber;
const bool Branding = BuildDefaults::Branding;

// One line a setting: it reads as the table it is.
// clang-format off
QString PublisherId() { return QString::fromLatin1(BuildDefaults::PublisherId); }
// The environment is read at each call, so nothing is cached between calls.
QString ServiceHost() { return Setting("VARNIO_SERVICE_HOST", BuildDefaults::ServiceHost); }
QString HelpHost() { return Setting("VARNIO_HELP_HOST", BuildDefaults::HelpHost); }
QString DefaultLanguage() { return Setting("VARNIO_DEFAULT_LANGUAGE", BuildDefaults::DefaultLanguage); }
QString Languages() { return Setting("VARNIO_LANGUAGES", BuildDefaults::Languages); }
QString ArrowVariant() { return QString::fromLatin1(BuildDefaults::ArrowVariant); }
QString WebSite() { return Setting("VARNIO_WEBSITE", BuildDefaults::WebSite); }
QString CdnDomain() { return Setting("VARNIO_CDN_DOMAIN", BuildDefaults::CdnDomain); }
QString CdnLabel() { return Setting("VARNIO_CDN_LABEL", BuildDefaults::CdnLabel); }
QString CaFile() { return Setting("VARNIO_CA_FILE", BuildDefaults::CaFile); }
// clang-format on

QString CdnHost(int n)
{
    // A pattern without a place marker gives the same label for every n.
    return CdnLabel().arg(n);
}

} // namespace Build
