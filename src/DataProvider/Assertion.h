// Programming errors of the catalogue code (a provider without its
// connection, a catalogue file that is not there) end the process with a
// report that names the condition and the source.
#pragma once

#include <QString>

[[noreturn]] void failAssertion(const char *condition, const char *source, int line,
                                const QString &detail = {});

#define PELK_ASSERT(ok, conditionText, source)                                                     \
    do {                                                                                           \
        if (!(ok))                                                                                 \
            failAssertion(conditionText, source, __LINE__);                                        \
    } while (0)
