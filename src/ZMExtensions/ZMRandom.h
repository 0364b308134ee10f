#pragma once

#include <cstdint>
#include <type_traits>

namespace zm {

// Random values in ranges, drawn from the system's random source
// (arc4random). Stateless; callable from any thread.
class ZMRandom {
public:
    ZMRandom() = delete;

    // A value of the closed range lower...upper, uniform over it. Integers: the
    // range needs lower <= upper and a width that fits 32 bits (upper - lower
    // < 2^32); otherwise `lower` is answered. Floating point: lower + (upper -
    // lower) x a uniform value of [0, 1].
    template <class T>
    static T within(T lower, T upper) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        if constexpr (std::is_same_v<T, float>) {
            return withinFloat(lower, upper);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(withinDouble(lower, upper));
        } else {
            static_assert(sizeof(T) < sizeof(int64_t) || std::is_signed_v<T>, "64-bit unsigned ranges are not drawn");
            return static_cast<T>(withinInteger(static_cast<int64_t>(lower), static_cast<int64_t>(upper)));
        }
    }

    // An integer 0 or 1; a boolean (true when the draw is 0); a float or
    // double of [0, 1], where 1 itself can come out.
    template <class T>
    static T generate() {
        if constexpr (std::is_same_v<T, bool>) {
            return generateBool();
        } else if constexpr (std::is_same_v<T, float>) {
            return floatFromRandom(draw32());
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(doubleFromRandom(draw32()));
        } else {
            static_assert(std::is_integral_v<T>);
            return static_cast<T>(drawBelow(2));
        }
    }

    // The unit value of one raw 32-bit draw: for float the draw rounded to
    // single precision times 2^-32 (the largest draws give exactly 1), for
    // double the draw divided by 2^32 - 1.
    static float floatFromRandom(uint32_t draw);
    static double doubleFromRandom(uint32_t draw);

    static int64_t withinInteger(int64_t lower, int64_t upper);
    static float withinFloat(float lower, float upper);
    static double withinDouble(double lower, double upper);

    // A raw draw of 32 bits, and a uniform draw of 0..<bound (0 when bound is 0).
    static uint32_t draw32();
    static uint32_t drawBelow(uint32_t bound);

private:
    static bool generateBool();
};

}  // namespace zm
