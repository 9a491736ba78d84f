#pragma once

#include <cstdio>
#include <cstdlib>

/** Stops the fuzzer with the failed condition and its place, so that a finding says which
    property broke; the input that broke it is kept as the crash artifact. */
[[noreturn]] inline void fuzzCheckFailed (const char* condition, const char* file, int line)
{
    std::fprintf (stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? (void) 0 : fuzzCheckFailed (#condition, __FILE__, __LINE__))
