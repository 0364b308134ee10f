/*
 * Checks how a request target becomes a decoded path: query and fragment are cut off, escapes
 * decoded, and a target that does not qualify gives no value.
 */
#include "platform/net/HTTPRequestTarget.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::HTTPRequestTarget;

TEST(HTTPRequestTargetTest, DecodesThePathOfOriginFormTargetsOnly) {
    struct Case {
        std::string target;
        std::optional<std::string> path;
    };
    // Refused are targets not starting with a slash, raw spaces and control bytes, incomplete or
    // non-hex escapes, and an escaped NUL.
    const std::vector<Case> cases = {
        {"/BACKUP/a%20b.vqbx?x=1", "/BACKUP/a b.vqbx"},
        {"/a%2Fb%2e%2E", "/a/b.."},
        {"/#frag", "/"},
        {"/", "/"},
        {"", std::nullopt},
        {"http://example.test/", std::nullopt},
        {"*", std::nullopt},
        {"/a\x01", std::nullopt},
        {"/a b", std::nullopt},
        {"/a\x7f", std::nullopt},
        {"/%zz", std::nullopt},
        {"/%2", std::nullopt},
        {"/%", std::nullopt},
        {"/a%00b", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTTPRequestTarget::decodedPath(c.target), c.path) << c.target;
    }
    // The query is not decoded, and a bad escape there does not matter.
    EXPECT_EQ(HTTPRequestTarget::decodedPath("/p?q=%zz"), "/p");
}

}  // namespace
