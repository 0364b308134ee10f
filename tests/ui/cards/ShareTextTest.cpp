/*
 * Checks the text a card is shared as: an HTML body with an inline card picture, and a plain
 * message. Both list the filled fields and then the notes, but only the HTML one escapes its text.
 * Items come from the fixture, and the picture from whatever renderer is set as shared, so a test
 * that expects one installs it before asking for the body. The last tests compare the labels with
 * the string table and the escaping with a table of cases.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoHelper.h"
#include "items/FieldInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringsFile.h"
#include "platform/foundation/UnicodeText.h"
#include "store/Vault.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/cards/ItemActivityItemSource.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin::test {

namespace {

// A login whose every text needs escaping in HTML.
constexpr const char* kTitle = R"(Bank <&"> 'A')";
constexpr const char* kUser = "alice&bob";
constexpr const char* kPassword = R"(p<a>ss"word)";
constexpr const char* kURL = "https://example.org/?a=1&b=2";
constexpr const char* kNote = R"(Line "one" <br>)";

constexpr const char* kExpectedHTMLNotes =
    R"(<b>Username</b>: alice&amp;bob<br />)"
    "<b>Password</b>: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022<br />"
    R"(<b>URL</b>: https://example.org/?a=1&amp;b=2<br />)"
    R"(<br /><b>Notes</b>: Line &quot;one&quot; &lt;br&gt;<br />)";

// The values appear unescaped here, since a message is plain text. The lone newline before Notes
// plays the part of the extra <br /> in the HTML body.
constexpr const char* kExpectedSMS =
    "I would like to share with you this item.\n\n\n"
    "Bank <&\"> 'A'\n\n"
    "Username: alice&bob\n\n"
    "Password: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\n\n"
    "URL: https://example.org/?a=1&b=2\n\n"
    "\n"
    "Notes: Line \"one\" <br>\n\n";

}  // namespace

using ShareTextTest = ItemImagesTest;

TEST_F(ShareTextTest, HTMLBodyEscapesEveryTextAndMasksThePassword) {
    auto item = committedLogin(kTitle, kUser, kPassword, kURL, kNote);
    ASSERT_TRUE(item);
    EXPECT_EQ(ShareText::htmlNotesString(*item), kExpectedHTMLNotes);

    // The card is 280 x 200, the same proportions as the 140 x 100 box, so fitting it leaves the
    // picture's shape unchanged. The renderer must be in place before the body is built.
    auto renderer = std::make_shared<FixedCardRenderer>(solidImage(280, 200, platform::UIColor::redColor()));
    ItemImageRenderer::setShared(renderer);
    const std::string html = ShareText::itemHTMLString(*item);
    const std::string head = std::string(R"(<html><body><br /><center>Bank &lt;&amp;&quot;&gt; &#39;A&#39;</center>)") +
                             R"(<br /><br /><center><img src="data:image/jpeg;base64,)";
    const std::string tail = std::string(R"("/></center><br /><br />)") + kExpectedHTMLNotes + "</body></html>";
    // Searching backwards from position 0 can only match at the start, so this is a "starts with"
    // check.
    ASSERT_EQ(html.rfind(head, 0), 0u) << html.substr(0, 200);
    // Stops the test before the subtractions below, which are unsigned and would wrap round if the
    // body were shorter than its two fixed ends.
    ASSERT_GT(html.size(), head.size() + tail.size());
    EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
    EXPECT_EQ(html.find(kPassword), std::string::npos);

    // The inline picture is a JPEG of the card fitted into 140 x 100 points.
    const std::string base64 = html.substr(head.size(), html.size() - head.size() - tail.size());
    EXPECT_TRUE(std::regex_match(base64, std::regex("[A-Za-z0-9+/]+=*"))) << "one line of Base64";
    auto jpeg = Vault::app()->cipher()->DEPRECATED_base64DecodeString(base64);
    ASSERT_TRUE(jpeg);
    ASSERT_GE(jpeg->size(), 2u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    auto picture = platform::UIImage::imageWithData(*jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size().width, 280);  // 140 points at scale 2
    EXPECT_EQ(picture->size().height, 200);
}

TEST_F(ShareTextTest, MessageTextMasksThePasswordLikeTheHTMLBody) {
    auto item = committedLogin(kTitle, kUser, kPassword, kURL, kNote);
    ASSERT_TRUE(item);
    EXPECT_EQ(ShareText::itemSMSString(*item), kExpectedSMS);
    EXPECT_EQ(ShareText::itemSMSString(*item).find(kPassword), std::string::npos);
}

// Masking follows the field's secure entry state, not its name: once that is switched off for this
// item, both bodies carry the password itself.
TEST_F(ShareTextTest, RevealedPasswordFieldIsSharedInClear) {
    auto item = committedLogin("Shop", "bob", "visible-pass", "", "");
    ASSERT_TRUE(item);
    auto password = item->getFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(password);
    ASSERT_TRUE(item->setSecureTextEntryForFieldIC(false, *password));
    EXPECT_EQ(ShareText::htmlNotesString(*item), "<b>Username</b>: bob<br /><b>Password</b>: visible-pass<br />");
    EXPECT_EQ(ShareText::smsNotesString(*item), "Username: bob\n\nPassword: visible-pass\n\n");
}

// An empty field leaves out its label too. The separator belongs to the notes: it is absent when
// there are none, and still comes first when the note is the only content.
TEST_F(ShareTextTest, BodiesWithoutNoteFieldsHaveNoSeparatorAndSkipEmptyFields) {
    auto item = committedLogin("Shop", "", "", kURL, "");
    ASSERT_TRUE(item);
    EXPECT_EQ(ShareText::htmlNotesString(*item), "<b>URL</b>: https://example.org/?a=1&amp;b=2<br />");
    EXPECT_EQ(ShareText::smsNotesString(*item), "URL: https://example.org/?a=1&b=2\n\n");

    auto onlyNote = committedLogin("Memo", "", "", "", "just a note");
    ASSERT_TRUE(onlyNote);
    EXPECT_EQ(ShareText::htmlNotesString(*onlyNote), "<br /><b>Notes</b>: just a note<br />");
    EXPECT_EQ(ShareText::smsNotesString(*onlyNote), "\nNotes: just a note\n\n");
}

// With no picture data the whole img element is dropped, not left with an empty source, while the
// centre tags and line breaks around it stay.
TEST_F(ShareTextTest, WithoutACardPictureTheHTMLBodyKeepsItsFrame) {
    auto item = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(item);
    EXPECT_EQ(ShareText::base64Image(*item), "");
    EXPECT_EQ(ShareText::itemHTMLString(*item),
              "<html><body><br /><center>Shop</center><br /><br /><center></center><br /><br />"
              "<b>Username</b>: bob<br /></body></html>");
}

// The mail subject, the share sentence and the field labels of every seeded
// template go through the string table: each has its entry, for translators.
TEST_F(ShareTextTest, EverySharedTextHasItsLocalizableEntry) {
    const auto& resources = platform::NSBundle::mainBundle().resourcePath();
    const auto bytes = platform::NSFileManager::contentsAtPath(resources / "Localizable.strings");
    ASSERT_TRUE(bytes);
    const auto table = platform::StringsFile::parse(std::string(bytes->begin(), bytes->end()));

    std::vector<std::string> keys{ItemActivityItemSource::kMailSubjectKey, ShareText::kShareMessageKey};
    std::ifstream in(resources / "seed" / "templates.json");
    // With exceptions turned off, a missing or broken file gives a discarded value, which contains
    // no key, so the next assertion fails instead of the parse throwing.
    const auto seed = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(seed.contains("templates"));
    for (const auto& t : seed["templates"]) {
        auto item = templateIC(t["ITEM_ID"].get<std::string>());
        ASSERT_TRUE(item) << t["ITEM_ID"];
        for (const auto& field : item->FieldInteractionControllers())
            if (field && field->name()) keys.push_back(platform::unicode::lowercase(*field->name()));
    }
    // Keeps the loop below from passing on a nearly empty list. Labels used by several templates
    // are counted each time, as the list keeps duplicates.
    EXPECT_GT(keys.size(), 40u);
    for (const auto& key : keys) EXPECT_TRUE(table.count(key)) << key;
}

// Text that already looks escaped is escaped again, so "&amp;" becomes "&amp;amp;" and the reader
// sees exactly what was typed. The ampersands that escaping itself adds are left alone: "<" gives
// "&lt;", not "&amp;lt;". Characters outside ASCII pass through unchanged.
TEST_F(ShareTextTest, HTMLEscapeTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a&b", "a&amp;b"},
        {"<script>", "&lt;script&gt;"},
        {R"("q")", "&quot;q&quot;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"caf\u00e9 \u2022", "caf\u00e9 \u2022"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ShareText::htmlEscape(text), expected) << text;
}

}  // namespace kestrin::test
