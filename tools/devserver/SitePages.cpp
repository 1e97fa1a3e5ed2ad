/*
 * Builds the help and product pages from a decoded path, keeping no page state between calls. Page
 * splits the path into parts, compares their number and form with the known routes and returns at
 * the first match; a path that matches none falls through to the 404 page at the end. Texts go
 * through Paragraph, which escapes them, and then Html, which puts the frame around them.
 */
#include "tools/devserver/SitePages.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct Topic {
    const char* anchor;
    const char* title;
    const char* text;
};

// Help topics the program links to; any other anchor still gets a page.
const Topic Topics[] = {
    {"downloads", "Downloads",
     "The download list fetches media ahead of time. Downloads may be limited to a nightly window "
     "in the settings. A row with an error icon can be reset with the refresh button."},
    {"setting", "Settings",
     "Choose the language, the storage folder, the video renderer, the read-ahead cache and the "
     "nightly download window."},
    {"network", "Network problems",
     "The player could not reach the course server or the content network. Check the connection and try "
     "again."},
};

// The title is escaped here but the body goes in as it is, so callers must pass finished HTML, as
// Paragraph returns. One arg call with all four values fills the markers in a single pass: a title
// of "Help: %4" stays as it is and does not pull in the body.
QString Html(const QString& lang, const QString& title, const QString& body)
{
    const bool rtl =
        lang == QLatin1String("fa") || lang == QLatin1String("ar") || lang == QLatin1String("ku");
    return QStringLiteral("<!DOCTYPE html>\n<html lang='%1' dir='%2'><head><meta charset='utf-8'>"
                          "<title>%3</title></head><body><h1>%3</h1>%4</body></html>\n")
        .arg(lang.toHtmlEscaped(), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"), title.toHtmlEscaped(),
             body);
}

QString Paragraph(const QString& text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// 24 lowercase hex digits, so the words "player" and "download" cannot pass for an id and the
// routes below do not overlap.
bool IsId(const QString& s)
{
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{24}$"));
    return id.match(s).hasMatch();
}

} // namespace

namespace SitePages {

QByteArray Page(const QString& path, int* status)
{
    *status = 200;
    // Empty parts are dropped, so "/help/en/player/" and "/help/en/player" both give help, en,
    // player.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString root = parts.value(0);
    static const QRegularExpression language(QStringLiteral("^[a-z]{2}$"));

    if (root == QLatin1String("site")) {
        if (parts.size() == 1)
            return Html(QStringLiteral("en"), QStringLiteral("Varnio"),
                        Paragraph(
                            QStringLiteral("Varnio plays online courses on your desktop, also offline.")))
                .toUtf8();
        // The path has the course id last but the text names it first, hence the swapped
        // arguments.
        if (parts.size() == 3 && IsId(parts[1]) && IsId(parts[2]))
            return Html(QStringLiteral("en"), QStringLiteral("Course support"),
                        Paragraph(QStringLiteral("Support for course %1 of %2.").arg(parts[2], parts[1])))
                .toUtf8();
    } else if (root == QLatin1String("help")) {
        const QString lang = parts.value(1);
        // "/help" falls back to English and "/help/fa" keeps its own language; "/help/xyz" matches
        // nothing and ends as 404.
        if (parts.size() <= 2 && (parts.size() == 1 || language.match(lang).hasMatch()))
            return Html(parts.size() == 2 ? lang : QStringLiteral("en"), QStringLiteral("Help"),
                        Paragraph(QStringLiteral("Help pages of the player.")))
                .toUtf8();
        if (language.match(lang).hasMatch()) {
            const QStringList rest = parts.mid(2);
            // The text is taken by index, so the network topic must stay third in Topics.
            if (rest == QStringList{QStringLiteral("player")})
                return Html(lang, QStringLiteral("Network help"), Paragraph(QLatin1String(Topics[2].text)))
                    .toUtf8();
            if (rest.size() == 3 && rest[0] == QLatin1String("player") && rest[1] == QLatin1String("help")) {
                for (const Topic& t : Topics) {
                    if (rest[2] == QLatin1String(t.anchor))
                        return Html(lang, QLatin1String(t.title), Paragraph(QLatin1String(t.text))).toUtf8();
                }
                // An unknown anchor such as "faq" gives the title "Help: faq", and the status
                // stays 200.
                return Html(lang, QStringLiteral("Help: %1").arg(rest[2]),
                            Paragraph(QStringLiteral("Help on \"%1\".").arg(rest[2])))
                    .toUtf8();
            }
            if (rest.size() == 3 && rest[0] == QLatin1String("download") && IsId(rest[1]) && IsId(rest[2]))
                return Html(lang, QStringLiteral("Course downloads"),
                            Paragraph(QStringLiteral("Downloads of course %1 of %2.").arg(rest[2], rest[1])))
                    .toUtf8();
            if (rest.size() == 2 && IsId(rest[0]) && IsId(rest[1]))
                return Html(lang, QStringLiteral("Course support"),
                            Paragraph(QStringLiteral("Support for course %1 of %2.").arg(rest[1], rest[0])))
                    .toUtf8();
        }
    }
    *status = 404;
    return Html(QStringLiteral("en"), QStringLiteral("Not found"),
                Paragraph(QStringLiteral("No page at %1.").arg(path)))
        .toUtf8();
}

} // namespace SitePages
