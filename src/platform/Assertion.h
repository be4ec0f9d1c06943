// Programming errors (a provider without its connection, a catalogue file
// that is not there) end the process with a report that names the condition
// and the source.
#pragma once

#include <QString>

[[noreturn]] void failAssertion(const char *condition, const char *source, int line,
                                const QString &detail = {});

#define PELK_ASSERT(condition)                                                                     \
    do {                                                                                           \
        if (!(condition))                                                                          \
            failAssertion(#condition, __FILE__, __LINE__);                                         \
    } while (0)

// The same with a line of detail for the report (e.g. the missing file's path).
#define PELK_ASSERT_DETAIL(condition, detail)                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            failAssertion(#condition, __FILE__, __LINE__, detail);                                 \
    } while (0)
