#pragma once

#include <QSslConfiguration>
#include <QString>

// The throwaway certificates of the stand-in servers, made with the openssl tool on first use
// and reused afterwards. One folder holds a CA ("ca.pem", the file clients trust), a server
// certificate it signed for DNS:localhost and every address 127.0.n.1 (n = 0..255), and a
// second CA with its own server certificate that nobody trusts, for refusal tests.
namespace Certificates {

// Makes whatever is missing or expired in dir (several processes may call this at once).
bool Ensure(const QString& dir, QString* error);

QString CaFile(const QString& dir);

// The TLS configuration of a server presenting the trusted or the untrusted certificate.
bool ServerConfiguration(const QString& dir, bool untrusted, QSslConfiguration* config, QString* error);

} // namespace Certificates
