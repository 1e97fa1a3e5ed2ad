#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// The small shell shared by every part of the program: theme colours, the style sheet, the
// service and help addresses, the pixmap table and the title metrics.
namespace Theme {
inline constexpr const char* Accent = "#0c2c96";
inline constexpr const char* Side = "#031415";
inline constexpr const char* Text = "#FFF";
inline constexpr const char* Heading = "#FFF";
inline constexpr const char* Success = "#00aa1b";
inline constexpr const char* Danger = "#e40d41";
inline constexpr const char* HandleStart = "#d5d7e5";
inline constexpr const char* HandleEnd = "#515ba4";
// Dark enough for white text and icons at 4.7:1 (the brighter #fe8d00 gave 2.3:1).
inline constexpr const char* Current = "#b35c00";
inline constexpr const char* CurrentText = "#FFF";
inline constexpr const char* Link = "#FF0";
} // namespace Theme

namespace Shell {

// The application style sheet, assembled from its fragments and the theme colours.
QString StyleSheet();

// "https://" + ServiceHost + "/?p=1&v=33&u=<publisher>".
QString ServiceUrl();
// ServiceUrl with its "?" replaced by path + "?" (for GET requests with a path).
QString ServiceUrl(const QString& path);

// HelpHost + "/" + the first two letters of the language in lower case. Set once at start-up.
QString HelpBase();
void SetHelpBase(const QString& language);
// "https://" + HelpBase + "/player/help/" + anchor.
QString HelpUrl(const QString& anchor);

// U+200E when the interface runs left to right, U+200F otherwise.
QChar DirectionMark();

// An SVG resource drawn size by size logical pixels at the screen's pixel ratio; a missing or
// broken file gives an empty pixmap.
QPixmap RenderSvg(const QString& file, int size);

// The shared pixmap table ("vid", "aud", "exm", "txt", "dls", "uw", "ub", "dw", "db"); a missing
// key yields an empty pixmap. Filled when the main window is built.
void FillIcons();
QPixmap Icon(const QString& key);

// A PNG resource (empty when missing or broken). Read as what it is: asked to detect the format,
// Qt loads every image format plug-in to ask whether it reads the file.
QPixmap Png(const QString& resource);

// The program's icon.
QIcon AppIcon();

// The family the three application fonts make together, the interface font.
QString FontFamily();

// Font metrics of the klfont family sized so that the average character is about 78 px wide.
void MakeTitleMetrics();
const QFontMetrics& TitleMetrics();

// Trusts the extra CA certificate file named by the build setting, if any, for every TLS
// connection of the process. Call before any network access manager exists.
void InstallCaFile();

} // namespace Shell
