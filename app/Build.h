#pragma once

#include <QString>

// Build settings of this deployment. The compiled-in defaults come from CMake; the host
// settings can be overridden by environment variables so that tests and the demo can point a
// built program at a stand-in server on other ports:
//   VARNIO_SERVICE_HOST, VARNIO_HELP_HOST, VARNIO_WEBSITE, VARNIO_CDN_DOMAIN, VARNIO_CDN_LABEL,
//   VARNIO_CA_FILE (an extra CA certificate file to trust), VARNIO_LANGUAGES,
//   VARNIO_DEFAULT_LANGUAGE.
namespace Build {

extern const char* const AppName;
extern const char* const AppVersion;
extern const int BuildNumber;
extern const bool Branding;

QString PublisherId();
QString ServiceHost();
QString HelpHost();
QString DefaultLanguage();
QString Languages();
QString ArrowVariant();
QString WebSite();
QString CdnDomain();
QString CdnLabel();
QString CaFile();

// Host label of content host n, e.g. "127.0.3" for the pattern "127.0.%1".
QString CdnHost(int n);

} // namespace Build
