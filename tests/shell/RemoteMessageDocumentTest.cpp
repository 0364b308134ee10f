/*
 * Checks how the remote message JSON becomes typed fields, and which texts are refused. Inline
 * documents go through a small local helper that turns the text into bytes for the parser, while
 * the digit converter is called directly. One test reads a document full of accepted variations,
 * one runs a table of faults that must each yield no value and a described error, and one pins the
 * limits of the id digits. The tests share no state, so their order does not matter.
 */
#include "shell/RemoteMessageDocument.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using kestrin::RemoteMessageDocument;

// The error pointer may be left out by a caller that cares for the value alone.
std::optional<RemoteMessageDocument> parse(const std::string& json, platform::Error* error = nullptr) {
    return RemoteMessageDocument::parse(platform::toBytes(json), error);
}

TEST(RemoteMessageDocumentTest, ReadsTheTypedFieldsInDocumentOrder) {
    const auto document = parse(R"({
        "lastAppStoreBuildAvailable": "1039",
        "unknown": [1, 2, 3],
        "alert": {"sendAlertToUsers": true, "id": 12, "url": "https://example.com/news",
                  "localizedInfo": {"fr": {"title": "Titre", "description": "D", "cancelButton": "OK"},
                                    "en": {"title": "Title", "description": "D", "cancelButton": "OK",
                                           "urlButton": "Read", "extra": 1}}},
        "alertBeta": {"id": "0042", "is_notification": true, "url": ""}
    })");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->lastAppStoreBuildAvailable, "1039");
    ASSERT_TRUE(document->alert.has_value());
    const auto& alert = *document->alert;
    EXPECT_TRUE(alert.sendAlertToUsers);
    EXPECT_FALSE(alert.isNotification);
    EXPECT_EQ(alert.numericId, 12);
    // The id is kept twice: as the value that was sent and as a number. The beta id below shows
    // the difference, staying the text "0042" while its numericId is 42.
    EXPECT_EQ(alert.id, platform::Value(12));
    EXPECT_EQ(alert.url, "https://example.com/news");
    ASSERT_EQ(alert.localizedInfo.size(), 2u);
    EXPECT_EQ(alert.localizedInfo[0].first, "fr");
    EXPECT_EQ(alert.localizedInfo[1].first, "en");
    EXPECT_EQ(alert.localizedInfo[1].second.urlButton, "Read");
    // The count covers unknown entries too: title, description, cancelButton, urlButton and
    // "extra" make 5.
    EXPECT_EQ(alert.localizedInfo[1].second.entryCount, 5u);
    // French has no urlButton and is still complete, so the link text is optional.
    EXPECT_TRUE(alert.localizedInfo[0].second.isComplete());

    ASSERT_TRUE(document->alertBeta.has_value());
    EXPECT_FALSE(document->alertBeta->sendAlertToUsers);
    EXPECT_TRUE(document->alertBeta->isNotification);
    EXPECT_EQ(document->alertBeta->numericId, 42);
    EXPECT_EQ(document->alertBeta->id, platform::Value(std::string("0042")));
    // An empty url is read as no url and does not make the document fail.
    EXPECT_FALSE(document->alertBeta->url.has_value());
}

TEST(RemoteMessageDocumentTest, RefusesEveryFaultWithAnError) {
    // As long as the whole size limit by itself, so any document around it is over the limit.
    const std::string bigText(RemoteMessageDocument::kMaxBytes, ' ');
    // The first six fail at the document level: no JSON object, or a build that is missing or no
    // text. The others carry a valid build, so the fault lies in the message. 18446744073709551615
    // is well-formed JSON but above INT64_MAX. The javascript row needs the longer raw string
    // delimiter because its text contains a parenthesis followed by a quote, which would end a
    // plain raw string.
    const char* cases[] = {
        "",
        "not json",
        "[1, 2]",
        "\"text\"",
        "{}",
        R"({"lastAppStoreBuildAvailable": 1039})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": []})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"sendAlertToUsers": "yes"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"is_notification": 1}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": 1.5}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": "12a"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": "-3"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": ""}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": "99999999999999999999"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": 18446744073709551615}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"id": true}})",
        R"json({"lastAppStoreBuildAvailable": "1", "alert": {"url": "javascript:alert(1)"}})json",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"url": "file:///etc/passwd"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"url": "https://"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"url": "https://a b"}})",
        R"({"lastAppStoreBuildAvailable": "1", "alert": {"url": 3}})",
        R"({"lastAppStoreBuildAvailable": "1", "alertBeta": {"localizedInfo": []}})",
        R"({"lastAppStoreBuildAvailable": "1", "alertBeta": {"localizedInfo": {"en": "Hello"}}})",
        R"({"lastAppStoreBuildAvailable": "1", "alertBeta": {"localizedInfo": {"en": {"title": 5}}}})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // Fresh for each row, so an error left by an earlier row cannot satisfy the checks.
        platform::Error error;
        EXPECT_FALSE(parse(json, &error).has_value());
        EXPECT_EQ(error.domain, RemoteMessageDocument::kErrorDomain);
        EXPECT_FALSE(error.localizedDescription().empty());
    }
    platform::Error error;
    // Unknown keys are accepted and the build is valid, which leaves the length as the reason for
    // refusal.
    EXPECT_FALSE(parse(R"({"lastAppStoreBuildAvailable": "1", "pad": ")" + bigText + "\"}", &error).has_value());
}

TEST(RemoteMessageDocumentTest, DigitsValue) {
    // The upper limit is inclusive: 9223372036854775807 is INT64_MAX and passes, one more does
    // not. A sign or a blank is refused as well, since digits alone count.
    EXPECT_EQ(RemoteMessageDocument::digitsValue("0"), 0);
    EXPECT_EQ(RemoteMessageDocument::digitsValue("9223372036854775807"), INT64_MAX);
    EXPECT_FALSE(RemoteMessageDocument::digitsValue("9223372036854775808").has_value());
    EXPECT_FALSE(RemoteMessageDocument::digitsValue("+1").has_value());
    EXPECT_FALSE(RemoteMessageDocument::digitsValue(" 1").has_value());
}

}  // namespace
