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
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    std::string text;
    if (document) {
        const int pages = poppler_document_get_n_pages(document);
        if (pageCount) *pageCount = pages;
        for (int i = 0; i < pages; ++i) {
            PopplerPage* page = poppler_document_get_page(document, i);
            char* pageText = poppler_page_get_text(page);
            if (pageText) text += pageText;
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
    EXPECT_EQ(path->filename(), "Shop.pdf");
    const std::string text = pdfText(readFile(*path));
    EXPECT_NE(text.find("username: bob"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2-secret"), std::string::npos) << text;
    EXPECT_NE(text.find("password: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), std::string::npos)
        << text;
    EXPECT_EQ(std::filesystem::status(*path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

}  // namespace kestrin::test
