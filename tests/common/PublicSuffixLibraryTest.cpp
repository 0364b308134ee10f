#include "common/PublicSuffixLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "common/PublicSuffixList.h"

namespace {

TEST(PublicSuffixLibraryTest, AMissingLibraryOrFunctionIsReportedByName) {
    struct Case {
        const char* soname;
        const char* reported;
    };
    // The C library loads, but holds none of the list's functions.
    for (const Case& c : {Case{"libkestrin-no-such-suffixes.so.5", "libkestrin-no-such-suffixes.so.5"},
                          Case{"libc.so.6", "psl_builtin not found in libc.so.6"}}) {
        SCOPED_TRACE(c.soname);
        std::string reason;
        EXPECT_FALSE(PublicSuffixLibrary::load(c.soname, &reason));
        EXPECT_NE(reason.find(c.reported), std::string::npos) << reason;
    }
}

TEST(PublicSuffixLibraryTest, TheListIsReadThroughTheSharedLibrary) {
    std::string reason;
    ASSERT_NE(PublicSuffixLibrary::shared(&reason), nullptr) << reason;
    EXPECT_EQ(PublicSuffixList::registrableDomain("mail.example.co.uk"), "example.co.uk");
    EXPECT_EQ(PublicSuffixList::registrableDomain("co.uk"), std::nullopt);
    EXPECT_TRUE(PublicSuffixList::isKnownTopLevelDomain("com"));
    EXPECT_FALSE(PublicSuffixList::isKnownTopLevelDomain("notasuffixkestrin"));
}

}  // namespace
