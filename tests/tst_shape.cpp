// ctest: platform=xcb
// ctest: timeout=600
// The picture's shape as the learner sees it, played through the real engine into the main
// area: pixels that are not square shown at their display aspect (given by the codec, or only by
// the container), a rotated phone video shown upright; in the raster and the OpenGL view, and
// in the size the engine reports.
#include "support/ShapeMedia.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"
#include "course/WContent.h"
#include "player/Decoder.h"
#include "player/MVideoG.h"
#include "player/WMain.h"

#include <QJsonObject>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kId = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babb");

// Where the test pictures' red and blue halves lie on the screen.
struct Seen {
    QRect picture; // what holds either colour
    QPoint red;    // the centres of each
    QPoint blue;
};

Seen Look(const QImage& image, const QPoint& offset)
{
    Seen seen;
    qint64 redX = 0, redY = 0, reds = 0, blueX = 0, blueY = 0, blues = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
            const bool blue = c.blue() > 150 && c.green() < 90 && c.red() < 90;
            if (!red && !blue)
                continue;
            seen.picture |= QRect(x, y, 1, 1);
            (red ? redX : blueX) += x;
            (red ? redY : blueY) += y;
            ++(red ? reds : blues);
        }
    }
    seen.picture.translate(offset);
    if (reds > 0 && blues > 0) {
        seen.red = QPoint(int(redX / reds), int(redY / reds)) + offset;
        seen.blue = QPoint(int(blueX / blues), int(blueY / blues)) + offset;
    }
    return seen;
}

// The side of the picture the red half is on.
QString RedSide(const Seen& seen)
{
    const QPoint d = seen.red - seen.blue;
    if (std::abs(d.x()) > std::abs(d.y()))
        return d.x() < 0 ? QStringLiteral("left") : QStringLiteral("right");
    return d.y() < 0 ? QStringLiteral("top") : QStringLiteral("bottom");
}

} // namespace

class TestShape : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTemporaryDir folder_;

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        for (int kind = ShapeMedia::AspectInCodec; kind <= ShapeMedia::Rotate270; ++kind)
            QVERIFY2(!ShapeMedia::Path(ShapeMedia::Kind(kind)).isEmpty(), qPrintable(ShapeMedia::Error()));
    }
    void cleanupTestCase()
    {
        Config::Get().vgpu = false;
        storage_.CloseDatabase();
    }

    void shape_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("red");
        const QList<std::tuple<const char*, ShapeMedia::Kind, QSize, const char*>> media{
            {"aspect in the codec (MPEG-TS)", ShapeMedia::AspectInCodec, QSize(427, 240), "top"},
            {"aspect in MP4's pasp over the codec's square", ShapeMedia::AspectPasp, QSize(427, 240), "top"},
            {"Matroska display size only", ShapeMedia::AspectMkvDisplay, QSize(427, 240), "top"},
            {"Matroska display aspect only", ShapeMedia::AspectMkvRatio, QSize(427, 240), "top"},
            // Where ffmpeg itself turns them (its pictures of the same files).
            {"rotated 90", ShapeMedia::Rotate90, QSize(180, 320), "left"},
            {"rotated 180", ShapeMedia::Rotate180, QSize(320, 180), "bottom"},
            {"rotated 270", ShapeMedia::Rotate270, QSize(180, 320), "right"},
        };
        for (const auto& [name, kind, shown, red] : media) {
            for (const bool gpu : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, gpu ? "OpenGL" : "raster")))
                    << int(kind) << gpu << shown << red;
        }
    }
    void shape()
    {
        QFETCH(int, kind);
        QFETCH(bool, gpu);
        QFETCH(QSize, shown);
        QFETCH(QString, red);
        if (gpu && !MVideoG::Available())
            QSKIP("no OpenGL on this display");
        Config::Get().vgpu = gpu;
        const MediaItem item = ShapeMedia::CachedItem(folder_.path(), ShapeMedia::Kind(kind), kId);
        // The learner's row of a video lecture.
        WMedia row(1, QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(kId.toHex())}}, nullptr,
                   nullptr, QDir(), nullptr);
        static_cast<MediaItem&>(row) = item;

        WMain main;
        main.resize(640, 480);
        main.Init();
        main.SetCourse(QString(), QDir());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QSize started;
        Seen seen;
        {
            Decoder decoder;
            // As the window wires them.
            connect(&decoder, &Decoder::Started, &main, &WMain::Started, Qt::QueuedConnection);
            connect(&decoder, &Decoder::Started, this, [&](WMedia*, int w, int h) { started = QSize(w, h); });
            connect(&decoder, &Decoder::Paint, &main, &WMain::Paint, Qt::QueuedConnection);
            decoder.Size(main.size() * main.devicePixelRatioF());
            decoder.Course(QDir(folder_.path()), QString());
            decoder.PlayItem(row, &row);
            QTRY_VERIFY_WITH_TIMEOUT(started.isValid(), 30000);
            QWidget* view = main.VideoWidget();
            QVERIFY(gpu == (qobject_cast<QOpenGLWidget*>(view) != nullptr));
            // The picture as the view paints it, where it lies in the main area.
            const auto look = [&] {
                auto* gl = qobject_cast<QOpenGLWidget*>(view);
                seen = Look(gl ? gl->grabFramebuffer() : view->grab().toImage(), view->geometry().topLeft());
                return !seen.red.isNull() && seen.picture.width() > 100;
            };
            QTRY_VERIFY_WITH_TIMEOUT(look(), 30000);
            decoder.Stop(true);
        }
        QCoreApplication::sendPostedEvents(); // frames on their way are the main area's to free
        const QString said = QStringLiteral("picture at %1,%2 %3x%4, red on the %5")
                                 .arg(seen.picture.x())
                                 .arg(seen.picture.y())
                                 .arg(seen.picture.width())
                                 .arg(seen.picture.height())
                                 .arg(RedSide(seen));
        // Fitted to the 640x480 area at its display aspect, centred.
        const double aspect = double(shown.width()) / shown.height();
        QVERIFY2(std::abs(double(seen.picture.width()) / seen.picture.height() - aspect) < 0.03 * aspect,
                 qPrintable(said));
        QVERIFY2(seen.picture.width() >= 638 || seen.picture.height() >= 478, qPrintable(said));
        QVERIFY2(std::abs(seen.picture.center().x() - 320) <= 2 &&
                     std::abs(seen.picture.center().y() - 240) <= 2,
                 qPrintable(said));
        QCOMPARE(RedSide(seen), red);
        QCOMPARE(started, shown);
    }
};

VARNIO_TEST_MAIN(TestShape)
#include "tst_shape.moc"
