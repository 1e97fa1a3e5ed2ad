// Cache fill rate from the stand-in content network on loopback: the player's Downloader, the
// download list with its worker (SDownloads + SDownloader) and the curl tool, each fetching the
// same file from the same server in the same run.
//   bench_fill [--mib N] [--runs N]
#include "app/Config.h"
#include "app/CourseStore.h"
#include "bench/BenchUtil.h"
#include "library/SDownloads.h"
#include "player/CacheFile.h"
#include "player/Downloader.h"
#include "support/DevServerFixture.h"
#include "support/TempStorage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <mutex>

namespace {

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of the receiving side so far: the process less the stand-in server's thread.
double ClientCpu()
{
    return Bench::CpuSeconds() - Bench::ThreadCpuSeconds("devserver");
}

struct Setup {
    DevServer::Course course;
    QByteArray id;
    QString name; // cache file name
    qint64 payload = 0;
    qint64 total = 0; // header + payload
    QString folder;
};

// The player's downloader on a thread of its own, as the engine runs it.
double PlayerFill(const Setup& s, double* cpu)
{
    const QString path = s.folder + QStringLiteral("/") + s.name;
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return -1;
    std::mutex mutex;
    QThread thread;
    Downloader downloader(file, mutex);
    downloader.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&downloader, &Downloader::Init, Qt::QueuedConnection);
    downloader.SetPrefix(CacheFile::MediaPrefix(s.course.lid, s.course.access, s.course.cid));
    QElapsedTimer clock;
    const double cpu0 = ClientCpu();
    clock.start();
    downloader.Prepare(s.name.left(s.name.size() - 5), s.payload, 1);
    while (downloader.busy && clock.elapsed() < 120000)
        QThread::msleep(1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpu = ClientCpu() - cpu0;
    thread.quit();
    thread.wait();
    const qint64 size = file.size();
    file.close();
    QFile::remove(path);
    if (size != s.total || downloader.error) {
        std::fprintf(stderr, "player download ended at %lld of %lld bytes, error %d\n", size, s.total,
                     int(downloader.error));
        return -1;
    }
    return s.total / seconds;
}

// The download list: a queued row, the window open all day, until the row is gone.
double ListFill(const Setup& s, double* cpu)
{
    const QString path = s.folder + QStringLiteral("/") + s.name;
    QFile::remove(path);
    SDownloads pane;
    pane.Add(s.course.lid, s.course.cid, s.id, 0, static_cast<int>(s.payload), s.name);
    QElapsedTimer clock;
    const double cpu0 = ClientCpu();
    clock.start();
    pane.SetWindow(0, 24);
    while (!pane.Rows().isEmpty() && clock.elapsed() < 120000)
        Wait(1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpu = ClientCpu() - cpu0;
    const qint64 size = QFileInfo(path).size();
    QFile::remove(path);
    if (size != s.total) {
        std::fprintf(stderr, "download list ended at %lld of %lld bytes\n", size, s.total);
        return -1;
    }
    return s.total / seconds;
}

// curl into /dev/null (or into a file beside the cache files), timed by curl itself, from the
// player's URL form.
double CurlFill(const Setup& s, const QUrl& url, const QString& target = QStringLiteral("/dev/null"))
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), target, QStringLiteral("-w"),
                QStringLiteral("%{size_download} %{time_total}"), url.toString()});
    // The server lives on its own thread; this one only waits.
    if (!curl.waitForFinished(120000))
        return -1;
    const QList<QByteArray> parts = curl.readAllStandardOutput().split(' ');
    if (parts.size() != 2 || parts[0].toLongLong() != s.total) {
        std::fprintf(stderr, "curl: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    if (target != QLatin1String("/dev/null"))
        QFile::remove(target);
    return parts[0].toDouble() / parts[1].toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int mib = 256;
    int runs = 3;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--mib"))
            mib = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    TempStorage storage;
    if (!storage.OpenDatabase())
        return 1;
    DevServerFixture fixture;
    if (!fixture.Ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Server().ErrorString()));
        return 1;
    }
    Setup s;
    s.course = fixture.AddSampleCourse();
    s.id = DevServer::RandomId();
    s.name = CacheFile::FileName(s.id, false);
    s.payload = static_cast<qint64>(mib) * 1048576;
    QByteArray payload(static_cast<int>(s.payload), '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(payload.data()), payload.size() / 4);
    fixture.Server().AddMedia(s.course.lid, s.course.cid, s.name, payload);
    payload.clear();
    s.total = s.payload + CacheFile::HeaderSize(3);
    // The course folder on a memory file system where there is one, so that the disk's write-back
    // does not decide the figures; --disk puts it in the data folder instead.
    QTemporaryDir memory(QStringLiteral("/dev/shm/varnio-bench-XXXXXX"));
    const bool disk = args.contains(QStringLiteral("--disk")) || !memory.isValid();
    s.folder = disk ? storage.Root() + QStringLiteral("/course") : memory.path();
    QDir().mkpath(s.folder);
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (?, ?, ?)"));
    query.addBindValue(s.course.lid);
    query.addBindValue(s.course.cid);
    query.addBindValue(s.folder);
    if (!query.exec())
        return 1;
    CourseStore::SetAccess(s.course.lid, s.course.cid, s.course.access);
    const QUrl url = fixture.Server().MediaUrl(0, false, s.course, s.name, 0, true, 0, 3);

    QVector<double> player;
    QVector<double> list;
    QVector<double> curl;
    QVector<double> curlFile;
    // CPU seconds of the receiving side per GiB (for curl its own process): steadier than the
    // rates on a machine that is busy with other work.
    QVector<double> playerCpu;
    QVector<double> listCpu;
    QVector<double> curlCpu;
    const double gib = static_cast<double>(s.total) / (1024.0 * 1048576);
    for (int r = 0; r < runs; ++r) {
        double c0 = Bench::ChildCpuSeconds();
        curl.push_back(CurlFill(s, url));
        curlCpu.push_back((Bench::ChildCpuSeconds() - c0) / gib);
        curlFile.push_back(CurlFill(s, url, s.folder + QStringLiteral("/curl.part")));
        double cpu = 0;
        player.push_back(PlayerFill(s, &cpu));
        playerCpu.push_back(cpu / gib);
        list.push_back(ListFill(s, &cpu));
        listCpu.push_back(cpu / gib);
        fixture.Server().ClearMediaRequests();
    }
    for (const QVector<double>* v : {&player, &list, &curl, &curlFile}) {
        if (v->contains(-1))
            return 1;
    }
    const double mb = 1048576;
    Bench::Note(QStringLiteral("%1 MiB file, %2 runs each, best run counts, files on %3")
                    .arg(mib)
                    .arg(runs)
                    .arg(disk ? QStringLiteral("disk") : QStringLiteral("a memory file system")));
    const auto best = [](const QVector<double>& v) { return Bench::Worst(v); };
    Bench::Result(QStringLiteral("fill_player_mib_s"), best(player) / mb);
    Bench::Result(QStringLiteral("fill_list_mib_s"), best(list) / mb);
    Bench::Result(QStringLiteral("fill_curl_mib_s"), best(curl) / mb);
    Bench::Result(QStringLiteral("fill_curl_file_mib_s"), best(curlFile) / mb);
    Bench::Result(QStringLiteral("fill_player_cpu_s_per_gib"), Bench::Median(playerCpu));
    Bench::Result(QStringLiteral("fill_list_cpu_s_per_gib"), Bench::Median(listCpu));
    Bench::Result(QStringLiteral("fill_curl_cpu_s_per_gib"), Bench::Median(curlCpu));
    Bench::Result(QStringLiteral("fill_player_median_mib_s"), Bench::Median(player) / mb);
    Bench::Result(QStringLiteral("fill_list_median_mib_s"), Bench::Median(list) / mb);
    Bench::Result(QStringLiteral("fill_curl_median_mib_s"), Bench::Median(curl) / mb);
    // The peer is curl writing into a file on the same file system, taken in the same round, so
    // that a round's ratio shares that round's load.
    QVector<double> playerRatio;
    QVector<double> listRatio;
    for (int r = 0; r < runs; ++r) {
        playerRatio.push_back(player[r] / curlFile[r]);
        listRatio.push_back(list[r] / curlFile[r]);
        Bench::Result(QStringLiteral("fill_player_ratio_%1").arg(r + 1), playerRatio.back());
        Bench::Result(QStringLiteral("fill_list_ratio_%1").arg(r + 1), listRatio.back());
    }
    Bench::Result(QStringLiteral("fill_player_ratio_median"), Bench::Median(playerRatio));
    Bench::Result(QStringLiteral("fill_list_ratio_median"), Bench::Median(listRatio));
    Bench::Result(QStringLiteral("fill_curl_file_median_mib_s"), Bench::Median(curlFile) / mb);
    return 0;
}
