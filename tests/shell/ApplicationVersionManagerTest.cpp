#include <gtest/gtest.h>

#include "shell/ApplicationVersionManager.h"

namespace kestrin::test {

// The resources' Info.plist names the main edition.
TEST(ApplicationVersionManagerTest, TheMainEditionRunsAndReportsItsSource) {
    EXPECT_TRUE(ApplicationVersionManager::isKestrin());
    EXPECT_FALSE(ApplicationVersionManager::isKestrinDesktop());
    EXPECT_EQ(ApplicationVersionManager::gaSourceForApp(), "kestrin-iOS");
}

}  // namespace kestrin::test
