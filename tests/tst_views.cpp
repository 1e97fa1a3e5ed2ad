// ctest: platform=xcb
// The video and picture views on a real display: frames made with libswscale, padded planes,
// drawn by the raster view and by the OpenGL view (Mesa), read back and compared.
#include "app/Config.h"
#include "app/Shell.h"
#include "course/WContent.h"
#include "player/MImage.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include <QFontDatabase>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Checks the views by giving them synthetic frames and covers whose colours are known cell by
// cell, then reading back what was painted. PatternFrame draws the cells, converts them into a
// buffer made by NewFrame and hands the frame over; ComparePattern later looks for the same cells
// in the grabbed image. Ownership of a frame passes to the view or main area with the call, so the
// tests free none themselves. This counter, raised by CountFree and zeroed before each test row,
// shows when a frame was released. Geometry, blur and shader text are checked through static
// functions, without a widget.
int g_freed = 0;

// Runs when the last reference to the buffer goes, so a view that kept a second reference would
// leave the count unchanged. The delete[] must match the new[] in NewFrame.
void CountFree(void*, uint8_t* data)
{
    ++g_freed;
    delete[] data;
}

// A frame whose planes live in one buffer we allocate, with line sizes wider than the rows;
// the padding is filled with a colour the picture never has, so skew shows. Freeing the frame
// bumps g_freed.
AVFrame* NewFrame(AVPixelFormat format, int width, int height, const int linesize[3], int planes,
                  const int heights[3])
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Padding counts towards the size. A 160x90 YUV420P frame with padding 37 has lines of 197, 99
    // and 99 bytes, so it needs 197*90 + 2*99*45 = 26640 bytes.
    int size = 0;
    for (int i = 0; i < planes; ++i)
        size += linesize[i] * heights[i];
    auto* data = new uint8_t[size];
    memset(data, 0xC7, size_t(size));
    // The frame owns the memory through buf[0] alone; the plane pointers set below only point into
    // it. Freeing the frame drops this reference and so reaches CountFree.
    frame->buf[0] = av_buffer_create(data, size, CountFree, nullptr, 0);
    uint8_t* at = data;
    // Planes lie end to end in the one buffer. Entries past the plane count stay null, as
    // av_frame_alloc left them.
    for (int i = 0; i < planes; ++i) {
        frame->data[i] = at;
        frame->linesize[i] = linesize[i];
        at += linesize[i] * heights[i];
    }
    return frame;
}

// Read row by row with kColumns cells to a row, although the list is wrapped in pairs: the top row
// is red, green, blue, white. Pattern and ComparePattern use the same index, r * kColumns + c, and
// kColumns * kRows must not exceed the number of colours.
const QColor kCells[] = {Qt::red,       Qt::green,
                         Qt::blue,      Qt::white,
                         Qt::yellow,    Qt::cyan,
                         Qt::magenta,   QColor(128, 128, 128),
                         Qt::darkBlue,  QColor(255, 128, 0),
                         Qt::darkGreen, Qt::black};
constexpr int kColumns = 4;
constexpr int kRows = 3;

// Twelve cells of distinct colours, four across and three down.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Both edges come from multiplying before dividing, so neighbours share an edge and no
            // gap is left when the size does not divide evenly. At width 250 the edges are 0, 62,
            // 125, 187 and 250, giving cells 62 or 63 wide.
            const QRect cell(c * width / kColumns, r * height / kRows,
                             (c + 1) * width / kColumns - c * width / kColumns,
                             (r + 1) * height / kRows - r * height / kRows);
            painter.fillRect(cell, kCells[r * kColumns + c]);
        }
    }
    return image;
}

// The pattern converted by libswscale into a frame of the format with padded planes.
AVFrame* PatternFrame(AVPixelFormat format, int width, int height, int padding)
{
    // Must live until sws_scale returns, because src below points straight at its pixels.
    const QImage source = Pattern(width, height);
    const bool rgb = format == AV_PIX_FMT_RGB32;
    // Line sizes are in bytes, hence the factor 4 for RGB32. The extra 1 keeps chroma lines wider
    // than their pixels even with padding 0: at width 160 they are 81 bytes for 80 samples. A view
    // that assumes chroma lines as long as the picture is wide would show skew even in the "tight"
    // rows.
    const int linesize[3] = {rgb ? (width + padding) * 4 : width + padding, width / 2 + padding / 2 + 1,
                             width / 2 + padding / 2 + 1};
    // Chroma has half the rows in 4:2:0, which is exact only for even heights; the planar frames
    // made here are 90, 100 or 180 high. RGB32 uses just the first entry.
    const int heights[3] = {height, height / 2, height / 2};
    AVFrame* frame = NewFrame(format, width, height, linesize, rgb ? 1 : 3, heights);
    // Source and target have the same size, so this converts the pixel format without resizing the
    // picture.
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, format, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {int(source.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, src, stride, 0, height, frame->data, frame->linesize);
    sws_freeContext(sws);
    return frame;
}

// Samples the middle of every cell of a picture stretched over image and compares colours.
void ComparePattern(const QImage& image, int tolerance)
{
    // A failing check in this helper returns only from the helper, and the calling test runs on.
    // Callers therefore compare last, with nothing after it but restoring settings.
    QVERIFY(!image.isNull());
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // The middle of a cell is farthest from its borders, where scaling and shared chroma
            // samples mix colours. For a 320x180 image the points are x = 40, 120, 200, 280 and y
            // = 30, 90, 150.
            const int x = (2 * c + 1) * image.width() / (2 * kColumns);
            const int y = (2 * r + 1) * image.height() / (2 * kRows);
            const QColor got = image.pixelColor(x, y);
            const QColor want = kCells[r * kColumns + c];
            // The worst channel decides, so an error in one channel cannot be averaged away by two
            // good ones.
            const int diff = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                                       std::abs(got.blue() - want.blue())});
            if (diff > tolerance)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 at (%3,%4): got %5, want %6")
                                     .arg(c)
                                     .arg(r)
                                     .arg(x)
                                     .arg(y)
                                     .arg(got.name(), want.name())));
        }
    }
}

using ViewMaker = std::function<MVideo*(QWidget*)>;

// Gets from the view interface to the widget behind it, whichever concrete view that is. The
// result is null for a view that is no widget, and the callers use it unchecked.
QWidget* AsWidget(MVideo* view)
{
    return dynamic_cast<QWidget*>(view);
}

} // namespace

// Lets a ViewMaker travel through a QVariant, which the test data table needs for addColumn and
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ViewMaker)

class TestViews : public QObject {
    Q_OBJECT

private:
    TempStorage storage_;
    QJsonObject element_;

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        element_ = QJsonObject{{QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234567")},
                               {QStringLiteral("name"), QStringLiteral("Lecture")}};
    }
    void cleanupTestCase() { storage_.CloseDatabase(); }
    // Qt Test calls this before every data row, not just once per test function, so each row can
    // compare g_freed with absolute counts.
    void init() { g_freed = 0; }

    // The rows hold factories instead of views, because a view needs the parent widget that exists
    // only while the test runs. The explicit ViewMaker is needed since the streamed type must
    // match the column's.
    void ownership_data()
    {
        QTest::addColumn<ViewMaker>("make");
        QTest::newRow("raster") << ViewMaker([](QWidget* p) { return new MVideoC(p); });
        QTest::newRow("opengl") << ViewMaker([](QWidget* p) { return new MVideoG(p); });
    }

    // Each frame is the view's until the next frame, a positive Resize or the view's end.
    void ownership()
    {
        QFETCH(ViewMaker, make);
        const int lines[3] = {64, 0, 0};
        const int heights[3] = {4, 0, 0};
        auto frame = [&] { return NewFrame(AV_PIX_FMT_RGB32, 16, 4, lines, 1, heights); };

        // The parent is not shown, so isVisible would be false throughout. isHidden still tells an
        // explicitly hidden child from one that would appear with its parent.
        QWidget parent;
        MVideo* view = make(&parent);
        AVFrame* first = frame();
        view->SetFrame(first);
        QCOMPARE(view->Frame(), first);
        QCOMPARE(g_freed, 0);

        view->Resize(0, 0); // hides, keeps the frame
        QVERIFY(AsWidget(view)->isHidden());
        QCOMPARE(view->Frame(), first);
        QCOMPARE(g_freed, 0);

        AVFrame* hidden = frame(); // arrives while hidden: kept, the old one goes
        view->SetFrame(hidden);
        QCOMPARE(view->Frame(), hidden);
        QCOMPARE(g_freed, 1);

        view->Resize(640, 360); // shows and drops the frame
        QVERIFY(!AsWidget(view)->isHidden());
        QCOMPARE(view->Frame(), nullptr);
        QCOMPARE(g_freed, 2);

        view->SetFrame(frame());
        // Deleting the child takes it off the parent's list, so the parent does not delete it
        // again. The count goes from 2 to 3 only if the view's destructor frees the frame.
        delete AsWidget(view); // a view that goes while holding a frame frees it
        QCOMPARE(g_freed, 3);
    }

    // No item is started, yet Paint still has to take the frame over. The count is read while main
    // is alive, so the release must come from Paint and not from main's destructor.
    void paintWithoutView()
    {
        WMain main;
        main.Init();
        const int lines[3] = {64, 0, 0};
        const int heights[3] = {4, 0, 0};
        main.Paint(NewFrame(AV_PIX_FMT_RGB32, 16, 4, lines, 1, heights));
        QCOMPARE(g_freed, 1);
    }

    // Quality 1 is the finest and 3 the coarsest. Fragment shaders in GLSL ES need a default float
    // precision, so the source opens with one there; on the desktop it must start directly with
    // the varying.
    void fragmentSource_data()
    {
        QTest::addColumn<bool>("es");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("es low") << true << 3 << "precision lowp float;varying";
        QTest::newRow("es medium") << true << 2 << "precision mediump float;varying";
        QTest::newRow("es high") << true << 1 << "precision highp float;varying";
        QTest::newRow("desktop low") << false << 3 << "varying";
        QTest::newRow("desktop high") << false << 1 << "varying";
    }

    void fragmentSource()
    {
        QFETCH(bool, es);
        QFETCH(int, quality);
        QFETCH(QString, prefix);
        const QString source = MVideoG::FragmentSource(es, quality);
        QVERIFY2(source.startsWith(prefix), qPrintable(source));
        // Matched as text, tabs included, so even reformatting the shader fails here. GLSL fills
        // matrices by column: each group of three is what one component of yuv adds to red, green
        // and blue. Red is thus 1.2y + 1.6v, and blue 1.2y + 2.00u.
        QVERIFY(source.contains(QStringLiteral(
            "mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,\t\t0) * yuv;")));
        QVERIFY(source.endsWith(QStringLiteral("gl_FragColor = vec4(rgb, 1);}")));
    }

    // RGB32 must come back exactly, even doubled from 160 to 320 wide, since around a cell's
    // middle there is only one colour to mix. The YUV rows allow 12 for rounding in the conversion
    // there and back.
    void raster_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("width");
        QTest::newRow("rgb32 tight") << int(AV_PIX_FMT_RGB32) << 0 << 0 << 160;
        QTest::newRow("rgb32 padded") << int(AV_PIX_FMT_RGB32) << 9 << 0 << 160;
        // A frame of the OpenGL graph reaching the raster view is converted, not misread.
        QTest::newRow("yuv420p padded") << int(AV_PIX_FMT_YUV420P) << 37 << 12 << 160;
        // The engine's planar pictures made for the view's size.
        QTest::newRow("yuv420p at the view's size") << int(AV_PIX_FMT_YUV420P) << 0 << 12 << 320;
        // Rows have to be stepped by line size even when no scaling is needed: here 341 bytes for
        // 320 luma samples and 171 for 160 chroma samples.
        QTest::newRow("yuv420p at the view's size, padded") << int(AV_PIX_FMT_YUV420P) << 21 << 12 << 320;
    }

    void raster()
    {
        QFETCH(int, format);
        QFETCH(int, padding);
        QFETCH(int, tolerance);
        QFETCH(int, width);
        QWidget window;
        window.resize(400, 300);
        MVideoC view(&window);
        // The frame has to come after Resize, because a Resize to a positive size drops the frame
        // the view holds.
        view.Place(QPoint(20, 30), QSize(320, 180));
        view.Resize(320, 180);
        view.SetFrame(PatternFrame(AVPixelFormat(format), width, width * 9 / 16, padding));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = view.grab().toImage();
        QCOMPARE(image.size(), QSize(320, 180));
        ComparePattern(image, tolerance);
    }

    void openGL_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        // Even this row has chroma lines one byte longer than their samples. The last row has
        // lines of 263 and 132 bytes for 250 and 125 samples, so a luma line is not a multiple of
        // OpenGL's default four-byte row alignment.
        QTest::newRow("tight") << 160 << 90 << 0;
        QTest::newRow("padded") << 160 << 90 << 37;
        QTest::newRow("odd padding, wide") << 250 << 100 << 13;
    }

    void openGL()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padding);
        QWidget window;
        window.resize(500, 400);
        MVideoG view(&window);
        // The view is placed at twice the picture's size while Resize gets the frame's own size,
        // so the grabbed image shows whether the picture is stretched over the whole widget.
        view.Place(QPoint(0, 0), QSize(2 * width, 2 * height));
        view.Resize(width, height);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The context exists only once the widget has been initialised, which may come after the
        // window is exposed. Failed says something useful only after that, so it is asked next.
        QTRY_VERIFY(view.context() && view.context()->isValid());
        QVERIFY(!view.Failed());
        view.SetFrame(PatternFrame(AV_PIX_FMT_YUV420P, width, height, padding));
        const QImage image = view.grabFramebuffer();
        QCOMPARE(image.size(), QSize(2 * width, 2 * height) * view.devicePixelRatioF());
        // Wider than the raster limit of 12, which leaves room for the shader's rounded
        // coefficients, such as 1.2 where BT.601 has about 1.164.
        ComparePattern(image, 40);
    }

    // The main area keeps the picture's aspect ratio by placing the view; the OpenGL view then
    // fills its rectangle with the whole picture.
    void aspect()
    {
        Config::Get().vgpu = true;
        WMain main;
        main.resize(640, 480);
        main.Init();
        main.SetCourse(QString(), QDir());
        WMedia item(1, element_, nullptr, nullptr, QDir(), nullptr);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.Started(&item, 320, 180);
        auto* view = qobject_cast<MVideoG*>(main.VideoWidget());
        QVERIFY(view);
        // The width limits the scale: 640/320 = 2 is less than 480/180 = 2.67. The picture becomes
        // 640x360, and the 120 spare rows are split into 60 above and 60 below.
        QCOMPARE(view->geometry(), QRect(0, 60, 640, 360));
        QTRY_VERIFY(view->context() && view->context()->isValid());
        main.Paint(PatternFrame(AV_PIX_FMT_YUV420P, 320, 180, 24));
        const QImage image = view->grabFramebuffer();
        // Cross-multiplying tests 16:9 without rounding: 640*9 and 360*16 are both 5760. It also
        // holds when the framebuffer is larger by a device pixel ratio.
        QCOMPARE(image.width() * 9, image.height() * 16);
        ComparePattern(image, 40);
        // Config is shared by the whole process, so the setting must be put back for the tests
        // that follow.
        Config::Get().vgpu = false;
    }

    // The picture fits a centred box of each side less its third: 1000x500 gives 667x334, so a
    // square becomes 334 wide at (333, 83). The background covers the area grown by a margin on
    // every side, 16 when the longer side is 1000 and 10 when it is 600. For the 960x400 cover the
    // grown area is 1032x532; filling its height gives 1276x532, centred at (-138, -16).
    void imageGeometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("background");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("square, wide area") << QSize(1000, 500) << QSize(200, 200)
                                           << QRect(-16, -266, 1032, 1032) << QRect(333, 83, 334, 334);
        QTest::newRow("square, tall area") << QSize(500, 1000) << QSize(200, 200)
                                           << QRect(-266, -16, 1032, 1032) << QRect(83, 333, 334, 334);
        QTest::newRow("wide cover") << QSize(1000, 500) << QSize(960, 400) << QRect(-138, -16, 1276, 532)
                                    << QRect(166, 111, 667, 277);
        QTest::newRow("tall picture")
            << QSize(548, 600) << QSize(400, 960) << QRect(-10, -381, 568, 1363) << QRect(191, 100, 166, 400);
        // An empty area or a missing picture leaves no ratio to work with, so both rectangles must
        // come back null.
        QTest::newRow("empty area") << QSize(0, 0) << QSize(200, 200) << QRect() << QRect();
        QTest::newRow("no picture") << QSize(1000, 500) << QSize() << QRect() << QRect();
    }

    void imageGeometry()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, image);
        QFETCH(QRect, background);
        QFETCH(QRect, picture);
        const MImage::Geometry geometry = MImage::Layout(size, image);
        QCOMPARE(geometry.background, background);
        QCOMPARE(geometry.picture, picture);
    }

    void imageKeepsShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("image");
        QTest::newRow("wide cover") << QSize(548, 548) << QSize(960, 400);
        QTest::newRow("wide cover, wide area") << QSize(900, 506) << QSize(960, 400);
        QTest::newRow("tall picture") << QSize(900, 506) << QSize(300, 600);
        QTest::newRow("square") << QSize(900, 506) << QSize(500, 500);
    }

    // A cover of any shape is shown in its own proportions, as large as the middle two thirds
    // of the area allow.
    void imageKeepsShape()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, image);
        QTemporaryDir folder;
        QImage picture(image, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        QVERIFY(picture.save(folder.filePath(QStringLiteral("cover.png"))));
        MImage view;
        view.resize(size);
        view.SetDir(QDir(folder.path()));
        view.Load(QStringLiteral("cover.png"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        // The sharp picture is pure red; the blurred copy around it is dimmed.
        const auto red = [&shot](int x, int y) { return shot.pixel(x, y) == qRgb(255, 0, 0); };
        // Counts red pixels along the middle row and the middle column. The picture is centred, so
        // these lines cross it at full width and height.
        int width = 0, height = 0;
        for (int x = 0; x < shot.width(); ++x)
            width += red(x, shot.height() / 2);
        for (int y = 0; y < shot.height(); ++y)
            height += red(shot.width() / 2, y);
        const QString shown = QStringLiteral("%1x%2").arg(width).arg(height);
        // The slack covers rounding to whole pixels: a 960x400 cover in a 548x548 area is shown
        // about 366x152, a ratio of 2.408 against 2.4. If no red is found, the division gives no
        // finite number and the check fails.
        QVERIFY2(qAbs(double(width) / height - double(image.width()) / image.height()) < 0.02,
                 qPrintable(shown));
        QVERIFY2(width <= size.width() - size.width() / 3 && height <= size.height() - size.height() / 3,
                 qPrintable(shown));
        // Staying inside the box is not enough, as a tiny picture would do that too. At least one
        // side has to reach its limit, give or take a pixel.
        QVERIFY2(width >= size.width() - size.width() / 3 - 1 ||
                     height >= size.height() - size.height() / 3 - 1,
                 qPrintable(shown));
    }

    void imageLoad()
    {
        QTemporaryDir folder;
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The temporary painter ends with this statement, so the drawing is finished before the
        // picture is saved.
        QPainter(&picture).fillRect(0, 0, 100, 200, Qt::black);
        QVERIFY(picture.save(folder.filePath(QStringLiteral("cover.png"))));

        MImage image;
        image.resize(1000, 500);
        image.SetDir(QDir(folder.path()));
        image.Load(QStringLiteral("cover.png"));
        // The test itself does not call show, so it is Load that makes the widget appear. Further
        // down, a missing file or an empty name must hide it, and a good name must bring it back.
        QVERIFY(!image.isHidden());
        const QImage shot = image.grab().toImage();
        // The picture itself, sharp, in the middle square ...
        QCOMPARE(shot.pixelColor(400, 250), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(600, 250), QColor(Qt::white));
        // ... and the blurred copy around it: grey near the seam, darker and lighter away.
        const int seamGrey = shot.pixelColor(500, 20).red();
        QVERIFY2(seamGrey > 60 && seamGrey < 200, qPrintable(QString::number(seamGrey)));

        image.Load(QStringLiteral("missing.png"));
        QVERIFY(image.isHidden());
        image.Load(QStringLiteral("cover.png"));
        QVERIFY(!image.isHidden());
        image.Load(QString());
        QVERIFY(image.isHidden());
    }

    // Pictures of the area for the documentation, written only when VARNIO_SCREENS names a
    // folder.
    void screens()
    {
        const QString folder = qEnvironmentVariable("VARNIO_SCREENS");
        if (folder.isEmpty())
            QSKIP("VARNIO_SCREENS not set");
        for (const char* face : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(face));
        qApp->setStyleSheet(Shell::StyleSheet());
        Config::Get().ltr = true;
        WMain main;
        main.resize(900, 506);
        main.Init();
        main.SetCourse(QString(), QDir());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        main.Idle();
        QVERIFY(main.grab().save(folder + QStringLiteral("/views-logo.png")));
        main.Loading(0.42, QString());
        QTest::qWait(300);
        QVERIFY(main.grab().save(folder + QStringLiteral("/views-loading.png")));

        WMedia item(1, element_, nullptr, nullptr, QDir(), nullptr);
        item.name = QStringLiteral("Lecture 3: Frames, planes and line sizes");
        item.MediaItem::duration = 3720;
        item.chapters = {{QStringLiteral("Introduction"), 0},
                         {QStringLiteral("Planes"), 900},
                         {QStringLiteral("Line sizes"), 2000},
                         {QStringLiteral("Summary"), 3300}};
        // Started comes before Paint so that a view is there to take the frame. The position,
        // available mark and chapter starts all stay below the duration of 3720.
        main.Started(&item, 1280, 720);
        main.Foot()->Slider()->SetAvailable(2600);
        main.Foot()->SetPosition(1234);
        main.Foot()->SetPlaying(true);
        main.Paint(PatternFrame(AV_PIX_FMT_RGB32, 900, 506, 0));
        QTest::qWait(100);
        QVERIFY(main.grab().save(folder + QStringLiteral("/views-playing.png")));
        // The bars fade into what lies under them, so they are cut out of the whole area.
        QVERIFY(main.grab(main.Foot()->geometry()).save(folder + QStringLiteral("/views-foot.png")));
        QVERIFY(main.grab(main.Head()->geometry()).save(folder + QStringLiteral("/views-head.png")));
        // The style sheet belongs to the application, so it is cleared for the tests that follow.
        qApp->setStyleSheet(QString());
    }

    void blur()
    {
        QImage picture(300, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(0, 0, 150, 40, Qt::black);
        const QImage blurred = MImage::Blur(picture, 60);
        QCOMPARE(blurred.size(), picture.size());
        // The ends lie about 150 pixels from the edge, beyond the reach of radius 60, and must
        // keep their pure colours. Were pixels outside the picture counted as black, the right end
        // would fall below 255.
        QCOMPARE(qRed(blurred.pixel(0, 20)), 0);
        QCOMPARE(qRed(blurred.pixel(299, 20)), 255);
        QVERIFY(std::abs(qRed(blurred.pixel(150, 20)) - 128) < 12);
        // The edge is spread over about the radius, not left sharp.
        QVERIFY(qRed(blurred.pixel(130, 20)) > 20);
        QVERIFY(qRed(blurred.pixel(170, 20)) < 235);
    }
};

VARNIO_TEST_MAIN(TestViews)
#include "tst_views.moc"
