/*
 * Prints the failed condition, its source and line, and any detail to standard error, flushes it,
 * then aborts the process.
 */
#include "platform/Assertion.h"

#include <cstdio>
#include <cstdlib>

void failAssertion(const char *condition, const char *source, int line, const QString &detail)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, source, line);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}
