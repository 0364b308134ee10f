/*
 * Checks the PDF made for one card at two levels. CardPDFWriter::pdfData is called directly with a
 * picture, a title and label/value lines, while ExportAsPDF builds the lines from a stored item
 * and writes a file. Results go back through Poppler, so the assertions are about text that a PDF
 * reader can extract, not about the writer's own state. The file name rules are checked apart from
 * any PDF, through ExportAsPDF::pdfFileName.
 */
#include <gtest/gtest.h>
#include <poppler.h>

#include "media/PDFPageRenderer.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/cards/CardPDFWriter.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

namespace kestrin::test {

namespace {

// The text of every page of a PDF, pages joined by a form feed.
std::string pdfText(const platform::Bytes& pdf, int* pageCount = nullptr) {
    // g_bytes_new copies the data, and the document has to be released before the caller's
    // reference to the bytes is dropped at the end.
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    std::string text;
    // Bytes that Poppler cannot open give an empty string and leave pageCount untouched, which is
    // why callers start their counter at 0.
    if (document) {
        const int pages = poppler_document_get_n_pages(document);
        if (pageCount) *pageCount = pages;
        for (int i = 0; i < pages; ++i) {
            PopplerPage* page = poppler_document_get_page(document, i);
            char* pageText = poppler_page_get_text(page);
            if (pageText) text += pageText;
            // The form feed also follows the last page, so a two-page PDF yields two of them.
            text += "\f";
            g_free(pageText);
            g_object_unref(page);
        }
        g_object_unref(document);
    }
    g_bytes_unref(bytes);
    return text;
}

}  // namespace

using CardPDFWriterTest = ItemImagesTest;

TEST_F(CardPDFWriterTest, OnePageWithTitlePictureAndFields) {
    // The title and values hold <, &, quotes and angle brackets, characters that would be lost or
    // misread if they reached a markup parser unescaped. They must come back exactly as given.
    auto pdf = CardPDFWriter::pdfData(solidImage(300, 190, platform::UIColor::redColor()), R"(Bank <&"> 'A')",
                                      {{"username", "alice&bob"}, {"url", "<https://x.example>"}});
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 4), "%PDF");
    auto renderer = PDFPageRenderer::openData(*pdf);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->pageCount(), 1);
    EXPECT_EQ(renderer->pageSize(0).width, CardPDFWriter::kPageWidth);
    const std::string text = pdfText(*pdf);
    EXPECT_NE(text.find(R"(Bank <&"> 'A')"), std::string::npos) << text;
    EXPECT_NE(text.find("username: alice&bob"), std::string::npos) << text;
    EXPECT_NE(text.find("url: <https://x.example>"), std::string::npos) << text;
}

TEST_F(CardPDFWriterTest, LongContentFlowsOntoFurtherPagesInsteadOfBeingCut) {
    std::vector<CardPDFWriter::Line> lines;
    // Eighty lines are more than one page holds. The last of them, field 79, is the one looked for
    // below, since it would be the first to go if the writer stopped at the page end.
    for (int i = 0; i < 80; ++i) lines.emplace_back("field " + std::to_string(i), "value " + std::to_string(i));
    auto pdf = CardPDFWriter::pdfData(nullptr, "Long", lines);
    ASSERT_TRUE(pdf);
    int pages = 0;
    const std::string text = pdfText(*pdf, &pages);
    EXPECT_GE(pages, 2);
    EXPECT_NE(text.find("field 79: value 79"), std::string::npos);
}

TEST_F(CardPDFWriterTest, ExportedCardPDFHidesTheMaskedPassword) {
    ItemImageRenderer::setShared(
        std::make_shared<FixedCardRenderer>(solidImage(200, 126, platform::UIColor::redColor())));
    auto login = committedLogin("Shop", "bob", "hunter2-secret", "", "");
    ASSERT_TRUE(login);
    platform::Error error;
    auto path = ExportAsPDF::exportAsPDF(*login, &error);
    ASSERT_TRUE(path) << error.localizedDescription();
    const std::string name = path->filename().string();
    // rfind with position 0 can match at the start only, so this is a prefix test. The date and
    // time follow the hyphen.
    EXPECT_EQ(name.rfind("Shop-", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".pdf")) << name;
    EXPECT_EQ(name.find(':'), std::string::npos) << name;
    EXPECT_EQ(CardPDFWriter::kPageWidth, 612);
    const std::string text = pdfText(readFile(*path));
    EXPECT_NE(text.find("Username: bob"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2-secret"), std::string::npos) << text;
    // At least ten bullets must follow the label, while the check above makes sure that the
    // 14-character password itself is nowhere in the text.
    EXPECT_NE(text.find("Password: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), std::string::npos)
        << text;
    EXPECT_EQ(std::filesystem::status(*path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(CardPDFWriterTest, ASecondExportGetsACopyNameAndTheFirstStays) {
    ItemImageRenderer::setShared(
        std::make_shared<FixedCardRenderer>(solidImage(200, 126, platform::UIColor::redColor())));
    auto login = committedLogin("Shop", "bob", "pw", "", "");
    ASSERT_TRUE(login);
    auto first = ExportAsPDF::exportAsPDF(*login);
    auto second = ExportAsPDF::exportAsPDF(*login);
    ASSERT_TRUE(first && second);
    // The login is unchanged between the two exports, so both ask for the same name. The counter
    // goes between the stem and the extension: "Shop-<date>.pdf" is followed by
    // "Shop-<date>(1).pdf".
    EXPECT_EQ(second->filename().string(), first->stem().string() + "(1).pdf");
    EXPECT_TRUE(std::filesystem::exists(*first));
    EXPECT_TRUE(std::filesystem::exists(*second));
}

TEST_F(CardPDFWriterTest, FileNamesKeepTheirFormWithinTwoHundredBytes) {
    struct Case {
        std::string title;
        std::string expected;
    };
    const std::string date = "2016-05-03T14:22:10";
    const std::string longTitle(300, 'a');
    std::string accented;
    // Each of these characters takes two bytes in UTF-8, so the title is 240 bytes long and has to
    // be cut, although it has just 120 characters.
    for (int i = 0; i < 120; ++i) accented += "\u00e9";
    // Slashes and colons become hyphens, in the title and in the time alike. The fixed tail is 24
    // bytes: a hyphen, 19 for the date and time, and 4 for ".pdf". That leaves 200 - 24 = 176
    // bytes for the title.
    for (const auto& c : {Case{"Bank/Home: main", "Bank-Home- main-2016-05-03T14-22-10.pdf"},
                          Case{"", "-2016-05-03T14-22-10.pdf"},
                          Case{longTitle, std::string(200 - 24, 'a') + "-2016-05-03T14-22-10.pdf"}}) {
        EXPECT_EQ(ExportAsPDF::pdfFileName(c.title, date), c.expected);
    }
    const std::string cut = ExportAsPDF::pdfFileName(accented, date);
    EXPECT_LE(cut.size(), ExportAsPDF::kMaximumNameBytes);
    EXPECT_TRUE(cut.ends_with("-2016-05-03T14-22-10.pdf"));
    EXPECT_EQ((cut.size() - 24) % 2, 0u);  // no character split
}

TEST_F(CardPDFWriterTest, ALongNoteGoesOnOverThePagesWithNothingLost) {
    std::string note;
    // One single field is longer than a page here, so the break has to fall inside a value and not
    // between two lines.
    for (int i = 0; i < 1500; ++i) note += "w" + std::to_string(i) + " ";
    note += "LAST";
    auto pdf = CardPDFWriter::pdfData(nullptr, "Long", {{"note", note}});
    ASSERT_TRUE(pdf);
    int pages = 0;
    std::string text = pdfText(*pdf, &pages);
    EXPECT_GE(pages, 2);
    // The words are searched for with a space after them, and a word at the end of a line or page
    // is followed by a break instead.
    for (auto& c : text)
        if (c == '\n' || c == '\f') c = ' ';
    // Every 41st word is sampled, from w0 to w1476. The trailing space keeps "w41" from being
    // found inside "w410".
    for (int i = 0; i < 1500; i += 41) EXPECT_NE(text.find("w" + std::to_string(i) + " "), std::string::npos) << i;
    EXPECT_NE(text.find("LAST"), std::string::npos);
}

}  // namespace kestrin::test
