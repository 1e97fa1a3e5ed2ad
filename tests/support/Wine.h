#pragma once

// Whether the test runs under Wine rather than on Windows itself: a few system services that
// Windows has are missing or partial there, and the tests that need them skip, naming them.
namespace Wine {

bool Running();

} // namespace Wine

// Skips the current test function under Wine; `what` names what Wine lacks.
#define VARNIO_SKIP_UNDER_WINE(what)                                                                         \
    do {                                                                                                     \
        if (Wine::Running())                                                                                 \
            QSKIP("Wine lacks " what);                                                                       \
    } while (false)
