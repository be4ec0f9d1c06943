// Places where a test makes the data layer fail as it would when memory runs
// out or another error is thrown inside one of the engine's C callbacks.
// Nothing is injected unless a test sets a hook.
#pragma once

enum class FaultPoint {
    CodecView, // building the shim's view of a file (header, stored names)
    CodecRead, // a read through the shim
    Like,      // the connection's LIKE function
};

// The hook is called at every fault point and may throw. Null removes it.
using FaultHook = void (*)(FaultPoint point);
void setFaultHookForTesting(FaultHook hook);

// Calls the hook, if any.
void faultPoint(FaultPoint point);
