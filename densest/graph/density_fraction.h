// Densities as exact fractions edges / vertices, so that comparing two sets,
// or a set with a guess, involves no rounding. Numerators and denominators
// are below 2^62, so cross products fit in 128 bits.
#pragma once

#include <cstdint>
#include <numeric>

// 128-bit products (__extension__ keeps -Wpedantic quiet about the type).
__extension__ typedef __int128 wide_int;

struct density_fraction {
    int64_t num = 0;  // edges
    int64_t den = 1;  // vertices, at least 1
};

inline density_fraction reduced(int64_t num, int64_t den) {
    const int64_t g = std::gcd(num, den);
    return g > 1 ? density_fraction{num / g, den / g} : density_fraction{num, den};
}

// a > b, exactly.
inline bool denser(const density_fraction& a, const density_fraction& b) {
    return static_cast<wide_int>(a.num) * b.den > static_cast<wide_int>(b.num) * a.den;
}

// The smallest integer at least num / den (num >= 0).
inline int64_t ceiling(const density_fraction& f) { return f.num / f.den + (f.num % f.den != 0 ? 1 : 0); }

// The nearest double (IEEE division rounds correctly, so every set with
// this density prints the same value).
inline double to_double(const density_fraction& f) { return static_cast<double>(f.num) / static_cast<double>(f.den); }
