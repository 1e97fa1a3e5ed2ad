/*
 * Remembers separately whether the variable was set, because qgetenv gives an empty value both for
 * an empty variable and for a missing one.
 */
#include "EnvVar.h"

EnvVar::EnvVar(const QByteArray& name, const QByteArray& value)
    : name_(name), old_(qgetenv(name.constData())), had_(qEnvironmentVariableIsSet(name.constData()))
{
    qputenv(name_.constData(), value);
}

EnvVar::~EnvVar()
{
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}
