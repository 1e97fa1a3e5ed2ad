#pragma once

#include <QByteArray>

// Sets an environment variable for one scope and puts the old value (or its absence) back.
class EnvVar {
public:
    EnvVar(const QByteArray& name, const QByteArray& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    QByteArray name_;
    QByteArray old_;
    bool had_;
};
