// Start-up time: from process start to the first paint of the course list, with a library of
// 50 courses in a private data folder, on the real display.
//   bench_startup [--runs N] [--courses N]
// The parent fills the database once, then starts itself as a child N times and times each
// child from its start until the child says that a course row was painted. The child runs the
// program's own start-up (Startup::Run, as main does) and watches the paint events.
#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/Startup.h"
#include "bench/BenchUtil.h"
#include "library/WCourse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QElapsedTimer g_clock;

// Ends the child once its main event loop runs: the first paint may come in a shorter loop of
// the window's own start-up, which a quit only ends, so it is asked again until one holds.
void QuitInMainLoop()
{
    auto* again = new QTimer(QCoreApplication::instance());
    QObject::connect(again, &QTimer::timeout, &QCoreApplication::quit);
    again->start(10);
}

// Reports the first paint of a course row once that row has painted itself, then quits.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_ || event->type() != QEvent::Paint || !qobject_cast<WCourse*>(watched))
            return false;
        done_ = true;
        watched->event(event);
        std::printf("painted %.3f\n", g_clock.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        QuitInMainLoop();
        return true;
    }

private:
    bool done_ = false;
};

// The program's own start-up, with a watch on the paint events.
int Child(int argc, char** argv)
{
    Startup::Prepare();
    QApplication app(argc, argv);
    PaintWatch watch;
    app.installEventFilter(&watch);
    return Startup::Run(app);
}

QByteArray RandomBytes(int n)
{
    QByteArray bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool Fill(const QString& root, int courses)
{
    if (!Database::Open())
        return false;
    Config::Load();
    // A stored language, so that no first-run choice comes up.
    const QString language = Build::DefaultLanguage();
    Config::Get().SetLanguage(language.isEmpty() ? Build::Languages().split(QLatin1Char('&')).first()
                                                 : language);
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, data, info, path, sync, star, last) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < courses; ++i) {
        const QJsonObject info{
            {QStringLiteral("name"), QStringLiteral("Course %1: an introduction to the subject").arg(i + 1)},
            {QStringLiteral("desc"),
             QStringLiteral("Lectures, exercises and exams of part %1, with <b>notes</b>.").arg(i + 1)}};
        query.addBindValue(RandomBytes(12));
        query.addBindValue(RandomBytes(12));
        query.addBindValue(QByteArray("[]"));
        query.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        query.addBindValue(root + QStringLiteral("/course%1").arg(i));
        query.addBindValue(1);
        query.addBindValue(0);
        query.addBindValue(i);
        if (!query.exec())
            return false;
    }
    Config::Unload();
    Database::Close();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_clock.start();
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return Child(argc, argv);

    QCoreApplication app(argc, argv);
    // The data folder is named after the program, as the child will look for it.
    QCoreApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    int runs = 10;
    int courses = 50;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--courses"))
            courses = args[i + 1].toInt();
    }
    QTemporaryDir data;
    data.setAutoRemove(runs > 0);
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (runs == 0)
        std::printf("data %s\n", qPrintable(data.path()));
    // The update check and the uploads go nowhere, at once.
    qputenv("VARNIO_SERVICE_HOST", "127.0.0.1:9");
    if (!Fill(data.path(), courses)) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 1;
    }

    QVector<double> total;
    QVector<double> inside;
    for (int r = 0; r < runs; ++r) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        double at = -1;
        double own = -1;
        while (child.waitForReadyRead(20000)) {
            bool found = false;
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("painted ")) {
                    at = clock.nsecsElapsed() / 1e6;
                    own = line.mid(8).toDouble();
                    found = true;
                }
            }
            if (found)
                break;
        }
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished();
        }
        if (at < 0) {
            std::fprintf(stderr, "run %d: no course row was painted\n", r);
            return 1;
        }
        total.push_back(at);
        inside.push_back(own);
    }
    Bench::Note(QStringLiteral("%1 runs, %2 courses").arg(runs).arg(courses));
    Bench::Result(QStringLiteral("startup_median_ms"), Bench::Median(total));
    Bench::Result(QStringLiteral("startup_worst_ms"), Bench::Worst(total));
    Bench::Result(QStringLiteral("startup_best_ms"), *std::min_element(total.begin(), total.end()));
    Bench::Result(QStringLiteral("startup_in_process_median_ms"), Bench::Median(inside));
    return 0;
}
