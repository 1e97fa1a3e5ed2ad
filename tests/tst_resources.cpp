// The compiled-in fonts, icons and skin art, checked through the same resource paths and Qt
// classes the program uses.
//
// With VARNIO_ICON_SHEET set to a file name, sheet() also saves its contact sheet of every icon
// at the sizes the program shows it, followed by the exam rule glyphs (docs/icons.png).

#include "support/TestMain.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtEndian>
#include <QtTest>

#include <functional>

namespace {

const char* const Faces[] = {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"};

// The exam view puts these in front of its rules: duration, prerequisite, mark, retake, passed.
const char16_t RuleGlyphs[] = {0xE000, 0xE001, 0xE002, 0xE003, 0xE004};

struct Ink {
    int pixels = 0;       // pixels with visible alpha
    double luminance = 0; // mean luminance (0..255) of those pixels
    double red = 0, green = 0, blue = 0;
};

Ink Measure(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) < 60)
                continue;
            ++ink.pixels;
            // Un-premultiplied channels, so that antialiased edges do not darken the average.
            ink.red += qRed(c);
            ink.green += qGreen(c);
            ink.blue += qBlue(c);
        }
    }
    if (ink.pixels) {
        ink.red /= ink.pixels;
        ink.green /= ink.pixels;
        ink.blue /= ink.pixels;
        ink.luminance = 0.299 * ink.red + 0.587 * ink.green + 0.114 * ink.blue;
    }
    return ink;
}

QImage RenderSvg(const QByteArray& svg, int size)
{
    QSvgRenderer renderer(svg);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The family names of a TrueType file's legacy name records (name ID 1, Windows platform), the
// ones Windows' font list groups faces by; fontconfig goes by the typographic name instead.
QStringList LegacyFamilies(const QByteArray& file)
{
    const auto u16 = [&](int at) {
        return at + 2 <= file.size() ? qFromBigEndian<quint16>(file.constData() + at) : 0;
    };
    const auto u32 = [&](int at) {
        return at + 4 <= file.size() ? qFromBigEndian<quint32>(file.constData() + at) : 0;
    };
    QStringList families;
    for (int table = 0; table < u16(4); ++table) {
        const int entry = 12 + 16 * table;
        if (file.mid(entry, 4) != "name")
            continue;
        const int name = int(u32(entry + 8));
        const int strings = name + u16(name + 4);
        for (int record = 0; record < u16(name + 2); ++record) {
            const int at = name + 6 + 12 * record;
            if (u16(at) != 3 || u16(at + 6) != 1)
                continue;
            const QByteArray text = file.mid(strings + u16(at + 10), u16(at + 8));
            QString family;
            for (int i = 0; i + 1 < text.size(); i += 2)
                family += QChar(qFromBigEndian<quint16>(text.constData() + i));
            families << family;
        }
    }
    return families;
}

QFont Klfont(int weight, int pixelSize)
{
    QFont font(QStringLiteral("klfont"));
    font.setWeight(weight);
    font.setPixelSize(pixelSize);
    return font;
}

// Every icon with the sizes it is shown at, and the colour it must read as.
struct IconUse {
    const char* name;
    QVector<int> sizes;
    const char* tone; // "light" on the dark theme, "dark" for light backgrounds, or a colour
};

const QVector<IconUse>& Icons()
{
    static const QVector<IconUse> icons = {
        {"vid", {13}, "light"},           {"aud", {13}, "light"},           {"exm", {13}, "light"},
        {"txt", {13}, "light"},           {"dls", {13}, "light"},           {"arrow", {15}, "light"},
        {"arrow_b", {12, 15}, "dark"},    {"play", {18, 20}, "light"},      {"pause", {18, 20}, "light"},
        {"play_on", {18, 20}, "accent"},  {"pause_on", {18, 20}, "accent"}, {"volume", {24}, "light"},
        {"side", {22}, "light"},          {"side_on", {22}, "light"},       {"side_on_v", {22}, "light"},
        {"pin", {16}, "light"},           {"pin_on", {16}, "light"},        {"min", {16}, "light"},
        {"max", {16}, "light"},           {"norm", {16}, "light"},          {"full", {16}, "light"},
        {"close", {10, 16, 18}, "light"}, {"a1l", {18}, "light"},           {"a1r", {18}, "light"},
        {"search", {18}, "light"},        {"help", {18}, "light"},          {"download", {18}, "light"},
        {"setting", {18}, "light"},       {"refresh", {18}, "light"},       {"error", {16, 80}, "red"},
        {"errory", {80}, "yellow"},       {"grip", {16}, "light"},
    };
    return icons;
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void faces_data();
    void faces();
    void ruleGlyphs_data();
    void ruleGlyphs();
    void icons_data();
    void icons();
    void volumeWaves();
    void timeEditArrows_data();
    void timeEditArrows();
    void skin_data();
    void skin();
    void sheet();

private:
    QVector<int> fontIds_;
};

void TestResources::initTestCase()
{
    for (const char* face : Faces)
        fontIds_ << QFontDatabase::addApplicationFont(QString::fromLatin1(face));
}

void TestResources::faces_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("style");
    QTest::newRow("fn regular") << 0 << int(QFont::Normal) << "Regular";
    QTest::newRow("fb bold") << 1 << int(QFont::Bold) << "Bold";
    QTest::newRow("ft light") << 2 << int(QFont::Light) << "Light";
}

void TestResources::faces()
{
    QFETCH(int, face);
    QFETCH(int, weight);
    QFETCH(QString, style);
    const int id = fontIds_.value(face, -1);
    QVERIFY2(id >= 0, Faces[face]);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("klfont")});
    // The same family in the record Windows goes by, or there the face is a family of its own.
    QFile file(QString::fromLatin1(Faces[face]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList legacy = LegacyFamilies(file.readAll());
    QVERIFY(!legacy.isEmpty());
    QCOMPARE(QSet<QString>(legacy.begin(), legacy.end()), QSet<QString>{QStringLiteral("klfont")});

    // Asking for the family at the weight must land on this face, not on a synthesised one.
    const QFont font = Klfont(weight, 20);
    const QFontInfo info(font);
    QCOMPARE(info.family(), QStringLiteral("klfont"));
    QCOMPARE(info.styleName(), style);

    // Latin, Persian, Arabic and Kurdish letters, Persian digits.
    const QFontMetricsF metrics(font);
    for (char32_t c : {U'A', U'z', U'پ', U'گ', U'ع', U'ە', U'ڕ', U'ێ', U'ۆ', U'۱'})
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(QString::number(c, 16)));
}

void TestResources::ruleGlyphs_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QChar>("glyph");
    for (int weight : {int(QFont::Light), int(QFont::Normal), int(QFont::Bold)})
        for (char16_t g : RuleGlyphs)
            QTest::addRow("U+%04X weight %d", unsigned(g), weight) << weight << QChar(g);
}

void TestResources::ruleGlyphs()
{
    QFETCH(int, weight);
    QFETCH(QChar, glyph);
    const QFont font = Klfont(weight, 64);
    const QFontMetricsF metrics(font);
    QVERIFY(metrics.inFont(glyph));

    // The glyph stands on the baseline and reaches no higher than the capitals.
    const QRectF cap = metrics.boundingRect(QLatin1Char('H'));
    const QRectF box = metrics.boundingRect(glyph);
    QVERIFY2(box.bottom() <= 1.0, qPrintable(QString::number(box.bottom())));
    QVERIFY2(box.top() >= cap.top() - 2.0, qPrintable(QStringLiteral("%1 %2").arg(box.top()).arg(cap.top())));
    QVERIFY2(box.height() >= 0.6 * cap.height(), qPrintable(QString::number(box.height())));
    QVERIFY(metrics.horizontalAdvance(glyph) >= box.width());

    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(10, 80), QString(glyph));
    painter.end();
    const Ink ink = Measure(image);
    // A drawn shape, not a hollow box or a dot: a fair share of its cap-height square is inked.
    QVERIFY2(ink.pixels > 0.08 * cap.height() * cap.height(), qPrintable(QString::number(ink.pixels)));
}

void TestResources::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("tone");
    for (const IconUse& use : Icons())
        for (int size : use.sizes)
            QTest::addRow("%s %d", use.name, size) << QString::fromLatin1(use.name) << size << use.tone;
}

void TestResources::icons()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, tone);
    const QString path = QStringLiteral(":/img/") + name + QStringLiteral(".svg");

    QSvgRenderer renderer(path);
    QVERIFY2(renderer.isValid(), qPrintable(path));
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));

    // The way BButton and the pixmap table load them.
    const QPixmap pixmap = QIcon(path).pixmap(size, size);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(size, size));
    const Ink ink = Measure(pixmap.toImage());
    QVERIFY2(ink.pixels >= size / 2, qPrintable(QString::number(ink.pixels)));
    // Not a filled square either: every icon leaves most of its corners empty.
    QVERIFY2(ink.pixels < size * size * 0.8, qPrintable(QString::number(ink.pixels)));

    if (tone == QLatin1String("light")) {
        QVERIFY2(ink.luminance > 200, qPrintable(QString::number(ink.luminance)));
    } else if (tone == QLatin1String("dark")) {
        QVERIFY2(ink.luminance < 100, qPrintable(QString::number(ink.luminance)));
    } else if (tone == QLatin1String("accent")) {
        // The accent blue with white on it.
        QVERIFY(ink.blue > ink.red + 40);
    } else if (tone == QLatin1String("red")) {
        QVERIFY(ink.red > ink.green + 60 && ink.red > ink.blue + 60);
    } else if (tone == QLatin1String("yellow")) {
        QVERIFY(ink.red > ink.blue + 80 && ink.green > ink.blue + 60);
    }
}

void TestResources::volumeWaves()
{
    QFile file(QStringLiteral(":/img/volume.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // The gain control rewrites exactly these two styles: the inner wave first, the outer second.
    QCOMPARE(svg.count("opacity: 1;"), 1);
    QCOMPARE(svg.count("opacity: 0;"), 1);
    QVERIFY(svg.indexOf("opacity: 1;") < svg.indexOf("opacity: 0;"));

    auto waves = [&svg](const char* inner, const char* outer) {
        QByteArray text = svg;
        text.replace("opacity: 1;", QByteArray("opacity: ") + inner + ";");
        text.replace("opacity: 0;", QByteArray("opacity: ") + outer + ";");
        return Measure(RenderSvg(text, 48)).pixels;
    };
    const int muted = waves("0", "0");
    const int half = waves("1", "0");
    const int full = waves("1", "1");
    const int beyond = waves("2", "1"); // gain 100: the renderer clamps the inner wave's 2
    QVERIFY2(muted < half && half < full,
             qPrintable(QStringLiteral("%1 %2 %3").arg(muted).arg(half).arg(full)));
    QCOMPARE(beyond, full);
    QCOMPARE(Measure(RenderSvg(svg, 48)).pixels, half);
}

void TestResources::timeEditArrows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("up");
    QTest::newRow("up") << ":/img/arw_up.png" << true;
    QTest::newRow("down") << ":/img/arw_down.png" << false;
}

void TestResources::timeEditArrows()
{
    QFETCH(QString, path);
    QFETCH(bool, up);
    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 16 && image.height() <= 16);
    // The pointed end is narrower than the base.
    QImage top = image.copy(0, 0, image.width(), image.height() / 2);
    QImage bottom = image.copy(0, image.height() - image.height() / 2, image.width(), image.height() / 2);
    QCOMPARE(Measure(top).pixels < Measure(bottom).pixels, up);
}

void TestResources::skin_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::newRow("window icon") << ":/skin/icon" << 32;
    QTest::newRow("idle logo") << ":/skin/logo" << 150;
}

void TestResources::skin()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    // The names carry no suffix, so the format comes from the content.
    const QPixmap pixmap(path);
    QVERIFY(!pixmap.isNull());
    QVERIFY2(pixmap.width() >= size * 2 && pixmap.height() == pixmap.width(),
             "sharp at its size on a doubled-density screen");
    const QPixmap shown = QIcon(path).pixmap(size, size);
    QCOMPARE(shown.size(), QSize(size, size));
    const Ink ink = Measure(shown.toImage());
    QVERIFY(ink.pixels > size * size / 2);
    QVERIFY(ink.blue > ink.red); // the accent colour
}

void TestResources::sheet()
{
    const int sizes[] = {13, 15, 16, 18, 20, 22, 24, 80};
    const int rowHeight = 92, columnWidth = 600, columns = 2, label = 110;
    const int rows = (Icons().size() + 2 + columns - 1) / columns;
    QImage image(columnWidth * columns, rows * rowHeight + 250, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x1b, 0x1d, 0x22));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    int index = 0;
    auto cell = [&](const QString& name, bool lightBackground,
                    const std::function<void(int x, int y)>& draw) {
        const int x = (index % columns) * columnWidth + 12, y = (index / columns) * rowHeight + 6;
        ++index;
        if (lightBackground)
            painter.fillRect(x + label - 8, y, columnWidth - label - 16, rowHeight - 8,
                             QColor(0xf0, 0xf0, 0xf0));
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.setFont(Klfont(QFont::Normal, 14));
        painter.drawText(QRect(x, y, label - 12, rowHeight - 8), Qt::AlignVCenter, name);
        draw(x + label, y + (rowHeight - 8) / 2);
    };
    for (const IconUse& use : Icons()) {
        const QString name = QString::fromLatin1(use.name);
        const QIcon icon(QStringLiteral(":/img/") + name + QStringLiteral(".svg"));
        cell(name, name == QLatin1String("arrow_b"), [&](int x, int middle) {
            for (int size : sizes) {
                painter.drawPixmap(x, middle - size / 2, icon.pixmap(size, size));
                x += size + 10;
            }
        });
    }
    for (const QString& skin : {QStringLiteral("icon"), QStringLiteral("logo")}) {
        const QIcon icon(QStringLiteral(":/skin/") + skin);
        cell(QStringLiteral("skin/") + skin, false, [&](int x, int middle) {
            for (int size : {16, 32, 80}) {
                painter.drawPixmap(x, middle - size / 2, icon.pixmap(size, size));
                x += size + 10;
            }
        });
    }

    const QString rules = QStringLiteral("\uE000 \uE001 \uE002 \uE003 \uE004 ") + QStringLiteral("مدت آزمون");
    int y = rows * rowHeight + 55;
    painter.setPen(Qt::white);
    for (int weight : {int(QFont::Light), int(QFont::Normal), int(QFont::Bold)}) {
        painter.setFont(Klfont(weight, 44));
        painter.drawText(24, y, rules);
        painter.setFont(Klfont(weight, 15));
        painter.drawText(680, y - 12, rules + QStringLiteral("  Exam 12"));
        y += 66;
    }
    painter.end();
    QVERIFY(Measure(image).pixels > 0);

    const QString target = qEnvironmentVariable("VARNIO_ICON_SHEET");
    if (!target.isEmpty())
        QVERIFY(image.save(target));
}

VARNIO_TEST_MAIN(TestResources)
#include "tst_resources.moc"
