/*
 * Hashes a block of bytes to 64 bits by routing it on its length to one of four mixers: up to 16,
 * 17 to 32, 33 to 64, or more than 64 bytes. Every word is read little-endian through fetch64 and
 * fetch32, so the value is the same on any host. The mixers combine words with rotations and
 * multiplications by fixed constants, then fold their final pair of words through hashLen16. Above
 * 64 bytes, a running state of three words and two Pairs is carried from one 64-byte chunk to the
 * next.
 */
#include "model/CityHash64.h"

#include <utility>

namespace
{
using u64 = juce::uint64;
using u32 = juce::uint32;

constexpr u64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr u64 k1 = 0xb492b66fbe98f273ULL;
constexpr u64 k2 = 0x9ae16a3b2f90404fULL;
constexpr u64 k3 = 0xc949d7c7509e6557ULL;
constexpr u64 kMul = 0x9ddfea08eb382d69ULL;

struct Pair
{
    u64 first, second;
};

u64 fetch64 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt64 (p); }
u64 fetch32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }

u64 rotate (u64 value, int shift) noexcept
{
    // A shift of 0 returns the value unchanged, because shifting a 64-bit value left by 64 is
    // undefined.
    return shift == 0 ? value : ((value >> shift) | (value << (64 - shift)));
}

u64 shiftMix (u64 value) noexcept { return value ^ (value >> 47); }

u64 hashLen16 (u64 low, u64 high) noexcept
{
    u64 a = (low ^ high) * kMul;
    a ^= a >> 47;
    u64 b = (high ^ a) * kMul;
    b ^= b >> 47;
    return b * kMul;
}

u64 hashLen0to16 (const juce::uint8* s, size_t len) noexcept
{
    // From 9 to 16 bytes the two 8-byte reads overlap: for 10 bytes they cover bytes 0 to 7 and 2
    // to 9, so every byte is read at least once.
    if (len > 8)
    {
        const auto a = fetch64 (s);
        const auto b = fetch64 (s + len - 8);
        return hashLen16 (a, rotate (b + len, (int) len)) ^ b;
    }

    if (len >= 4)
    {
        const auto a = fetch32 (s);
        return hashLen16 (len + (a << 3), fetch32 (s + len - 4));
    }

    if (len > 0)
    {
        // One to three bytes are hashed from the first, middle and last byte; for a single byte
        // all three are s[0].
        const u32 y = (u32) s[0] + ((u32) s[len >> 1] << 8);
        const u32 z = (u32) len + ((u32) s[len - 1] << 2);
        return shiftMix (y * k2 ^ z * k3) * k2;
    }

    return k2;
}

u64 hashLen17to32 (const juce::uint8* s, size_t len) noexcept
{
    // The first and last 16 bytes are read, and they overlap when len is under 32: at 20 bytes the
    // tail reads start at offsets 12 and 4.
    const auto a = fetch64 (s) * k1;
    const auto b = fetch64 (s + 8);
    const auto c = fetch64 (s + len - 8) * k2;
    const auto d = fetch64 (s + len - 16) * k0;
    return hashLen16 (rotate (a - b, 43) + rotate (c, 30) + d, a + rotate (b ^ k3, 20) - c + len);
}

u64 hashLen33to64 (const juce::uint8* s, size_t len) noexcept
{
    u64 z = fetch64 (s + 24);
    u64 a = fetch64 (s) + (len + fetch64 (s + len - 16)) * k0;
    u64 b = rotate (a + z, 52);
    u64 c = rotate (a, 37);
    a += fetch64 (s + 8);
    c += rotate (a, 7);
    a += fetch64 (s + 16);
    const u64 vf = a + z;
    const u64 vs = b + rotate (a, 31) + c;

    a = fetch64 (s + 16) + fetch64 (s + len - 32);
    z = fetch64 (s + len - 8);
    b = rotate (a + z, 52);
    c = rotate (a, 37);
    a += fetch64 (s + len - 24);
    c += rotate (a, 7);
    a += fetch64 (s + len - 16);
    const u64 wf = a + z;
    const u64 ws = b + rotate (a, 31) + c;

    const u64 r = shiftMix ((vf + ws) * k2 + (wf + vs) * k0);
    return shiftMix (r * k0 + vs) * k2;
}

Pair weakHashLen32WithSeeds (const juce::uint8* s, u64 a, u64 b) noexcept
{
    const auto w = fetch64 (s);
    const auto x = fetch64 (s + 8);
    const auto y = fetch64 (s + 16);
    const auto z = fetch64 (s + 24);

    a += w;
    b = rotate (b + a + z, 21);
    const u64 c = a;
    a += x;
    a += y;
    b += rotate (a, 44);
    return { a + z, b + c };
}

u64 hashOver64 (const juce::uint8* s, size_t len) noexcept
{
    // The end is hashed first; the loop then keeps 56 bytes of state over 64-byte chunks.
    u64 x = fetch64 (s);
    u64 y = fetch64 (s + len - 16) ^ k1;
    u64 z = fetch64 (s + len - 56) ^ k0;
    auto v = weakHashLen32WithSeeds (s + len - 64, len, y);
    auto w = weakHashLen32WithSeeds (s + len - 32, len * k1, k0);
    z += shiftMix (v.second) * k1;
    x = rotate (z + x, 39) * k1;
    y = rotate (y, 33) * k1;

    // Only the whole chunks before the last byte are walked, since the tail was taken above: 65 or
    // 128 bytes give one pass over bytes 0 to 63, and 129 bytes give two.
    for (auto remaining = (len - 1) & ~(size_t) 63; remaining != 0; remaining -= 64, s += 64)
    {
        x = rotate (x + y + v.first + fetch64 (s + 16), 37) * k1;
        y = rotate (y + v.second + fetch64 (s + 48), 42) * k1;
        x ^= w.second;
        y ^= v.first;
        z = rotate (z ^ w.first, 33);
        v = weakHashLen32WithSeeds (s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds (s + 32, z + w.second, y);
        std::swap (z, x);
    }

    return hashLen16 (hashLen16 (v.first, w.first) + shiftMix (y) * k1 + z, hashLen16 (v.second, w.second) + x);
}
} // namespace

juce::uint64 CityHash64 (const void* data, size_t length) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // A zero length ends in hashLen0to16's constant without reading any byte of data.
    if (length <= 16)
        return hashLen0to16 (bytes, length);

    if (length <= 32)
        return hashLen17to32 (bytes, length);

    if (length <= 64)
        return hashLen33to64 (bytes, length);

    return hashOver64 (bytes, length);
}
