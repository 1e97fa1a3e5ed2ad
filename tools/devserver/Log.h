#pragma once

#include <QString>

// Log lines of the stand-in server on stderr. Refused and malformed requests are always
// logged; everything else only when verbose logging is on.
namespace Log {

void SetVerbose(bool verbose);
bool Verbose();
void Info(const QString& line);
void Bad(const QString& line);

} // namespace Log
