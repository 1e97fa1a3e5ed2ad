#pragma once

#include "EnvVar.h"
#include "tools/devserver/DevServer.h"

#include <deque>

// Starts a DevServer on ephemeral loopback ports and points the program at it for the life of
// the fixture: sets VARNIO_SERVICE_HOST, VARNIO_HELP_HOST, VARNIO_WEBSITE, VARNIO_CDN_DOMAIN,
// VARNIO_CDN_LABEL ("127.0.%1") and VARNIO_CA_FILE, calls Shell::InstallCaFile(), and puts the
// old environment back afterwards. The certificates are made once per build folder (under
// VARNIO_BINARY_DIR, shared by all tests and safe when tests run in parallel).
//
//   DevServerFixture fx;
//   QVERIFY2(fx.Ok(), qPrintable(fx.Server().ErrorString()));
//   DevServer::Course course = fx.AddSampleCourse();
class DevServerFixture {
public:
    explicit DevServerFixture(DevServer::Options options = DevServer::Options());
    ~DevServerFixture();
    DevServerFixture(const DevServerFixture&) = delete;
    DevServerFixture& operator=(const DevServerFixture&) = delete;

    bool Ok() const { return ok_; }
    DevServer& Server() { return server_; }

    // DevServer::SampleCourse() added to the server.
    DevServer::Course AddSampleCourse();

    // The shared certificate folder of the build (made on first use).
    static QString CertDir();

private:
    DevServer server_;
    bool ok_ = false;
    std::deque<EnvVar> env_;
};
