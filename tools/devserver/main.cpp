// varnio-devserver: the stand-in course server, content network and help site on loopback,
// for the demo and for trying the program by hand.
#include "tools/devserver/Certificates.h"
#include "tools/devserver/DemoCourse.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/Log.h"
#include "tools/devserver/ProcessEnd.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QVector>

#include <cstdio>

namespace {

// Shell lines that set the program's environment. The help and web sites are paths on the course
// server, so all three share one host and port. The label and the certificate path stand in single
// quotes so that spaces in them survive an eval.
QString Exports(quint16 servicePort, quint16 cdnPort, const QString& caFile)
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(servicePort);
    QString out;
    QTextStream s(&out);
    s << "export VARNIO_SERVICE_HOST=" << host << '\n'
      << "export VARNIO_HELP_HOST=" << host << "/help\n"
      << "export VARNIO_WEBSITE=https://" << host << "/site/\n"
      << "export VARNIO_CDN_DOMAIN=1:" << cdnPort << '\n'
      << "export VARNIO_CDN_LABEL='" << DevServer::CdnLabel() << "'\n"
      << "export VARNIO_CA_FILE='" << caFile << "'\n";
    return out;
}

QString DefaultCertDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("devserver-certs"));
}

// The range is checked before the value is narrowed: 65536 would wrap to 0, which asks for any
// free port. Text that is no number also gives 0, so callers must test ok and not the value.
quint16 Port(const QString& text, bool* ok)
{
    const uint port = text.toUInt(ok);
    *ok = *ok && port <= 65535;
    return static_cast<quint16>(port);
}

// The faults of the command line for every media file; a file's "other-file" is the next one.
bool ScriptFaults(DevServer& server, const QStringList& texts)
{
    const QStringList files = server.MediaFiles();
    if (!texts.isEmpty() && files.isEmpty())
        std::fprintf(stderr, "varnio-devserver: --fault without media (use --demo)\n");
    QVector<QList<DevServer::Fault>> faults(files.size());
    for (const QString& text : texts) {
        DevServer::Fault fault;
        const bool other = text == QLatin1String("other-file");
        if (!other && !DevServer::Fault::Parse(text, &fault)) {
            std::fprintf(stderr, "varnio-devserver: unknown fault %s (see --help)\n", qPrintable(text));
            return false;
        }
        for (int i = 0; i < files.size(); ++i) {
            if (other) {
                fault = DevServer::Fault::OtherFile(files.value((i + 1) % files.size()));
                fault.times = -1;
            }
            faults[i].append(fault);
        }
    }
    for (int i = 0; i < files.size(); ++i)
        server.ScriptMedia(files[i], faults[i]);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnio-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in course server (HTTPS), content network (127.0.n.1, HTTP and HTTPS) and help "
                       "site on loopback."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Serve the demo course."));
    const QCommandLineOption servicePort(QStringLiteral("service-port"),
                                         QStringLiteral("Course server port (default 8443; 0 = any)."),
                                         QStringLiteral("port"), QStringLiteral("8443"));
    const QCommandLineOption cdnPort(QStringLiteral("cdn-port"),
                                     QStringLiteral("Content network port (default 8080; 0 = any)."),
                                     QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption hosts(QStringLiteral("hosts"),
                                   QStringLiteral("Number of content hosts (default 20)."),
                                   QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption certDir(QStringLiteral("cert-dir"),
                                     QStringLiteral("Certificate folder (default: devserver-certs beside "
                                                    "this program)."),
                                     QStringLiteral("dir"));
    const QCommandLineOption mediaDir(QStringLiteral("media"),
                                      QStringLiteral("Demo media folder (default: demo-media in the build "
                                                     "folder)."),
                                      QStringLiteral("dir"));
    const QCommandLineOption printEnv(QStringLiteral("print-env"),
                                      QStringLiteral("Print the environment lines for the program and end "
                                                     "(for eval in scripts; needs fixed ports)."));
    const QCommandLineOption envFile(QStringLiteral("env-file"),
                                     QStringLiteral("Write the environment lines to this file once serving."),
                                     QStringLiteral("file"));
    const QCommandLineOption pidFile(QStringLiteral("pid-file"),
                                     QStringLiteral("Write the process id to this file (removed on exit)."),
                                     QStringLiteral("file"));
    const QCommandLineOption parentDies(QStringLiteral("exit-when-parent-dies"),
                                        QStringLiteral("End when the process that started this one ends."));
    const QCommandLineOption exitAfter(QStringLiteral("exit-after"),
                                       QStringLiteral("End after this many seconds."),
                                       QStringLiteral("seconds"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log every request on stderr."));
    const QCommandLineOption refreshReply(
        QStringLiteral("refresh-reply"),
        QStringLiteral("Answer every course refresh with status 200 and the bytes of this file instead (a "
                       "proxy's page when it starts with '<', else as JSON: a learner record of the wrong "
                       "type, a bad access segment)."),
        QStringLiteral("file"));
    const QCommandLineOption uploadStatus(QStringLiteral("upload-status"),
                                          QStringLiteral("Answer every upload with this status (100 to 999), "
                                                         "so that no result is stored."),
                                          QStringLiteral("status"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Answer every media request with this fault, for good (given more than once, the "
                       "first applies): status:N (N 100 to 999, empty body), drop:N (cut after N body "
                       "bytes), stall:MS, slow:BYTES-PER-SECOND, shorter:N (the file as if N bytes "
                       "shorter), ignore-offset (every answer from byte 0), ignore-offset-range (the "
                       "same, named in a Content-Range), other-file (serve another file of the course "
                       "from byte 0), endless."),
        QStringLiteral("fault"));
    const QCommandLineOption examWait(QStringLiteral("exam-wait"),
                                      QStringLiteral("Send this text as the \"x-wait\" of every exam check "
                                                     "(it need not be a number)."),
                                      QStringLiteral("text"));
    parser.addOptions({demo, servicePort, cdnPort, hosts, certDir, mediaDir, printEnv, envFile, pidFile,
                       parentDies, exitAfter, verbose, refreshReply, uploadStatus, fault, examWait});
    parser.process(app);

    if (parser.isSet(parentDies) && !ProcessEnd::QuitWhenParentEnds(app))
        return 0; // the parent is gone already
    ProcessEnd::QuitOnSignals(app);

    DevServer::Options options;
    bool ok1 = false, ok2 = false, ok3 = false;
    options.servicePort = Port(parser.value(servicePort), &ok1);
    options.cdnPort = Port(parser.value(cdnPort), &ok2);
    options.hosts = parser.value(hosts).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || options.hosts < 1 || options.hosts > 250) {
        std::fprintf(stderr, "varnio-devserver: bad port or host count\n");
        return 2;
    }
    options.certDir = parser.isSet(certDir) ? parser.value(certDir) : DefaultCertDir();
    options.verbose = parser.isSet(verbose);
    Log::SetVerbose(options.verbose);

    if (parser.isSet(printEnv)) {
        QString error;
        if (options.servicePort == 0 || options.cdnPort == 0) {
            std::fprintf(stderr, "varnio-devserver: --print-env needs fixed ports; use --env-file\n");
            return 2;
        }
        if (!Certificates::Ensure(options.certDir, &error)) {
            std::fprintf(stderr, "varnio-devserver: %s\n", qPrintable(error));
            return 1;
        }
        const QString env =
            Exports(options.servicePort, options.cdnPort, Certificates::CaFile(options.certDir));
        std::fputs(env.toLocal8Bit().constData(), stdout);
        return 0;
    }

    DevServer server;
    if (!server.Start(options)) {
        std::fprintf(stderr, "varnio-devserver: %s\n", qPrintable(server.ErrorString()));
        return 1;
    }
    if (parser.isSet(demo)) {
        // The build folder is the executable's folder two levels up (tools/devserver).
        const QString media = parser.isSet(mediaDir)
                                  ? parser.value(mediaDir)
                                  : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."))
                                        .absoluteFilePath(QStringLiteral("demo-media"));
        QString error;
        if (!DemoCourse::Install(server, QDir::cleanPath(media), &error)) {
            std::fprintf(stderr, "varnio-devserver: demo course: %s\n", qPrintable(error));
            return 1;
        }
    }

    if (parser.isSet(refreshReply)) {
        QFile file(parser.value(refreshReply));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "varnio-devserver: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray body = file.readAll();
        DevServer::Fault reply =
            DevServer::Fault::Body(body, body.trimmed().startsWith('<') ? "text/html" : "application/json");
        reply.times = -1;
        server.ScriptService(DevServer::Service::Refresh, {reply});
    }
    if (parser.isSet(uploadStatus)) {
        bool ok = false;
        const int status = parser.value(uploadStatus).toInt(&ok);
        if (!ok || status < 100 || status > 999) {
            std::fprintf(stderr, "varnio-devserver: bad upload status\n");
            return 2;
        }
        server.SetUploadFailure(status);
    }
    if (!ScriptFaults(server, parser.values(fault)))
        return 2;
    if (parser.isSet(examWait))
        server.SetExamWaitText(QByteArray(), parser.value(examWait).toUtf8());

    QFile pid(parser.value(pidFile));
    if (parser.isSet(pidFile)) {
        if (!pid.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "varnio-devserver: cannot write %s\n", qPrintable(pid.fileName()));
            return 1;
        }
        pid.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        pid.close();
    }
    if (parser.isSet(exitAfter))
        QTimer::singleShot(parser.value(exitAfter).toInt() * 1000, &app, &QCoreApplication::quit);

    const QString env = Exports(server.ServicePort(), server.CdnPort(), server.CaFile());
    if (parser.isSet(envFile)) {
        // Written whole under another name first, so a script that waits for the file never
        // reads half of it.
        QFile file(parser.value(envFile) + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(env.toLocal8Bit()) < 0) {
            std::fprintf(stderr, "varnio-devserver: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.close();
        QFile::remove(parser.value(envFile));
        QFile::rename(file.fileName(), parser.value(envFile));
    }
    {
        QString text;
        QTextStream s(&text);
        s << "Varnio stand-in servers are running (pid " << QCoreApplication::applicationPid() << ").\n"
          << "  course server  https://" << server.ServiceHost() << "/\n"
          << "  help site      https://" << server.HelpHost() << "/en/player/\n"
          << "  web site       " << server.WebSite() << '\n'
          << "  content hosts  127.0.0.1 to 127.0." << options.hosts - 1 << ".1, port " << server.CdnPort()
          << " (HTTP and HTTPS)\n";
        if (parser.isSet(demo)) {
            s << "\nAdd the demo course in Varnio with the activation code " << DemoCourse::Code
              << ",\nor open the link varnio:add?code=" << DemoCourse::Code
              << " (for example: varnio varnio:add?code=" << DemoCourse::Code << ").\n";
        }
        s << "\nThe program needs this environment:\n" << env;
        std::fputs(text.toLocal8Bit().constData(), stdout);
    }
    std::fflush(stdout);

    const int result = app.exec();
    server.Stop();
    if (parser.isSet(pidFile))
        QFile::remove(pid.fileName());
    return result;
}
