/*
 * Checks that a SecureBytes owns its buffer: a copy has bytes of its own, while a move or an adopt
 * leaves the source empty.
 */
#include <gtest/gtest.h>

#include "crypto/SecureBytes.h"

namespace kestrin {
namespace {

TEST(SecureBytes, OwnsItsBytes) {
    SecureBytes a = SecureBytes::fromString("secret");
    SecureBytes copy = a;
    EXPECT_NE(copy.data(), a.data());
    EXPECT_EQ(copy, a);

    SecureBytes moved = std::move(a);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a move leaves the source empty
    EXPECT_EQ(moved.toString(), "secret");

    moved.wipe();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.data(), nullptr);
    // The first differs only in its last byte and the second only by one extra byte, so equality
    // must look at the whole content and the length.
    EXPECT_FALSE(copy == SecureBytes::fromString("secreT"));
    EXPECT_FALSE(copy == SecureBytes::fromString("secrets"));
    EXPECT_EQ(SecureBytes(), SecureBytes(0));
    EXPECT_EQ(SecureBytes(4).toString(), std::string(4, '\0'));
}

TEST(SecureBytes, AdoptWipesTheSource) {
    platform::Bytes plain{1, 2, 3};
    SecureBytes held = SecureBytes::adopt(std::move(plain));
    EXPECT_TRUE(plain.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(held.data()[2], 3);
}

}  // namespace
}  // namespace kestrin
