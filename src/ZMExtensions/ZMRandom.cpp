#include "ZMExtensions/ZMRandom.h"

#include <cstdlib>

namespace zm {

uint32_t ZMRandom::draw32() { return arc4random(); }

uint32_t ZMRandom::drawBelow(uint32_t bound) { return bound == 0 ? 0 : arc4random_uniform(bound); }

float ZMRandom::floatFromRandom(uint32_t draw) {
    // Single precision throughout: the draw is rounded first, so draws near
    // 2^32 become 2^32 and give exactly 1.
    return static_cast<float>(draw) * 0x1p-32f;
}

double ZMRandom::doubleFromRandom(uint32_t draw) { return static_cast<double>(draw) / 4294967295.0; }

int64_t ZMRandom::withinInteger(int64_t lower, int64_t upper) {
    if (upper < lower) return lower;
    // The width is computed without signed overflow.
    const uint64_t width = static_cast<uint64_t>(upper) - static_cast<uint64_t>(lower);
    if (width > UINT32_MAX - 1ULL) {
        // A full 2^32-wide range is one raw draw; anything wider is refused.
        if (width == UINT32_MAX) return static_cast<int64_t>(static_cast<uint64_t>(lower) + draw32());
        return lower;
    }
    const uint32_t offset = drawBelow(static_cast<uint32_t>(width + 1));
    return static_cast<int64_t>(static_cast<uint64_t>(lower) + offset);
}

float ZMRandom::withinFloat(float lower, float upper) {
    return lower + (upper - lower) * floatFromRandom(draw32());
}

double ZMRandom::withinDouble(double lower, double upper) {
    return lower + (upper - lower) * doubleFromRandom(draw32());
}

bool ZMRandom::generateBool() { return drawBelow(2) == 0; }

}  // namespace zm
