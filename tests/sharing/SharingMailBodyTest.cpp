#include "sharing/SharingMailBody.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TestPaths.h"

namespace kestrin::test {
namespace {

std::string golden(const std::string& file) {
    std::ifstream in(testFixturesFolder() / "sharing" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BodyCase {
    const char* name;
    SharingMailBody::Content content;
    const char* goldenFile;
};

class SharingMailBodyGolden : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SharingMailBodyGolden, TheBodyIsTheGoldenOne) {
    const auto& c = GetParam();
    const auto expected = golden(c.goldenFile);
    ASSERT_FALSE(expected.empty()) << c.goldenFile;
    EXPECT_EQ(SharingMailBody::compose(c.content), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SharingMailBodyGolden,
    ::testing::Values(
        // The key travels in the mail: shown as two groups of three and in both links.
        BodyCase{"KeyInTheMail", {"See you at 8", 0, "482913", "Ann", "24 hours"}, "mail-body-level0.html"},
        // The sender passes the key on: it is nowhere in the body; the name is escaped.
        BodyCase{"SenderPassesTheKeyOn", {"", 1, "482913", "Ann & Co", "24 hours"}, "mail-body-level1.html"},
        // What the user typed is text, never markup.
        BodyCase{"MessageEscaped", {"a < b & <script>alert('x')</script>", 0, "482913", "", "24 hours"},
                 "mail-body-escaped.html"}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(SharingMailBodyTest, AnyLevelButZeroKeepsTheKeyOutAndThePlaceholdersStay) {
    for (const int64_t level : {1, 2, -1}) {
        const auto body = SharingMailBody::compose({"", level, "482913", "Ann", "1 week"});
        EXPECT_EQ(body.find("482"), std::string::npos) << level;
        EXPECT_NE(body.find("Ann will communicate the access key verbally or via SMS.<br>"), std::string::npos);
        EXPECT_EQ(body.find("SMS..") , std::string::npos);
    }
    const auto body = SharingMailBody::compose({"", 0, "482913", "", "1 week"});
    EXPECT_NE(body.find("?objectId=<objectId>&mail=<mail>&accessKey=482913'"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
