#pragma once

#include <QByteArray>
#include <QString>

// The help site and the product web site of the stand-in: small static HTML pages that the
// program opens in the learner's browser.
//   /help/<language>/player/help/<anchor>   help on one topic
//   /help/<language>/player/                network help
//   /help/<language>/<lid>/<cid>            a course's support page
//   /help/<language>/download/<lid>/<cid>   a course's download page
//   /site/ and /site/<lid>/<cid>            the product site and its course support pages
namespace SitePages {

// The page for a decoded path; status becomes 200, or 404 for an unknown page.
QByteArray Page(const QString& path, int* status);

} // namespace SitePages
