// Listing and searching a large course in the content pane, on the real display, and a text
// page of many pictures.
//   bench_course [--items N] [--segments N] [--runs N] [--pictures N]
// Listing: SCourse::Load of a document with N items in 50 segments (or as many as asked, 0 for
// none) until the pane has been laid out and painted. Searching: what the search field does once its pause is
// over (the pane's Search with the lower-cased text, then the list shown again), until painted. Text page:
// MText::Show of a page with N pictures between paragraphs until painted, then a resize of the view until
// painted again.
#include "app/Config.h"
#include "bench/BenchUtil.h"
#include "course/MText.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "support/TempStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString HexId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

QJsonArray Document(int items, int segments)
{
    const int perSegment = segments > 0 ? (items + segments - 1) / segments : items;
    QJsonArray data;
    int n = 0;
    int id = 1;
    for (int s = 0; s < std::max(1, segments) && n < items; ++s) {
        if (segments > 0)
            data.append(
                QJsonObject{{QStringLiteral("_id"), HexId(id++)},
                            {QStringLiteral("type"), QStringLiteral("seg")},
                            {QStringLiteral("name"), QStringLiteral("Week %1").arg(s + 1)},
                            {QStringLiteral("desc"), QStringLiteral("Lectures of week %1").arg(s + 1)},
                            {QStringLiteral("stat"), 1}});
        for (int i = 0; i < perSegment && n < items; ++i, ++n) {
            const int kind = n % 10;
            const QString type = kind < 8    ? QStringLiteral("vid")
                                 : kind == 8 ? QStringLiteral("aud")
                                             : QStringLiteral("txt");
            QJsonObject item{
                {QStringLiteral("_id"), HexId(id++)},
                {QStringLiteral("type"), type},
                {QStringLiteral("name"), QStringLiteral("Lesson %1 on topic %2").arg(n + 1).arg(n % 97)},
                {QStringLiteral("desc"), QStringLiteral("What lesson %1 covers, in a line.").arg(n + 1)},
                {QStringLiteral("stat"), 1}};
            if (type != QLatin1String("txt")) {
                item.insert(QStringLiteral("time"), 600000 + n);
                item.insert(QStringLiteral("size"), QJsonArray{50000000 + n, 0});
                item.insert(QStringLiteral("cdn"), QJsonArray{1, 0});
            } else {
                item.insert(QStringLiteral("body"), QStringLiteral("<p>Notes of lesson %1.</p>").arg(n + 1));
            }
            data.append(item);
        }
    }
    return data;
}

// Runs the event loop until every pending layout and paint is done.
void Settle(QWidget& widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget.repaint();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows a page of `pictures` pictures (every tenth wider than the view) in a fresh view, then
// makes the view narrower; the two times in milliseconds.
QPair<double, double> TextPage(const QDir& course, int pictures)
{
    QString html;
    for (int i = 0; i < pictures; ++i)
        html += QStringLiteral("<p>Step %1 of the drawing.<img src='/img/%2.png'>after it</p>")
                    .arg(i + 1)
                    .arg(i % 10 == 0 ? QStringLiteral("wide") : QStringLiteral("small"));
    const QJsonObject element{{QStringLiteral("_id"), HexId(1)},
                              {QStringLiteral("type"), QStringLiteral("txt")},
                              {QStringLiteral("stat"), 1},
                              {QStringLiteral("name"), QStringLiteral("Drawings")},
                              {QStringLiteral("text"), html}};
    WText text(1, element, nullptr, nullptr, course);
    MText view;
    view.resize(800, 700);
    Settle(view);
    QElapsedTimer clock;
    clock.start();
    view.Show(&text);
    Settle(view);
    const double shown = clock.nsecsElapsed() / 1e6;
    clock.restart();
    view.resize(500, 700);
    Settle(view);
    return {shown, clock.nsecsElapsed() / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int items = 5000;
    int runs = 5;
    int pictures = 0;
    int segments = 50;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--items"))
            items = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--segments"))
            segments = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pictures"))
            pictures = args[i + 1].toInt();
    }
    TempStorage storage;
    if (!storage.OpenDatabase()) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    Config::Get().ltr = true;
    QTemporaryDir folder;
    const QJsonArray data = Document(items, segments);
    const QJsonObject info{{QStringLiteral("name"), QStringLiteral("A large course")}};

    QVector<double> load;
    QVector<double> listed;
    QVector<double> search;
    QVector<double> clear;
    for (int r = 0; r < runs; ++r) {
        // A fresh pane each time, as the first course opened after start-up finds it.
        SCourse pane;
        pane.resize(350, 900);
        pane.show();
        Settle(pane);
        QElapsedTimer clock;
        clock.start();
        pane.Load(QDir(folder.path()), info, data, {});
        load.push_back(clock.nsecsElapsed() / 1e6);
        Settle(pane);
        listed.push_back(clock.nsecsElapsed() / 1e6);

        const QString queries[] = {QStringLiteral("topic 42"), QStringLiteral("lesson 4999"),
                                   QStringLiteral("no such words")};
        for (const QString& q : queries) {
            clock.restart();
            pane.Search(q.toLower());
            Settle(pane);
            search.push_back(clock.nsecsElapsed() / 1e6);
        }
        clock.restart();
        pane.Search(QString());
        Settle(pane);
        clear.push_back(clock.nsecsElapsed() / 1e6);
    }
    Bench::Note(QStringLiteral("%1 items in %2 segments, %3 runs").arg(items).arg(segments).arg(runs));
    Bench::Result(QStringLiteral("course_load_median_ms"), Bench::Median(load));
    Bench::Result(QStringLiteral("course_listed_median_ms"), Bench::Median(listed));
    Bench::Result(QStringLiteral("course_listed_worst_ms"), Bench::Worst(listed));
    Bench::Result(QStringLiteral("course_search_median_ms"), Bench::Median(search));
    Bench::Result(QStringLiteral("course_search_worst_ms"), Bench::Worst(search));
    Bench::Result(QStringLiteral("course_search_clear_median_ms"), Bench::Median(clear));
    Bench::Result(QStringLiteral("course_peak_mib"), Bench::PeakKiB() / 1024.0);

    if (pictures > 0) {
        QDir(folder.path()).mkpath(QStringLiteral("data"));
        const QDir data(folder.filePath(QStringLiteral("data")));
        QImage wide(1200, 300, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        wide.save(data.filePath(QStringLiteral("wide.png")));
        QImage small(160, 90, QImage::Format_RGB32);
        small.fill(Qt::darkRed);
        small.save(data.filePath(QStringLiteral("small.png")));
        QVector<double> shown;
        QVector<double> resized;
        for (int r = 0; r < runs; ++r) {
            const QPair<double, double> times = TextPage(QDir(folder.path()), pictures);
            shown.push_back(times.first);
            resized.push_back(times.second);
        }
        Bench::Note(QStringLiteral("text page of %1 pictures").arg(pictures));
        Bench::Result(QStringLiteral("text_shown_median_ms"), Bench::Median(shown));
        Bench::Result(QStringLiteral("text_resized_median_ms"), Bench::Median(resized));
    }
    return 0;
}
