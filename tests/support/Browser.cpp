/*
 * Routes opened URLs into a list through QDesktopServices handlers that are registered and removed
 * with the object.
 */
#include "Browser.h"

#include <QDesktopServices>

namespace {
const char* const Schemes[] = {"https", "http", "file", "javascript", "ftp"};
}

Browser::Browser()
{
    // Qt calls the handler by this name, so Open must stay a slot.
    for (const char* scheme : Schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
}

Browser::~Browser()
{
    for (const char* scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void Browser::Open(const QUrl& url)
{
    opened.append(url);
}
