/*
 * Checks what an item offers to the share sheet for each kind of activity. ItemActivityItemSource
 * answers with a std::any whose held type is part of the contract: a string for text, a path for a
 * file, a web view for printing a document. The tests therefore compare the type first and then
 * cast. Cards are turned into HTML, text or a PDF, documents go out as a decrypted copy, and an
 * item that cannot be decrypted gives an empty any.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIWebView.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/cards/ItemActivityItemSource.h"

namespace fs = std::filesystem;

namespace kestrin::test {

class ItemActivityItemSourceTest : public ItemImagesTest {
protected:
    void SetUp() override {
        ItemImagesTest::SetUp();
        // The source's methods take the sheet as an argument, so one without items or activities
        // is enough. It is never presented.
        sheet = std::make_shared<platform::UIActivityViewController>(
            std::vector<std::any>{}, std::vector<std::shared_ptr<platform::UIActivity>>{});
    }
    std::shared_ptr<platform::UIActivityViewController> sheet;
};

TEST_F(ItemActivityItemSourceTest, CardGoesOutAsHTMLByMailTextByMessageAndPDFElsewhere) {
    ItemImageRenderer::setShared(
        std::make_shared<FixedCardRenderer>(solidImage(200, 126, platform::UIColor::redColor())));
    auto login = committedLogin("Shop", "bob", "secret", "", "");
    ASSERT_TRUE(login);
    ItemActivityItemSource source(login);

    auto mail = source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypeMail);
    // The type is asserted first because any_cast to a value throws when the any holds another
    // type.
    ASSERT_EQ(mail.type(), typeid(std::string));
    EXPECT_EQ(std::any_cast<std::string>(mail).rfind("<html><body>", 0), 0u);

    auto message = source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypeMessage);
    ASSERT_EQ(message.type(), typeid(std::string));
    EXPECT_EQ(std::any_cast<std::string>(message).rfind("I would like to share with you this item.", 0), 0u);

    // Copying and printing stand for the activities that have no form of their own and so receive
    // the PDF file.
    for (const char* type : {platform::UIActivityTypeCopyToPasteboard, platform::UIActivityTypePrint}) {
        auto other = source.activityViewControllerItemForActivityType(*sheet, std::string(type));
        ASSERT_EQ(other.type(), typeid(fs::path)) << type;
        const auto path = std::any_cast<fs::path>(other);
        EXPECT_EQ(path.extension(), ".pdf");
        // More than four bytes means that there is something beyond the "%PDF" signature.
        EXPECT_EQ(readFile(path).size() > 4, true);
    }

    // The switch takes effect on the existing source: the same mail activity that gave HTML above
    // now gives a path.
    source.setEmailAsPDF(true);
    auto asPDF = source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypeMail);
    ASSERT_EQ(asPDF.type(), typeid(fs::path));
    // Named after the card and its last change; earlier exports of the same card keep their files.
    const std::string pdfName = std::any_cast<fs::path>(asPDF).filename().string();
    EXPECT_EQ(pdfName.rfind("Shop-", 0), 0u) << pdfName;
    EXPECT_TRUE(pdfName.ends_with(".pdf")) << pdfName;

    // The placeholder is requested without an activity type, and for a card it is a path too.
    auto placeholder = source.activityViewControllerPlaceholderItem(*sheet);
    EXPECT_EQ(placeholder.type(), typeid(fs::path));
}

TEST_F(ItemActivityItemSourceTest, DocumentsGoOutAsTheirDecryptedCopyAndPrintThroughAWebView) {
    auto picture = committedFileItem("photo.png", pngBytes(10, 10, platform::UIColor::redColor()));
    ASSERT_TRUE(picture);
    ItemActivityItemSource source(picture);
    auto placeholder = source.activityViewControllerPlaceholderItem(*sheet);
    ASSERT_EQ(placeholder.type(), typeid(fs::path));
    EXPECT_EQ(std::any_cast<fs::path>(placeholder).filename(), "photo.png");

    auto mail = source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypeMail);
    ASSERT_EQ(mail.type(), typeid(fs::path));
    const auto copy = std::any_cast<fs::path>(mail);
    // Mail must get the same decrypted content that the placeholder announced. The files are
    // compared by content, so their paths may differ.
    EXPECT_EQ(readFile(copy), readFile(std::any_cast<fs::path>(placeholder)));

    auto print = source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypePrint);
    ASSERT_EQ(print.type(), typeid(std::shared_ptr<platform::UIWebView>));
    auto webView = std::any_cast<std::shared_ptr<platform::UIWebView>>(print);
    ASSERT_TRUE(webView->request());
    // The web view loads the very copy that was handed to mail. The path is absolute, so the URL
    // begins with three slashes.
    EXPECT_EQ(webView->request()->URL, "file://" + copy.string());

    // A video is the exception among documents: printing gets the path like the other activities
    // and no web view is built. The bytes are not a real video, so the choice cannot depend on
    // decoding them.
    auto video = committedFileItem("clip.mov", "video bytes");
    ASSERT_TRUE(video);
    ItemActivityItemSource videoSource(video);
    auto printedVideo = videoSource.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypePrint);
    EXPECT_EQ(printedVideo.type(), typeid(fs::path)) << "videos are not printed";
}

TEST_F(ItemActivityItemSourceTest, SubjectOnlyForMail) {
    auto login = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(login);
    ItemActivityItemSource source(login);
    EXPECT_EQ(source.activityViewControllerSubjectForActivityType(*sheet, platform::UIActivityTypeMail),
              "Secret Thing");
    EXPECT_EQ(source.activityViewControllerSubjectForActivityType(*sheet, platform::UIActivityTypeMessage), "");
    // No activity type at all is treated like one that takes no subject and gives an empty string,
    // not an error.
    EXPECT_EQ(source.activityViewControllerSubjectForActivityType(*sheet, std::nullopt), "");
}

TEST_F(ItemActivityItemSourceTest, UnreadableDocumentGivesNothingToShare) {
    auto document = committedFileItem("notes.txt", "content");
    ASSERT_TRUE(document);
    // The keys go after the commit, so the item exists but its document cannot be decrypted.
    unlockWithKeys({});
    ItemActivityItemSource source(document);
    // The any must be empty. One holding an empty path or string would still count as something to
    // share.
    EXPECT_FALSE(source.activityViewControllerItemForActivityType(*sheet, platform::UIActivityTypeMail).has_value());
}

}  // namespace kestrin::test
