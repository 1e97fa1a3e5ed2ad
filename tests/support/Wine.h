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

// Wine starts the Linux program a Windows program names (the host's tools), but the Windows
// side never sees it end: a test that needs one of them to run to its end skips there.
#define VARNIO_SKIP_WITHOUT_HOST_TOOL(tool)                                                                  \
    VARNIO_SKIP_UNDER_WINE("a way to wait for the Linux programs it starts (" tool ")")
