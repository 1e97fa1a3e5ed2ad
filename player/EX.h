#pragma once

#include <QString>

// The engine's exception value, thrown by value on the decoder thread and caught at the top of
// an open. Code 0 is a requested stop and is never reported.
struct EX {
    int code = 0;
    int sub = 0;
    QString message;
};
