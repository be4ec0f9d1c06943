/*
 * One atomic fault hook, read by faultPoint on any thread while a test replaces it.
 */
#include "platform/FaultInjection.h"

#include <atomic>

namespace
{

std::atomic<FaultHook> g_hook{nullptr};

} // namespace

void setFaultHookForTesting(FaultHook hook)
{
    g_hook.store(hook, std::memory_order_release);
}

void faultPoint(FaultPoint point)
{
    if (const FaultHook hook = g_hook.load(std::memory_order_acquire))
        hook(point);
}
