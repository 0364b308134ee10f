/*
 * Tests the service's parsers, access rules and text builders as plain function calls, without a
 * running service. The larger tests are tables: each row pairs an input with its expected result,
 * and one loop feeds the rows to the function while SCOPED_TRACE names the row in a failure. Many
 * rows are inputs to be refused, because these functions decide which paths, bodies, headers and
 * changes are accepted. The rows do not depend on each other, so one can be added or removed
 * without touching the rest.
 */
#include <string>

#include <gtest/gtest.h>

#include "backend-server/BackendCredentials.h"
#include "backend-server/BackendJSONBody.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRoute.h"
#include "backend-server/BackendServerClock.h"
#include "backend-server/BackendShareAccess.h"

namespace kestrin::backend {
namespace {

using Kind = BackendRoute::Kind;

// A path has a route only when its method, first segment and number of segments fit a known shape.
// The method can change the meaning: POST on /classes/SenderRequest/abc123 updates the record and
// GET reads it, while GET without the identifier has no route. Dot segments, empty segments,
// spaces and overlong segments are refused and not normalised, so /files/../records.sqlite does
// not turn into another path.
TEST(BackendRouteTest, RoutesOnlyPlainSegmentsOfTheKnownShapes) {
    struct Case {
        const char* method;
        std::string path;
        // nullopt marks a row that must have no route; its name and id are then not compared.
        std::optional<Kind> kind;
        const char* name;
        const char* id;
    };
    // Only record routes fill id. A file or function puts its one segment into name, so the
    // download row expects Zx9 there and an empty id.
    const Case cases[] = {
        {"POST", "/classes/SenderRequest", Kind::CreateRecord, "SenderRequest", ""},
        {"POST", "/classes/SenderRequest/abc123", Kind::UpdateRecord, "SenderRequest", "abc123"},
        {"GET", "/classes/SenderRequest/abc123", Kind::GetRecord, "SenderRequest", "abc123"},
        {"POST", "/files/items.vqis", Kind::UploadFile, "items.vqis", ""},
        {"GET", "/files/Zx9", Kind::DownloadFile, "Zx9", ""},
        {"POST", "/functions/isReceiverValid", Kind::CallFunction, "isReceiverValid", ""},
        {"GET", "/connectivity", Kind::Connectivity, "", ""},
        {"POST", "/connectivity", std::nullopt, "", ""},
        {"GET", "/connectivity/page", std::nullopt, "", ""},
        {"GET", "/classes/SenderRequest", std::nullopt, "", ""},
        {"GET", "/functions/isReceiverValid", std::nullopt, "", ""},
        {"POST", "/files/..", std::nullopt, "", ""},
        {"GET", "/files/../records.sqlite", std::nullopt, "", ""},
        {"GET", "/files/a/b", std::nullopt, "", ""},
        {"POST", "/files/", std::nullopt, "", ""},
        {"POST", "/files/a b", std::nullopt, "", ""},
        {"POST", "/classes/A/b/c", std::nullopt, "", ""},
        {"POST", "/functions/" + std::string(BackendRoute::kMaxSegmentLength + 1, 'a'), std::nullopt, "", ""},
        {"PUT", "/classes/A", std::nullopt, "", ""},
        {"POST", "classes/A", std::nullopt, "", ""},
        {"POST", "", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const auto route = BackendRoute::parse(c.method, c.path);
        // Asserts that both are present or both absent, so the check of route below also guards
        // the dereference of c.kind.
        ASSERT_EQ(route.has_value(), c.kind.has_value());
        if (!route) continue;
        EXPECT_EQ(route->kind, *c.kind);
        EXPECT_EQ(route->name, c.name);
        EXPECT_EQ(route->id, c.id);
    }
}

TEST(BackendJSONBodyTest, TakesBoundedObjectsOnly) {
    // The string value holds brackets in an unbalanced order; they are text and must not disturb
    // the count of nesting levels.
    EXPECT_TRUE(BackendJSONBody::parseObject(R"({"a": [1, {"b": "}]{["}]})"));
    EXPECT_FALSE(BackendJSONBody::parseObject("[1, 2]"));
    EXPECT_FALSE(BackendJSONBody::parseObject("{\"a\": "));
    EXPECT_FALSE(BackendJSONBody::parseObject(""));
    // Inside the outer object this makes kMaxDepth + 2 levels. The brackets are balanced, so depth
    // is the only reason to refuse the body.
    const std::string deep = std::string(BackendJSONBody::kMaxDepth + 1, '[') + std::string(BackendJSONBody::kMaxDepth + 1, ']');
    EXPECT_FALSE(BackendJSONBody::parseObject("{\"a\": " + deep + "}"));
    // The text alone fills kMaxBytes, and the nine characters around it push the body over the
    // limit.
    const std::string large = "{\"a\": \"" + std::string(BackendJSONBody::kMaxBytes, 'x') + "\"}";
    EXPECT_FALSE(BackendJSONBody::parseObject(large));
}

// Times are seconds since 1970 in a double. The fraction .25 has an exact binary form, so exact
// comparison works: 1781623340.25 is written with .250 and read back unchanged.
TEST(BackendServerClockTest, WritesAndReadsUTCTimes) {
    EXPECT_EQ(BackendServerClock::format(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(BackendServerClock::format(1781623340.25), "2026-06-16T15:22:20.250Z");
    EXPECT_EQ(BackendServerClock::parse("2026-06-16T15:22:20.250Z"), 1781623340.25);
    EXPECT_EQ(BackendServerClock::parse("2026-06-16T15:22:20Z"), 1781623340.0);
    // Each text breaks one rule: it is empty, has a space for the T, month 13, an offset in place
    // of the Z, two fraction digits instead of three, or a letter in the year.
    for (const char* bad : {"", "2026-06-16 15:22:20Z", "2026-13-16T15:22:20Z", "2026-06-16T15:22:20+01:00",
                            "2026-06-16T15:22:20.25Z", "x026-06-16T15:22:20Z"}) {
        EXPECT_FALSE(BackendServerClock::parse(bad)) << bad;
    }
}

TEST(BackendOutboxTest, FillsThePlaceholdersAndKeepsHeadersOnOneLine) {
    // The sender's name contains a line break followed by text that looks like a header, and the
    // message uses the address placeholder twice.
    const nlohmann::json record = {
        {"objectId", "Ab12Cd34Ef"},
        {"senderMessage", "<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">open</a> <mail>"},
        {"senderName", "Ann\r\nBcc: victim@example.com"},
        {"senderMail", "ann@example.com"},
        {"subject", "Ann wants to securely share \"Passport\" with you"},
        {"language", "EN00000001"}};
    const std::string text = BackendOutbox::message(record, "bob@example.com", "2026-06-16T15:22:20.000Z");
    // Both address placeholders must be filled, in the link and in the text after it, so a
    // replacement that stops at the first match fails here.
    EXPECT_NE(text.find("kestrin://sharing/import?objectId=Ab12Cd34Ef&mail=bob@example.com\">open</a> bob@example.com"),
              std::string::npos);
    EXPECT_EQ(text.find("<objectId>"), std::string::npos);
    // If the line break survived, the rest of the name would start a header line of its own.
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("To: <bob@example.com>\r\n"), std::string::npos);
    // Quotes stay as they are in a header; HTML escaping is for the body.
    EXPECT_NE(text.find("Subject: Ann wants to securely share \"Passport\" with you\r\n"), std::string::npos);
    EXPECT_NE(text.find("X-Kestrin-Template: EN00000001\r\n"), std::string::npos);
    // From the service's address; the sender is named in the text only, escaped.
    EXPECT_EQ(text.rfind("From: Kestrin <no-reply@kestrin.invalid>\r\n", 0), 0u);
    EXPECT_EQ(text.find("Reply-To"), std::string::npos);
    // The blank line ends the headers, so this match also fixes the paragraph as the start of the
    // body. The carriage return and the line feed each became a space, hence the two before
    // "Bcc:".
    EXPECT_NE(text.find("\r\n\r\n<p>Shared with you by Ann  Bcc: victim@example.com &lt;ann@example.com&gt; "
                        "through Kestrin.</p>\r\n<a href="),
              std::string::npos);
    // The ampersands of the new entities must not be escaped again, so the order of replacements
    // matters if they are done one after another.
    EXPECT_EQ(BackendOutbox::escapedHTML("<b a=\"1\">Tom & Jerry's</b>"),
              "&lt;b a=&quot;1&quot;&gt;Tom &amp; Jerry&#39;s&lt;/b&gt;");
}

}  // namespace
}  // namespace kestrin::backend

namespace kestrin::backend {
namespace {

// A missing header is no error and leaves its optional empty, but one malformed header fails the
// whole parse, so a bad credential is not mistaken for none.
TEST(BackendCredentialsTest, TakesOnlyOneWellFormedValueOfEachHeader) {
    const std::string secret(64, 'a');
    const std::string proof = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Headers headers;
        bool parsed;
        bool hasSecret;
        bool hasProof;
    };
    // A value is exactly 64 lower-case hex digits: 63, 65 or 0 characters, capitals and the letter
    // g are all refused. A header given twice is refused even when both values are equal.
    const Case cases[] = {
        {"none", {{"Accept", "application/json"}}, true, false, false},
        {"both", {{"X-Kestrin-Write-Secret", secret}, {"X-Kestrin-Key-Proof", proof}}, true, true, true},
        {"names without case", {{"x-kestrin-key-proof", proof}}, true, false, true},
        {"upper-case hex", {{"X-Kestrin-Key-Proof", std::string(64, 'A')}}, false, false, false},
        {"short", {{"X-Kestrin-Write-Secret", secret.substr(1)}}, false, false, false},
        {"long", {{"X-Kestrin-Write-Secret", secret + "a"}}, false, false, false},
        {"empty", {{"X-Kestrin-Key-Proof", ""}}, false, false, false},
        {"twice", {{"X-Kestrin-Key-Proof", proof}, {"X-Kestrin-Key-Proof", proof}}, false, false, false},
        {"not hex", {{"X-Kestrin-Key-Proof", std::string(64, 'g')}}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto credentials = BackendCredentials::parse(c.headers);
        ASSERT_EQ(credentials.has_value(), c.parsed);
        if (!credentials) continue;
        EXPECT_EQ(credentials->writeSecret().has_value(), c.hasSecret);
        EXPECT_EQ(credentials->keyProof().has_value(), c.hasProof);
        if (c.hasProof) {
            EXPECT_EQ(credentials->keyProof()->hex(), proof);
        }
    }
}

// A receipt has the single key alreadySent, holding an AddUnique operation with just __op and
// objects, where objects is a non-empty array of addresses that all appear in the record's
// receiversMails. One wrong address spoils the list: bob alone passes, bob with eve does not.
TEST(BackendShareAccessTest, AKeyHolderChangesOnlyItsReceiptAndSeesOnlyThePublicKeys) {
    const nlohmann::json record = {{"receiversMails", {"bob@example.com", "carol@example.com"}},
                                   {"subject", "S"}, {"senderMessage", "M"}, {"salt", "A1"},
                                   {"vqis", {{"__type", "File"}}}, {"objectId", "X"}};
    const auto receipt = [](nlohmann::json objects) {
        return nlohmann::json{{"alreadySent", {{"__op", "AddUnique"}, {"objects", std::move(objects)}}}};
    };
    struct Case {
        const char* what;
        nlohmann::json changes;
        bool allowed;
    };
    const Case cases[] = {
        {"own address", receipt({"bob@example.com"}), true},
        {"both addresses", receipt({"bob@example.com", "carol@example.com"}), true},
        {"a stranger", receipt({"eve@example.com"}), false},
        {"one of each", receipt({"bob@example.com", "eve@example.com"}), false},
        {"none", receipt(nlohmann::json::array()), false},
        {"not text", receipt({1}), false},
        {"set whole", {{"alreadySent", {"bob@example.com"}}}, false},
        {"another operation", {{"alreadySent", {{"__op", "Delete"}}}}, false},
        {"an extra key", {{"alreadySent", {{"__op", "AddUnique"}, {"objects", {"bob@example.com"}}, {"x", 1}}}}, false},
        {"another key too", [&] { auto c = receipt({"bob@example.com"}); c["subject"] = "Hi"; return c; }(), false},
        {"another key", {{"receiversMails", {{"__op", "AddUnique"}, {"objects", {"bob@example.com"}}}}}, false},
        {"not an object", nlohmann::json::array(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BackendShareAccess::isReceipt(c.changes, record), c.allowed);
    }
    // Without receiversMails in the record no address counts as a recipient, so a change accepted
    // above is refused here.
    EXPECT_FALSE(BackendShareAccess::isReceipt(receipt({"bob@example.com"}), nlohmann::json::object()));
    // The whole object is compared, so the test fails if subject or senderMessage slips through,
    // or if one of the four public keys is lost.
    EXPECT_EQ(BackendShareAccess::publicView(record),
              (nlohmann::json{{"receiversMails", {"bob@example.com", "carol@example.com"}},
                              {"salt", "A1"},
                              {"vqis", {{"__type", "File"}}},
                              {"objectId", "X"}}));
}

}  // namespace
}  // namespace kestrin::backend
