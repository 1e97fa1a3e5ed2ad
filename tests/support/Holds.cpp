/*
 * Settles repeats Holds: each try notes the current count and waits for quietMs without a change,
 * and a change ends that try at once so the next starts from the new count.
 */
#include "Holds.h"

#include <QTest>

bool Holds(const std::function<bool()>& condition, int ms)
{
    return condition() && !QTest::qWaitFor([&condition] { return !condition(); }, ms);
}

bool Settles(const std::function<int()>& count, int quietMs, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const int now = count();
            return Holds([&] { return count() == now; }, quietMs);
        },
        timeoutMs);
}
