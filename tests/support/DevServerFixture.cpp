/*
 * Starts the server first, because the values exported to the environment are the addresses it
 * reports, and only then calls Shell::InstallCaFile. When the start fails, the constructor returns
 * with the environment untouched. The destructor stops the server before the members put the old
 * environment back.
 */
#include "DevServerFixture.h"

#include "BuiltProgram.h"

#include "app/Shell.h"

#include <QDir>

DevServerFixture::DevServerFixture(DevServer::Options options)
{
    if (options.certDir.isEmpty())
        options.certDir = CertDir();
    ok_ = server_.Start(options);
    if (!ok_) {
        qWarning("DevServerFixture: %s", qPrintable(server_.ErrorString()));
        return;
    }
    const QList<QPair<const char*, QString>> settings{
        {"VARNIO_SERVICE_HOST", server_.ServiceHost()}, {"VARNIO_HELP_HOST", server_.HelpHost()},
        {"VARNIO_WEBSITE", server_.WebSite()},          {"VARNIO_CDN_DOMAIN", server_.CdnDomain()},
        {"VARNIO_CDN_LABEL", DevServer::CdnLabel()},    {"VARNIO_CA_FILE", server_.CaFile()},
    };
    // EnvVar can be neither copied nor moved; a deque builds each one in place and never relocates
    // it.
    for (const auto& s : settings)
        env_.emplace_back(s.first, s.second.toUtf8());
    Shell::InstallCaFile();
}

DevServerFixture::~DevServerFixture()
{
    server_.Stop();
}

DevServer::Course DevServerFixture::AddSampleCourse()
{
    const DevServer::Course course = DevServer::SampleCourse();
    server_.AddCourse(course);
    return course;
}

QString DevServerFixture::CertDir()
{
    return QDir(BuiltProgram::BuildDir()).filePath(QStringLiteral("devserver-certs"));
}
