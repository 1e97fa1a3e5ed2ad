#pragma once

#include "EnvVar.h"
#include "tools/devserver/HttpServer.h"

#include <deque>
#include <functional>
#include <memory>

// A course server whose answers the test writes itself, for replies the stand-in never gives
// (wrong types, cut bodies, missing headers). HTTPS on an ephemeral loopback port with the
// stand-in's trusted certificate; VARNIO_SERVICE_HOST and VARNIO_CA_FILE point at it for the
// life of the fixture. It runs on the test's thread, so the test must spin the event loop
// (QTRY_*, QSignalSpy::wait) while it waits for an answer.
class ScriptedService {
public:
    explicit ScriptedService(HttpHandler handler);
    ~ScriptedService();
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    bool Ok() const { return ok_; }
    void SetHandler(HttpHandler handler) { *handler_ = std::move(handler); }
    int Requests() const { return *requests_; }

private:
    std::shared_ptr<HttpHandler> handler_;
    std::shared_ptr<int> requests_;
    HttpListener* listener_ = nullptr;
    bool ok_ = false;
    std::deque<EnvVar> env_;
};
