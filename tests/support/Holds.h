#pragma once

#include <functional>

// For what must not happen: runs the event loop for ms milliseconds and is true when the
// condition held at every look (false at once when it stops holding). A loaded machine can
// only make such a check miss a fault, never fail a sound program; waits for something to
// happen use QTRY_VERIFY or QTest::qWaitFor instead.
bool Holds(const std::function<bool()>& condition, int ms);

// Waits until a count has stayed the same for quietMs (what was on its way has arrived); false
// when it kept changing for timeoutMs.
bool Settles(const std::function<int()>& count, int quietMs, int timeoutMs = 20000);
