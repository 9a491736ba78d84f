#pragma once

namespace amplora::test
{
/** How many times longer the program takes in this build than in a plain one: what a test
    allows for something that takes a while on a loaded machine (never for what must not
    happen at all). */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int sanitizerSlowdown = 4;
#else
constexpr int sanitizerSlowdown = 1;
#endif
} // namespace amplora::test
