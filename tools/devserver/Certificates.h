#pragma once

#include <QSslConfiguration>
#include <QString>

// The throwaway certificates of the stand-in servers, made with the openssl tool on first use
// and reused afterwards. One folder holds a CA ("ca.pem", the file clients trust), a server
// certificate it signed for DNS:localhost and every address 127.0.n.1 (n = 0..255), and a
// second CA with its own server certificate that nobody trusts, for refusal tests; and server
// certificates of the trusted CA flawed in one way each: for another name, expired, not yet valid.
namespace Certificates {

// Makes whatever is missing or expired in dir (several processes may call this at once).
bool Ensure(const QString& dir, QString* error);

QString CaFile(const QString& dir);

// The TLS configuration of a server presenting a certificate of one kind: "" the trusted one,
// "untrusted", "wrongname", "expired" or "early".
bool ServerConfiguration(const QString& dir, const QString& kind, QSslConfiguration* config, QString* error);

} // namespace Certificates
