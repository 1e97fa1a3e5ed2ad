// How the sidebar looks on the X server, read back from the server's own picture of the
// window: the current row's text stands out from its background, checked and unchecked boxes
// differ at a glance, and download rows fit their pane.
// ctest: platform=xcb
// ctest: timeout=300
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/CourseStore.h"
#include "app/Shell.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/WDownload.h"
#include "player/LElide.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kWait = 30000;

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// What the X server shows of a widget of the window.
QImage Shown(QWidget* widget, const QRect& part = QRect())
{
    const QRect area = part.isNull() ? widget->rect() : part;
    const QPoint at = widget->mapTo(widget->window(), area.topLeft());
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QRgb MostCommon(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The strongest contrast any pixel of the image has with a colour.
double StrongestAgainst(const QImage& image, QRgb colour)
{
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, Contrast(image.pixel(x, y), colour));
    return strongest;
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;

private slots:
    void initTestCase()
    {
        QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
        Learner::StartUp();
        storage_ = std::make_unique<TempStorage>();
        QVERIFY(storage_->OpenDatabase());
        fx_ = std::make_unique<DevServerFixture>();
        QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
        QString error;
        QVERIFY2(E2eCourse::Install(fx_->Server(), &e_, &error), qPrintable(error));
        CourseRows::Add(e_.course.lid, e_.course.cid, e_.course.info, &e_.course.data, e_.course.sync);
        CourseStore::SetAccess(e_.course.lid, e_.course.cid, e_.course.access);
    }
    void init() { QVERIFY(Learner::NewWindow(&win_)); }
    void cleanup() { win_.reset(); }
    void cleanupTestCase()
    {
        fx_.reset();
        storage_.reset();
    }

    void currentRowReadable();
    void checkBoxesDiffer();
    void downloadRowsFit();
};

// The row the learner opened is marked, and its text keeps a contrast of at least 4.5:1 on the
// mark.
void TestLook::currentRowReadable()
{
    Learner::OpenCourse(*win_, e_.course.cid);
    Learner::ClickRow(*win_, e_.welcome);
    WContent* row = Learner::Row(*win_, e_.welcome);
    QVERIFY(row);
    const QRgb side = QColor(QLatin1String(Theme::Side)).rgb();
    // Marked once the server's picture of the row has its own background.
    QTRY_VERIFY_WITH_TIMEOUT(MostCommon(Shown(row)) != side, kWait);
    const QImage shown = Shown(row);
    const QRgb mark = MostCommon(shown);
    auto* name = row->findChild<QLabel*>(QStringLiteral("name"));
    QVERIFY(name && name->isVisible());
    const QImage text = Shown(name);
    const double contrast = StrongestAgainst(text, mark);
    QVERIFY2(contrast >= 4.5,
             qPrintable(QStringLiteral("%1:1 on %2").arg(contrast, 0, 'f', 2).arg(QColor(mark).name())));
}

// In the settings pane an unchecked box is an empty frame on the pane and a checked one holds
// a mark of its own, so neither reads as the other.
void TestLook::checkBoxesDiffer()
{
    Learner::Click(win_->Side()->Courses()->SettingsButton());
    SSettings* settings = win_->Side()->Settings();
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), kWait);
    QCheckBox* box = settings->Mono();
    QVERIFY(box);
    // Scrolled into view, as the learner's wheel would bring it.
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(box);
    QTRY_VERIFY(!box->visibleRegion().isEmpty());
    box->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QVERIFY(indicator.width() >= 8);
    // The inside of the frame (its 2-pixel border left out).
    const QRect inside = indicator.adjusted(3, 3, -3, -3);
    const QRgb pane = MostCommon(Shown(box));
    for (bool checked : {false, true}) {
        if (box->isChecked() != checked)
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
        QTRY_COMPARE(box->isChecked(), checked);
        QImage shown;
        const auto drawn = [&] {
            shown = Shown(box, inside);
            return checked ? StrongestAgainst(shown, pane) > 1.5 : true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), kWait);
        if (!checked) {
            // Hollow: the pane shows through.
            QCOMPARE(QColor(MostCommon(shown)).name(), QColor(pane).name());
        } else {
            // Filled, with a mark in it that stands out from the fill.
            const QRgb fill = MostCommon(shown);
            QVERIFY2(Contrast(fill, pane) >= 3, qPrintable(QColor(fill).name()));
            QVERIFY2(StrongestAgainst(shown, fill) >= 3, "no mark inside the checked box");
        }
    }
}

// A row of the download list with a long title stays inside the pane: the title ends in an
// ellipsis and a bar shows how much is here; pausing the list keeps the figures in view.
void TestLook::downloadRowsFit()
{
    const QString file = E2eCourse::File(e_.video);
    DevServer::Fault slow = DevServer::Fault::Slow(20000);
    slow.times = -1;
    slow.unpace = std::make_shared<std::atomic<bool>>(false);
    fx_->Server().ScriptMedia(file, {slow});
    const QString name = QStringLiteral("A lesson whose title goes on and on, far wider than any sidebar "
                                        "could ever show on one line");
    Learner::Click(win_->Side()->Courses()->DownloadsButton());
    SDownloads* pane = win_->Side()->Downloads();
    QTRY_VERIFY_WITH_TIMEOUT(pane->isVisible(), kWait);
    pane->Add(e_.course.lid, e_.course.cid, e_.video, 0, fx_->Server().FileBytes(file).size() - 184, name);
    QTRY_COMPARE(pane->Rows().size(), 1);
    WDownload* row = pane->Rows().first();
    // Outside the night window unless the learner says now.
    if (!pane->InWindow())
        QVERIFY(Menus::Choose([&] { Learner::Click(row, Qt::RightButton); }, QStringLiteral("Download Now")));
    QTRY_VERIFY_WITH_TIMEOUT(row->Bar()->isVisible() && row->Bar()->value() > 0 && !row->Figures().isEmpty(),
                             kWait);

    const QRect inPane(row->mapTo(pane, QPoint(0, 0)), row->rect().size());
    QVERIFY2(inPane.right() < pane->width(),
             qPrintable(QStringLiteral("%1 of %2").arg(inPane.right()).arg(pane->width())));
    for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            QVERIFY2(row->rect().contains(child->geometry()), child->metaObject()->className());
    QCOMPARE(row->Title()->text(), name);
    QVERIFY2(row->Title()->Shown().endsWith(QChar(0x2026)), qPrintable(row->Title()->Shown()));
    QVERIFY(!row->Title()->geometry().intersects(row->Status()->geometry()));

    Learner::Click(pane->PauseButton());
    QTRY_VERIFY_WITH_TIMEOUT(row->Status()->text().startsWith(QStringLiteral("Paused.")), kWait);
    QVERIFY2(row->Status()->text().contains(row->Figures()), qPrintable(row->Status()->text()));
    slow.unpace->store(true);
    Learner::Click(pane->PauseButton());
}

VARNIO_TEST_MAIN(TestLook)
#include "tst_look.moc"
