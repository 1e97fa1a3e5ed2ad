/*
 * Assembles the one style sheet, builds the service and help addresses, draws and caches pixmaps,
 * and extends the TLS trust of the process. Three globals carry state between calls: SetHelpBase
 * must run before HelpUrl, and FillIcons before Icon, while the title metrics fill themselves on
 * first use. Drawing and measuring need the application object, and the metrics also the
 * registered fonts. Startup::Run follows that order: fonts, style sheet, help base, CA file, then
 * the main window. The globals have no lock.
 */
#include "app/Shell.h"

#include "app/Build.h"
#include "app/Config.h"

#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSvgRenderer>
#include <QTransform>

namespace {

// Host and language part without a scheme, such as "host/en"; empty until SetHelpBase runs.
QString g_helpBase;
QHash<QString, QPixmap> g_icons;
// Optional because QFontMetrics has no default constructor and cannot be measured before the fonts
// are registered.
std::optional<QFontMetrics> g_titleMetrics;

// Both pointers refer to string constants that live as long as the process, so the table owns
// nothing.
struct Fragment {
    const char* text;
    const char* colour; // null where no theme colour follows
};

// Each fragment is followed by the theme colour of its row.
const Fragment kStyle[] = {
    {"Win {background: #000; border: 0px}WSide {background: ", Theme::Side},
    {"}#SHead {background: ", Theme::Accent},
    {"}#SHead QLabel {color: #FFF; font-size: 17px; font-weight:bold}QToolTip {font-family: klfont; "
     "font-size: 12px; background: #222; color: #FFF; padding: 2px}QLabel, QPushButton, QCheckBox, "
     "QRadioButton {color: ",
     Theme::Text},
    {"; font-family: klfont; font-size: 14px; padding: 0; border: none; outline: none; margin: "
     "0}QCheckBox::indicator {border: 2px solid ",
     Theme::Text},
    // Unchecked is an empty frame, checked a filled box with a tick: told apart at a glance.
    {"; border-radius: 3px; background-color: transparent; width: 10px; height: 10px; margin-left: "
     "2px}QCheckBox::indicator:checked {background-color: #FFF; image: url(:/img/check.svg)",
     nullptr},
    {"}QGroupBox {border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px solid ", Theme::Text},
    {"; border-radius: 7px; background-color: #FFF; width: 10px; height: "
     "10px}QRadioButton::indicator::checked {background-color: ",
     Theme::Accent},
    {"}QLineEdit, QTextEdit, QTimeEdit {padding: 0px; font-family: klfont; font-size: 14px; background: "
     "transparent; color: ",
     Theme::Text},
    {"; border: 1px solid #777; border-radius: 3px;}QTimeEdit:focus, QLineEdit:focus, QTextEdit:focus "
     "{border: 1px solid ",
     Theme::Accent},
    {";}QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: "
     "url(:/img/arw_down.png)}#search QLineEdit {border-top: 0; border-right: 0; border-left: 0px; "
     "border-bottom: 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px}#search "
     "QLineEdit::focus {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; "
     "border-radius: 0;}QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: #FFF; "
     "color: #444}QComboBox:disabled {background: #CCC; color: #777}QComboBox::drop-down {width: 28px; "
     "height: 28px; border: 0}QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: "
     "12px}QComboBox QAbstractItemView {selection-background-color: ",
     Theme::Accent},
    {"; selection-color: #FFF; border: 1px solid #999; background: #FFF; color: #444}QComboBox "
     "QAbstractItemView QScrollBar {background: #FFF}QComboBox QAbstractItemView QScrollBar::handle "
     "{background: #888}QScrollArea {background: transparent}QScrollArea > QWidget > QWidget {background: "
     "transparent}QScrollBar:horizontal {height: 2px; margin: 0}QScrollBar:vertical {width: 2px; margin: "
     "0}QScrollBar::handle {background: #777}QScrollBar::add-line, QScrollBar::sub-line {border: 0; height: "
     "0}QScrollBar::up-arrow, QScrollBar::down-arrow {border: 0; width: 0; height: 0}QScrollBar::add-page, "
     "QScrollBar::sub-page {background: none}QTextBrowser {background: #FFF; color: #000; border: 0; "
     "padding-top: 10px}QTextBrowser:focus {border: 0}QTextBrowser QScrollBar::handle {background: ",
     Theme::Accent},
    {"}QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: 2px}QSlider::handle "
     "{width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: "
     "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ",
     Theme::HandleStart},
    {", stop:1 ", Theme::HandleEnd},
    {")}QSlider::handle:hover {width: 12px; height: 12px}QDialog {background-color: #222}QDialog > #head "
     "{padding: 7px; border-bottom: 1px solid #000; background: #222}QDialog > #btns {background: #000; "
     "padding-top: 1px;}QDialog > #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: "
     "#222;}QDialog > #btns QPushButton::disabled {color: #AAA}QListWidget {border: none; "
     "show-decoration-selected: 0; outline: 0; font-family: klfont; font-size: 15px; color: #FFF; "
     "background: transparent}QListWidget:item {border: none; outline: none; height: 35px; padding-left: "
     "7px}QListWidget:item:selected {background: ",
     Theme::Accent},
    {"}QMenu {background-color: #222; padding: 1px}QMenu QFrame {background-color: #222}QMenu QLabel {color: "
     "#FFF; padding: 4px 50px 6px 5px; font-family: klfont}QMenu QLabel:hover {background: ",
     Theme::Accent},
    {"}QMenu::item {color: #FFF; padding: 4px 50px 6px 5px; font-family: klfont}QMenu::item:selected "
     "{background: ",
     Theme::Accent},
    {"}BButton:focus, WSlider:focus, WContent:focus, WSegHead:focus, WCourse:focus, #main > #focus {border: "
     "1px solid #FFF; border-radius: 3px}QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: "
     "16px}MError {background: rgba(0, 0, 0, "
     "80%)}MError #Foot {border-radius: 5px; background: #DDD}MError #Btns {border-radius: 5px; background: "
     "#000}MError QPushButton {padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; "
     "font-size: 13px}MLoad {background: rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: 3px; "
     "padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: 5px}#Body "
     "{background: #000}#submit {border-radius:5px; background: ",
     Theme::Success},
    {"}#submit QLabel {font-weight: bold; color: #FFF}#reset {background: ", Theme::Danger},
    {"; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; "
     "margin-top:15px}#error {color: ",
     Theme::Danger},
    {"}#main QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; font-weight:bold; "
     "margin-bottom: 5px; color: ",
     Theme::Heading},
    {"}#name {font-size: 14px; color: ", Theme::Heading},
    {"}#time {font-size: 11px; color: ", Theme::Text},
    {"}#desc {font-size: 13px; color: ", Theme::Text},
    {"}#course #name {font-size: 14px; font-weight: bold;}#pub {font-size: 13px; font-weight:bold; color: ",
     Theme::Text},
    {"}#size {font-size: 13px; font-weight:bold; color: ", Theme::Text},
    {"}WSegment > #head > #name {font-size: 15px; font-weight: bold}", nullptr},
};

// One drawing serves both arrow directions. The ratio is put on the result explicitly, so the
// turned arrow takes the same logical space as its source.
QPixmap Turned(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return {};
    QPixmap turned = pixmap.transformed(QTransform().rotate(180));
    turned.setDevicePixelRatio(pixmap.devicePixelRatio());
    return turned;
}

} // namespace

namespace Shell {

// The pixmap is made in device pixels and then labelled with the ratio: size 13 at ratio 2 gives
// 26 by 26 pixels that still lay out as 13 by 13.
QPixmap RenderSvg(const QString& file, int size)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    // qApp is null before the application object exists; the ratio then counts as 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    // A new pixmap has undefined content, and the SVG paints only its own shapes, so the rest must
    // be cleared first.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and returned. The pixmap's
        // own ratio is still 1 here, so the drawing fills all its device pixels.
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A row ends in the middle of a rule and the next one closes it: the first ends with "WSide
// {background: " plus "#031415", the second starts with "}#SHead". The order of the rows is
// therefore part of the syntax, and a row moved or dropped breaks its neighbours.
QString StyleSheet()
{
    QString sheet;
    for (const Fragment& fragment : kStyle) {
        sheet += QLatin1String(fragment.text);
        if (fragment.colour)
            sheet += QLatin1String(fragment.colour);
    }
    return sheet;
}

// The arg calls bind to the last literal alone, so a percent sign in the host is never taken for a
// place marker.
QString ServiceUrl()
{
    return QStringLiteral("https://") + Build::ServiceHost() +
           QStringLiteral("/?p=%1&v=%2&u=%3").arg(1).arg(Build::BuildNumber).arg(Build::PublisherId());
}

QString ServiceUrl(const QString& path)
{
    return ServiceUrl().replace(QLatin1Char('?'), path + QLatin1Char('?'));
}

QString HelpBase()
{
    return g_helpBase;
}

// Takes letters of the language's name, not an ISO code: "English" gives "en", but "German" gives
// "ge". The help folders have to be named the same way.
void SetHelpBase(const QString& language)
{
    g_helpBase = Build::HelpHost() + QLatin1Char('/') + language.left(2).toLower();
}

QString HelpUrl(const QString& anchor)
{
    return QStringLiteral("https://") + g_helpBase + QStringLiteral("/player/help/") + anchor;
}

// Reads the setting at each call, so it is right only after Startup::ApplyLanguage has set ltr
// from the catalogue.
QChar DirectionMark()
{
    return Config::Get().ltr ? QChar(0x200E) : QChar(0x200F);
}

// A second call draws everything again at the ratio of that moment; pixmaps handed out earlier
// stay as they were.
void FillIcons()
{
    g_icons.clear();
    for (const char* key : {"vid", "aud", "exm", "txt", "dls"})
        g_icons.insert(QLatin1String(key),
                       RenderSvg(QStringLiteral(":/img/%1.svg").arg(QLatin1String(key)), 13));
    const QPixmap up = RenderSvg(QStringLiteral(":/img/arrow.svg"), 15);
    const QPixmap upB = RenderSvg(QStringLiteral(":/img/arrow_b.svg"), 15);
    g_icons.insert(QStringLiteral("uw"), up);
    g_icons.insert(QStringLiteral("ub"), upB);
    g_icons.insert(QStringLiteral("dw"), Turned(up));
    g_icons.insert(QStringLiteral("db"), Turned(upB));
}

// value() rather than operator[], so asking for an unknown key adds no entry to the table.
QPixmap Icon(const QString& key)
{
    return g_icons.value(key);
}

QPixmap Png(const QString& resource)
{
    QImageReader reader(resource, "png");
    // The format given to the constructor is only the first one tried while detection is on; this
    // makes it the only one.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon AppIcon()
{
    return QIcon(Png(QStringLiteral(":/skin/icon")));
}

// The style sheet fragments spell this name out themselves, so a change here must be made there
// too.
QString FontFamily()
{
    return QStringLiteral("klfont");
}

// Measures the font at 100 points and scales in proportion, since character width grows about
// linearly with point size. If nothing can be measured, the font keeps its default size.
void MakeTitleMetrics()
{
    QFont font(FontFamily());
    QFont probe = font;
    probe.setPointSize(100);
    const int average = QFontMetrics(probe).averageCharWidth();
    // Sized so that an average character is about 78 px wide.
    if (average > 0) {
        // An average of 80 px at 100 points gives 97.5, cut to 97. The 78.0 keeps the division in
        // floating point; with integers, 78 / 80 would already be 0.
        const int points = int(78.0 / average * 100);
        if (points > 0)
            font.setPointSize(points);
    }
    g_titleMetrics.emplace(font);
}

// The metrics are kept from the first call on, so a call before the fonts are registered would
// hold on to the fallback font's widths.
const QFontMetrics& TitleMetrics()
{
    if (!g_titleMetrics)
        MakeTitleMetrics();
    return *g_titleMetrics;
}

void InstallCaFile()
{
    const QString file = Build::CaFile();
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
    // A missing or unreadable file ends here as well, with the default configuration untouched.
    if (extra.isEmpty()) {
        qWarning("CA file %s holds no certificate", qPrintable(file));
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // An explicit CA list switches off the on-demand loading of the system roots, so they are
    // listed too: the extra file adds trust, it never replaces the system's.
    QList<QSslCertificate> certificates = config.caCertificates();
    // Duplicates are skipped in both loops: a default list of A, system roots A and B and a file
    // with B and C give A, B, C.
    for (const QSslCertificate& certificate : QSslConfiguration::systemCaCertificates()) {
        if (!certificates.contains(certificate))
            certificates.append(certificate);
    }
    for (const QSslCertificate& certificate : extra) {
        if (!certificates.contains(certificate))
            certificates.append(certificate);
    }
    config.setCaCertificates(certificates);
    // Until this call only a local copy has changed; configurations taken from the default see the
    // longer list from here on.
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace Shell
