#include <string>

#include <gtest/gtest.h>

#include "backend-server/BackendJSONBody.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRoute.h"
#include "backend-server/BackendServerClock.h"

namespace kestrin::backend {
namespace {

using Kind = BackendRoute::Kind;

TEST(BackendRouteTest, RoutesOnlyPlainSegmentsOfTheKnownShapes) {
    struct Case {
        const char* method;
        std::string path;
        std::optional<Kind> kind;
        const char* name;
        const char* id;
    };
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
        ASSERT_EQ(route.has_value(), c.kind.has_value());
        if (!route) continue;
        EXPECT_EQ(route->kind, *c.kind);
        EXPECT_EQ(route->name, c.name);
        EXPECT_EQ(route->id, c.id);
    }
}

TEST(BackendJSONBodyTest, TakesBoundedObjectsOnly) {
    EXPECT_TRUE(BackendJSONBody::parseObject(R"({"a": [1, {"b": "}]{["}]})"));
    EXPECT_FALSE(BackendJSONBody::parseObject("[1, 2]"));
    EXPECT_FALSE(BackendJSONBody::parseObject("{\"a\": "));
    EXPECT_FALSE(BackendJSONBody::parseObject(""));
    const std::string deep = std::string(BackendJSONBody::kMaxDepth + 1, '[') + std::string(BackendJSONBody::kMaxDepth + 1, ']');
    EXPECT_FALSE(BackendJSONBody::parseObject("{\"a\": " + deep + "}"));
    const std::string large = "{\"a\": \"" + std::string(BackendJSONBody::kMaxBytes, 'x') + "\"}";
    EXPECT_FALSE(BackendJSONBody::parseObject(large));
}

TEST(BackendServerClockTest, WritesAndReadsUTCTimes) {
    EXPECT_EQ(BackendServerClock::format(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(BackendServerClock::format(1781623340.25), "2026-06-16T15:22:20.250Z");
    EXPECT_EQ(BackendServerClock::parse("2026-06-16T15:22:20.250Z"), 1781623340.25);
    EXPECT_EQ(BackendServerClock::parse("2026-06-16T15:22:20Z"), 1781623340.0);
    for (const char* bad : {"", "2026-06-16 15:22:20Z", "2026-13-16T15:22:20Z", "2026-06-16T15:22:20+01:00",
                            "2026-06-16T15:22:20.25Z", "x026-06-16T15:22:20Z"}) {
        EXPECT_FALSE(BackendServerClock::parse(bad)) << bad;
    }
}

TEST(BackendOutboxTest, FillsThePlaceholdersAndKeepsHeadersOnOneLine) {
    const nlohmann::json record = {
        {"objectId", "Ab12Cd34Ef"},
        {"senderMessage", "<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">open</a> <mail>"},
        {"senderName", "Ann\r\nBcc: victim@example.com"},
        {"senderMail", "ann@example.com"},
        {"subject", "Ann wants to securely share \"Passport\" with you"},
        {"language", "EN00000001"}};
    const std::string text = BackendOutbox::message(record, "bob@example.com", "2026-06-16T15:22:20.000Z");
    EXPECT_NE(text.find("kestrin://sharing/import?objectId=Ab12Cd34Ef&mail=bob@example.com\">open</a> bob@example.com"),
              std::string::npos);
    EXPECT_EQ(text.find("<objectId>"), std::string::npos);
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("To: <bob@example.com>\r\n"), std::string::npos);
    EXPECT_NE(text.find("Subject: Ann wants to securely share \"Passport\" with you\r\n"), std::string::npos);
    EXPECT_NE(text.find("X-Kestrin-Template: EN00000001\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::backend
