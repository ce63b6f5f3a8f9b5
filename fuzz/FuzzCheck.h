#pragma once

#include <cstdio>
#include <cstdlib>

// A promise of the code under test that an input broke: say which one and abort, so that the
// fuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)
