/*
 * Tests the PDF export from its parts up to a run over a whole vault. PDFExportTest::write feeds
 * prepared contents to the generator one index at a time, and the results are checked through the
 * text poppler extracts, the raw bytes and the folder's listing. Layout is tested separately, by
 * planning fields on a small measuring context without writing a file. The memory-mapped sink is
 * driven directly, with its file size and resident memory measured from outside. The last test
 * commits real items and waits for the asynchronous export to report back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>

#include "platform/foundation/DeviceFolder.h"
#include "store/CATEGORY.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "tests/ui/cards/PopplerText.h"
#include "ui/cards/MemoryMappedDataConsumer.h"
#include "ui/cards/PDFGenerator.h"
#include "ui/cards/PDFItemLayout.h"

namespace kestrin::test {

namespace {

namespace fs = std::filesystem;

// Reads in binary, so the bytes are compared unchanged. A file that cannot be opened gives an
// empty string.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PDFItemContent card(const std::string& title, std::vector<PDFItemContent::Field> fields) {
    PDFItemContent content;
    content.title = title;
    content.fields = std::move(fields);
    return content;
}

// A measuring context for layout plans.
struct Measure {
    Measure()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10)), cr(cairo_create(surface)) {}
    ~Measure() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The surface must stay declared before the context: members are initialised in this order,
    // and the context is created from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;
};

}  // namespace

class PDFExportTest : public ItemImagesTest {
protected:
    void SetUp() override {
        ItemImagesTest::SetUp();
        folder = platform::DeviceFolder::tmp() / "pdf-export";
        fs::create_directories(folder);
    }

    // The PDF of the contents (an empty one: an item that is not drawn).
    std::optional<fs::path> write(const std::vector<std::optional<PDFItemContent>>& items, const std::string& key,
                                  std::vector<double>* progress = nullptr) {
        platform::Error error;
        auto file = PDFGenerator::writePDF(
            items.size(),
            [&](size_t index, std::optional<PDFItemContent>& content) {
                // An empty optional returned with true means the item is passed over, while false
                // means its content could not be produced and fails the export.
                content = items[index];
                return true;
            },
            key, "owner-secret", folder, "KestrinAllItems-test.pdf",
            [&](double value) {
                if (progress) progress->push_back(value);
            },
            &error);
        // EXPECT is used because ASSERT would need a function returning void. Callers check the
        // returned file themselves before they read it.
        EXPECT_TRUE(file) << error.localizedDescription();
        return file;
    }

    fs::path folder;
};

TEST_F(PDFExportTest, AKeyIsNeededToOpenTheExportAndAnEmptyKeyOpensWithout) {
    const std::vector<std::optional<PDFItemContent>> items{card("Bank", {{"username", "username", "alice"}})};
    struct Case {
        const char* key;
        const char* tried;
        bool opens;
    };
    // With a key set, no password and a wrong one must both fail, while the key and the owner
    // password must both open the document. An empty key opens without a password, yet the file is
    // still encrypted, so the clear-text check below holds for that case too.
    for (const auto& c : {Case{"s3cret key", nullptr, false}, Case{"s3cret key", "wrong", false},
                          Case{"s3cret key", "s3cret key", true}, Case{"s3cret key", "owner-secret", true},
                          Case{"", nullptr, true}}) {
        SCOPED_TRACE(std::string(c.key) + " / " + (c.tried ? c.tried : "none"));
        auto file = write(items, c.key);
        ASSERT_TRUE(file);
        const auto opened = popplerText(*file, c.tried);
        EXPECT_EQ(opened.opened, c.opens);
        if (opened.opened) {
            // The extracted text is only checked when the document opened, since a refused one has
            // none to compare.
            EXPECT_NE(opened.text.find("username: alice"), std::string::npos) << opened.text;
        }
        // Encrypted: the clear text is not in the file.
        EXPECT_EQ(fileText(*file).find("alice"), std::string::npos);
    }
}

TEST_F(PDFExportTest, TheExportIsOwnerOnlyEndsAtEOFAndLeavesNoClearCopy) {
    std::vector<double> progress;
    auto file = write({card("One", {{"note", "note", "first"}}), std::nullopt}, "", &progress);
    ASSERT_TRUE(file);
    // Progress counts items, not pages: the first of two gives 0.5, and the second gives 1.0
    // although it is not drawn.
    EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(fs::status(*file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Trailing line ends are stripped first, so the check accepts the marker with or without a
    // final newline.
    std::string text = fileText(*file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_TRUE(text.ends_with("%%EOF"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // Comparing the whole listing catches a leftover of any name, such as an unencrypted working
    // file.
    EXPECT_EQ(left, (std::vector<std::string>{"KestrinAllItems-test.pdf"}));
    // The item that is not drawn adds no page.
    EXPECT_EQ(popplerText(*file, nullptr).pages, 1);
}

TEST_F(PDFExportTest, AFailedContentFailsTheExportAndLeavesNothing) {
    platform::Error error;
    // Index 0 answers true without filling its content, so it is merely skipped. Index 1 answers
    // false, which must fail the export after it has already begun.
    auto file = PDFGenerator::writePDF(
        2, [](size_t index, std::optional<PDFItemContent>&) { return index == 0; }, "", "owner", folder,
        "KestrinAllItems-test.pdf", {}, &error);
    EXPECT_FALSE(file);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PDFExportTest, ParagraphsBreakAtTheBottomMarginAndAddFieldsGetOneGap) {
    Measure measure;
    const double H = PDFItemLayout::kLetterHeight;
    const auto content = card("Site", {{"note", "note", "a"},
                                       {"addWebsiteLogin", "login", ""},
                                       {"addWebsitePassword", "password", "p"},
                                       {"addWebsiteURL", "url", "u"}});
    // The first paragraph starts at y = 100. Four fields give three paragraphs because the empty
    // login is left out, and the field member still holds the index in the original list.
    auto plan = PDFItemLayout::planFields(measure.cr, content, 100, PDFItemLayout::kLetterWidth, H);
    ASSERT_EQ(plan.size(), 3u);
    const double line = plan[0].height;
    // The empty login is skipped: the gap comes before the password, once.
    EXPECT_EQ(plan[1].field, 2u);
    // After the first line come the 3 points between paragraphs and the single 15-point gap that
    // sets off the website fields. The next website field follows with 3 points only.
    EXPECT_DOUBLE_EQ(plan[1].y, 100 + line + 3 + 15);
    EXPECT_DOUBLE_EQ(plan[2].y, plan[1].y + plan[1].height + 3);

    // A paragraph whose bottom would pass H - 50 starts the next page at 50;
    // one that just fits stays.
    const auto fits = PDFItemLayout::planFields(measure.cr, card("", {{"note", "note", "x"}}), H - 50 - line,
                                                PDFItemLayout::kLetterWidth, H);
    EXPECT_EQ(fits[0].page, 0u);
    // One point lower than the case above, the bottom lands on H - 49 instead of exactly on H -
    // 50, so the paragraph moves whole to page 1.
    const auto breaks = PDFItemLayout::planFields(measure.cr, card("", {{"note", "note", "x"}}), H - 50 - line + 1,
                                                  PDFItemLayout::kLetterWidth, H);
    EXPECT_EQ(breaks[0].page, 1u);
    EXPECT_DOUBLE_EQ(breaks[0].y, 50);
}

TEST_F(PDFExportTest, ALongNoteRunsOverSeveralPagesWithNoTextLost) {
    std::string note;
    for (int i = 0; i < 400; ++i) note += "word" + std::to_string(i) + " ";
    note += "END";
    auto file = write({card("Long", {{"note", "note", note}})}, "");
    ASSERT_TRUE(file);
    const auto opened = popplerText(*file, nullptr);
    ASSERT_TRUE(opened.opened);
    EXPECT_GE(opened.pages, 2);
    std::string flat;
    // Line and page breaks become spaces, so a word that ends a line is still followed by a space
    // as the search below expects.
    for (char c : opened.text) flat += (c == '\n' || c == '\f') ? ' ' : c;
    // Every 37th word is sampled, from word0 to word370. The space after the number matters:
    // without it, word37 would also be found inside word370.
    for (int i = 0; i < 400; i += 37) {
        EXPECT_NE(flat.find("word" + std::to_string(i) + " "), std::string::npos) << i;
    }
    EXPECT_NE(flat.find("END"), std::string::npos);
}

TEST_F(PDFExportTest, TheBackingFileGrowsByPagesAndIsCutWhenClosed) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const fs::path file = folder / "backing";
    {
        // The sink lives in its own block, so the checks after it see the file once the sink has
        // been closed and destroyed.
        MemoryMappedDataConsumer sink(file);
        const std::string hundred(100, 'a');
        EXPECT_EQ(sink.putBytes(hundred.data(), hundred.size()), 100u);
        // The first 100 bytes already reserve four pages, and while the sink is open the file has
        // that full capacity, not the length written.
        EXPECT_EQ(sink.capacity(), static_cast<uint64_t>(4 * page));
        EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(4 * page));
        const std::string big(static_cast<size_t>(10 * page), 'b');
        // Ten more pages cannot fit in the four reserved, so this write forces the file to grow.
        // The new capacity must cover 100 bytes plus ten pages and remain a whole number of pages.
        EXPECT_EQ(sink.putBytes(big.data(), big.size()), big.size());
        EXPECT_GE(sink.capacity(), 100u + big.size());
        EXPECT_EQ(sink.capacity() % static_cast<uint64_t>(page), 0u);
        EXPECT_TRUE(sink.close());
    }
    // Closing cuts the unused tail. With 4096-byte pages the file ends at 100 + 40960 = 41060
    // bytes.
    EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(100 + 10 * page));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The parent folder does not exist, so the file cannot be created. The sink reports this by
    // taking 0 bytes and by failing on close, not by throwing.
    MemoryMappedDataConsumer nowhere(folder / "missing" / "backing");
    EXPECT_EQ(nowhere.putBytes("x", 1), 0u);
    EXPECT_TRUE(nowhere.failure());
    EXPECT_EQ(nowhere.size(), 0u);
    EXPECT_FALSE(nowhere.close());
}

namespace {

// The resident bytes of this process's mappings of the file (from the kernel's
// account of its mappings).
uint64_t residentBytesOfMapping(const fs::path& file) {
    std::ifstream smaps("/proc/self/smaps");
    uint64_t kib = 0;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's header starts with a hex address range and has a space before its first
        // colon. The first letter alone is not enough: "Anonymous:" also begins with a hex digit,
        // but it has no dash and its colon comes before any space.
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                            line.find('-') != std::string::npos && line.find(':') > line.find(' ');
        if (header) {
            // The path stands at the end of the header, so the end of the line is compared. Each
            // new header sets the flag again, which stops the counters of other mappings from
            // being added.
            inside = line.size() >= file.string().size() &&
                     line.compare(line.size() - file.string().size(), std::string::npos, file.string()) == 0;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            // The value follows the four characters of "Rss:"; stoull skips the padding and stops
            // before "kB". Summing covers a file that is mapped in several ranges.
            kib += std::stoull(line.substr(4));
        }
    }
    return kib * 1024;
}

}  // namespace

// A long document does not stay in memory through the mapping: written pages
// leave it as the sink goes on, and the file still holds every byte.
TEST_F(PDFExportTest, TheWrittenPartOfTheBackingFileDoesNotStayResident) {
    const fs::path file = folder / "long-backing";
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kChunks = 256;  // 16 MiB
    uint64_t mostResident = 0;
    {
        MemoryMappedDataConsumer sink(file);
        std::string chunk(kChunk, '\0');
        for (size_t i = 0; i < kChunks; ++i) {
            // Each chunk is filled with one letter, a to z and then a again from chunk 26, so a
            // lost or swapped neighbour shows when the file is read back.
            std::fill(chunk.begin(), chunk.end(), static_cast<char>('a' + i % 26));
            ASSERT_EQ(sink.putBytes(chunk.data(), chunk.size()), chunk.size());
            // Measured after each write, because the peak matters: a reading after close would
            // miss pages that had stayed resident in between.
            mostResident = std::max(mostResident, residentBytesOfMapping(file));
        }
        EXPECT_TRUE(sink.close());
    }
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // A peak of zero would mean the mapping was never found in the listing, and the upper bound
    // below would then pass without proving anything.
    EXPECT_GT(mostResident, 0u);
    // The bound is the release window plus the chunk just written and one page for rounding. It
    // does not grow with the 16 MiB written.
    EXPECT_LE(mostResident, MemoryMappedDataConsumer::kReleaseWindow + kChunk + page);
    ASSERT_EQ(fs::file_size(file), kChunk * kChunks);
    std::ifstream in(file, std::ios::binary);
    std::string back(kChunk, '\0');
    for (size_t i = 0; i < kChunks; ++i) {
        ASSERT_TRUE(in.read(back.data(), static_cast<std::streamsize>(kChunk)));
        ASSERT_EQ(back, std::string(kChunk, static_cast<char>('a' + i % 26))) << "chunk " << i;
    }
}

// The whole export over a vault: only the standard cards of the categories
// that are not protected by a category password are printed. Every title
// starts with "T-", so the titles in the document can be listed from its text.
TEST_F(PDFExportTest, OnlyStandardCardsOfCategoriesWithoutAPasswordArePrinted) {
    // Returns nothing because ASSERT needs a void function. It also catches the null that
    // committedFileItem gives on failure.
    auto retitle = [](const std::shared_ptr<ItemInterationController>& item, const std::string& title) {
        ASSERT_TRUE(item);
        item->setTitle(title);
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    };
    // The open category: two cards, a picture, a one-sided scan and a PDF document.
    ASSERT_TRUE(committedLogin("T-Water", "ann.home", "drip-Drop-42", "https://water.example.org", ""));
    ASSERT_TRUE(committedLogin("T-Bank", "alice", "", "", "counter 4"));
    retitle(committedFileItem("photo.png", pngBytes(40, 30, platform::UIColor::blueColor())), "T-Photo");
    retitle(committedFileItem("scan.png", pngBytes(40, 30, platform::UIColor::greenColor())), "T-Scan");
    retitle(committedFileItem("manual.pdf", pdfBytes(1)), "T-Manual");
    // A category with a password, and one marked protected whose password was
    // never set: its cards are not kept behind anything, so they are printed.
    for (const auto& [id, withPassword] : {std::pair{"CAT-LOCKED", true}, std::pair{"CAT-PENDING", false}}) {
        auto category = addCategory(*local(), id, 2.0);
        save(*local());
        // The card is committed first and its category marked protected afterwards. Both
        // categories get the same steps except for ENC_PASSWORD, so that value alone explains why
        // one card is printed and the other is not.
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(id), templateIC());
        ASSERT_TRUE(item);
        item->setTitle(withPassword ? "T-Secret" : "T-Pending");
        item->setValueForFieldName("someone", "Username");
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        category->setIS_MASTER_CODE_PROTECTED(true);
        if (withPassword) category->setENC_PASSWORD(platform::toBytes("sealed"));
        save(*local());
    }

    std::optional<fs::path> file;
    bool done = false;
    bool succeeded = false;
    std::vector<double> progress;
    // The export finishes later, through its callbacks, which write to locals captured by
    // reference. The test therefore waits for done before it reads any of them.
    PDFGenerator::launchCreatePDF(
        "", [&](double value) { progress.push_back(value); },
        [&](bool success, std::optional<fs::path> url) {
            succeeded = success;
            file = std::move(url);
            done = true;
        });
    ASSERT_TRUE(settleUntil([&] { return done; }, 60));
    ASSERT_TRUE(succeeded);
    ASSERT_TRUE(file);
    // Every listed item is counted, printed or not: six of the seven (the
    // locked category's card is not listed).
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    const auto opened = popplerText(*file, nullptr);
    ASSERT_TRUE(opened.opened);
    std::set<std::string> titles;
    const std::regex title("T-[A-Za-z]+");
    // Matches are gathered in a set, so neither the order of the cards nor a repeated title
    // matters. A title that should have been left out makes the sets differ.
    for (auto it = std::sregex_iterator(opened.text.begin(), opened.text.end(), title); it != std::sregex_iterator();
         ++it)
        titles.insert(it->str());
    EXPECT_EQ(titles, (std::set<std::string>{"T-Bank", "T-Pending", "T-Water"})) << opened.text;
    // No folder was passed to this export, so its file is not in the one the other tests use and
    // is removed by hand. A failed removal does not fail the test.
    std::error_code ec;
    fs::remove(*file, ec);
}

}  // namespace kestrin::test
