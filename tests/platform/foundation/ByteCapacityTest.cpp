/*
 * Checks that reserving through ByteCapacity moves the storage only when more is asked than it
 * holds, then lands on exactly that figure, with the contents unchanged either way.
 */
#include <gtest/gtest.h>

#include "platform/foundation/ByteCapacity.h"

namespace platform {
namespace {

Bytes counting(std::size_t length) {
    Bytes bytes(length);
    // The odd factor 7 runs through 256 different values before the pattern repeats, so lost or
    // shifted bytes show up in the comparison.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(ByteCapacity, GrowsOnceToExactlyTheCapacityAskedKeepingTheContents) {
    struct Case {
        std::size_t length;
        std::size_t spare;
        std::size_t asked;
        bool moves;
    };
    const Case cases[] = {
        {0, 0, 16, true},
        {100, 0, 112, true},
        {100, 12, 112, false},              // room already: the storage stays
        {100, 50, 112, false},              // more room than asked: nothing shrinks
        {100, 0, 100, false},               // asked no more than it holds
        {3 * 1024 * 1024 + 5, 0, 3 * 1024 * 1024 + 16, true},  // large: advised onto huge pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " + " << c.spare << " -> " << c.asked);
        const Bytes expected = counting(c.length);
        Bytes bytes;
        // The copy assigned next fits into this storage, so the spare room outlives it: 100 + 12
        // leaves 100 bytes in 112.
        bytes.reserve(c.length + c.spare);
        bytes = expected;
        bytes.reserve(c.length + c.spare);
        const auto capacityBefore = bytes.capacity();
        // Compared only where no move is expected; after a reallocation this pointer is stale.
        const uint8_t* storageBefore = bytes.data();

        ByteCapacity::reserveExactly(bytes, c.asked);

        EXPECT_EQ(bytes, expected);
        if (c.moves) {
            EXPECT_EQ(bytes.capacity(), c.asked);
        } else {
            EXPECT_EQ(bytes.capacity(), capacityBefore);
            EXPECT_EQ(bytes.data(), storageBefore);
        }
    }
}

}  // namespace
}  // namespace platform
