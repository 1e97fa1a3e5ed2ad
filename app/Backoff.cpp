/*
 * Schedules retries on one single-shot timer whose delay doubles from g_first up to g_longest; Due
 * fires when it runs out.
 */
#include "app/Backoff.h"

#include "app/Log.h"

#include <algorithm>

namespace {

int g_first = 30000;
int g_longest = 600000;

} // namespace

Backoff::Backoff(QObject* parent) : QObject(parent), delay_(g_first)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Backoff::Due);
}

void Backoff::Failed()
{
    if (timer_.isActive())
        return;
    timer_.start(delay_);
    qCInfo(Log::Network, "course server: next try in %d ms", delay_);
    // From 30000 the delays go to 60000, 120000, 240000 and 480000, then to 600000 instead of
    // 960000.
    delay_ = std::min(delay_ * 2, g_longest);
}

void Backoff::Succeeded()
{
    timer_.stop();
    delay_ = g_first;
}

void Backoff::SetDelays(int firstMs, int longestMs)
{
    g_first = std::max(firstMs, 1);
    g_longest = std::max(longestMs, g_first);
}
