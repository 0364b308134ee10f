/*
 * Tests the encryptor that copies a PDF object by object, and the tokenizer and object rewriter of
 * the same export. Inputs are drawn with cairo or assembled by hand with a correct table and then
 * damaged, and each test works in a temporary folder of its own. Sealed copies are opened again
 * with qpdf and poppler, so the result is judged by other readers. Layouts the streaming copy does
 * not support must be reported as such and still be encrypted through PDFEncryption::encryptFile.
 * Damaged input must never end as Written.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tests/ui/cards/PopplerText.h"
#include "tests/ui/cards/qpdf/QPDFDocument.h"
#include "ui/cards/PDFEncryption.h"
#include "ui/cards/PDFObjectRewriter.h"
#include "ui/cards/PDFSecurityHandler.h"
#include "ui/cards/PDFStreamingEncryptor.h"
#include "ui/cards/PDFTokenizer.h"

namespace kestrin::test {

namespace {

namespace fs = std::filesystem;
using Outcome = PDFStreamingEncryptor::Outcome;

// A missing file reads as an empty string, so callers that depend on the content check that it is
// not empty.
std::string pdfFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A PDF of numbered objects with a correct table: object i + 1 is objects[i],
// the catalog is object 1.
std::string handMadePDF(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
    std::string text = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is noted before the object is appended, as the table must point at its first
        // digit. The header line is 9 bytes long, so object 1 is listed at 0000000009.
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = text.size();
    // The count is one more than the objects because entry 0 is the head of the free list, with
    // generation 65535. Three objects give "0 4".
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char entry[32];
        // A table entry is exactly 20 bytes: ten digits, five digits, the letter, the spaces
        // between them and a two-byte line end, here a space and a newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        text += entry;
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerExtra +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
}

// The text with the first `from` in it replaced by `to`.
std::string withReplaced(std::string text, const std::string& from, const std::string& to) {
    // The text must contain `from`: otherwise find gives npos and replace throws, so a case cannot
    // run by mistake on an undamaged document.
    text.replace(text.find(from), from.size(), to);
    return text;
}

class PDFStreamingEncryptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrin-pdf-stream-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the pattern becomes the real
        // folder name and is stored only after this call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Three pages of text and a picture, with document information whose
    // strings need escapes, as the export's drawing writes them.
    fs::path drawnPDF() {
        const fs::path file = folder / "clear.pdf";
        cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 612, 792);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Bank (main) \\ card");
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
        cairo_t* cr = cairo_create(surface);
        for (int page = 0; page < 3; ++page) {
            cairo_move_to(cr, 50, 60);
            cairo_set_font_size(cr, 18);
            cairo_show_text(cr, ("Card number " + std::to_string(page)).c_str());
            cairo_set_source_surface(cr, picture, 100, 100);
            cairo_paint(cr);
            // The picture is still the source after painting. Without going back to black, the
            // text of the next page would be drawn with the picture.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(picture);
        // The file is complete only once the last reference to the surface is gone, so the context
        // is destroyed first and the path returned last.
        cairo_surface_destroy(surface);
        return file;
    }

    Outcome encrypt(const fs::path& input, const fs::path& output, const std::string& user,
                    const std::string& owner = "owner-secret") {
        // Opening with "wb" empties an earlier output, so one path can serve several cases in a
        // row. The stream is opened and closed here, and the encryptor only gets it to write to.
        std::FILE* file = std::fopen(output.c_str(), "wb");
        EXPECT_TRUE(file);
        if (!file) return Outcome::Failed;
        std::string reason;
        const Outcome outcome = PDFStreamingEncryptor::encrypt(input, file, user, owner, &reason);
        std::fclose(file);
        return outcome;
    }

    fs::path folder;
};

}  // namespace

TEST_F(PDFStreamingEncryptionTest, TheCopyDecryptsToTheDrawnObjectsWithTheKeyOnly) {
    const fs::path clear = drawnPDF();
    // The objects of the clear file serve as the reference. They are read once, and each sealed
    // copy is compared with them after decryption.
    const auto expected = QPDFDocument(clear).objects();
    const std::string clearText = popplerText(clear, nullptr).text;
    ASSERT_NE(clearText.find("Card number 2"), std::string::npos);

    const std::string longKey(200, 'k');
    // The keys cover an ordinary one, an empty one, one longer than the password limit, and one
    // with non-ASCII letters whose UTF-8 form is 8 bytes long.
    for (const std::string& key : {std::string("s3cret key"), std::string(""), longKey, std::string("cl\xC3\xA9-k\xC3\xBC")}) {
        SCOPED_TRACE("key of " + std::to_string(key.size()) + " bytes");
        const fs::path sealed = folder / "sealed.pdf";
        ASSERT_EQ(encrypt(clear, sealed, key), Outcome::Written);

        QPDFDocument pdf(sealed, key);
        QPDFDocument::Encryption encryption;
        ASSERT_TRUE(pdf.isEncrypted(encryption));
        // Version 5 with revision 6 is the AES-256 scheme, and extension level 8 in the catalog
        // announces it to readers of a 1.7 document.
        EXPECT_EQ(encryption.revision, 6);
        EXPECT_EQ(encryption.version, 5);
        EXPECT_TRUE(encryption.streamsAES256);
        EXPECT_TRUE(encryption.stringsAES256);
        EXPECT_EQ(pdf.extensionLevel(), 8);
        auto objects = pdf.objects();
        EXPECT_FALSE(pdf.hasWarnings());
        // The copy holds the drawn objects and its /Encrypt dictionary.
        for (const auto& [og, text] : expected) {
            // The object is looked up before it is compared, since operator[] would add a missing
            // one and upset the count checked below.
            ASSERT_TRUE(objects.count(og)) << og;
            EXPECT_EQ(objects[og], text) << og;
        }
        EXPECT_EQ(objects.size(), expected.size() + 1);

        EXPECT_TRUE(qpdfOpens(sealed, "owner-secret"));
        // Only the first 127 bytes count; the viewer is handed no more (it
        // overruns its stack on a longer one).
        const std::string counted = key.substr(0, PDFSecurityHandler::kMaxPasswordBytes);
        EXPECT_TRUE(qpdfOpens(sealed, counted));
        EXPECT_EQ(popplerText(sealed, counted.c_str()).text, clearText);
        EXPECT_TRUE(popplerText(sealed, "owner-secret").opened);
        // With an empty key the document opens without a password. Refusal is therefore only
        // tested for keys that have content.
        if (key.empty()) {
            EXPECT_TRUE(popplerText(sealed, nullptr).opened);
        } else {
            EXPECT_FALSE(qpdfOpens(sealed, "wrong"));
            EXPECT_FALSE(qpdfOpens(sealed, ""));
            EXPECT_FALSE(popplerText(sealed, nullptr).opened);
            EXPECT_FALSE(popplerText(sealed, "wrong").opened);
        }
    }
}

TEST_F(PDFStreamingEncryptionTest, NoClearStringIsLeftInTheCopyAndItEndsAtEOF) {
    const fs::path clear = drawnPDF();
    const fs::path sealed = folder / "sealed.pdf";
    ASSERT_EQ(encrypt(clear, sealed, "s3cret key"), Outcome::Written);
    const std::string bytes = pdfFileText(sealed);
    // The drawn file names its producer in a literal string and its title in hex.
    EXPECT_NE(pdfFileText(clear).find("(cairo"), std::string::npos);
    // The title is stored as UTF-16 in hex: FEFF is the byte order mark and 0042 the letter B of
    // "Bank". Finding these markers in the clear file first gives meaning to their absence from
    // the copy.
    EXPECT_NE(pdfFileText(clear).find("<FEFF0042"), std::string::npos);
    EXPECT_NE(pdfFileText(clear).find("(D:20"), std::string::npos);
    // Markers long enough that sealed strings, written in hex, never hold
    // them by chance (four hex digits would, now and then).
    for (const char* clearText : {"cairo", "FEFF0042", "feff0042", "(D:20", "s3cret", "owner-secret"}) {
        EXPECT_EQ(bytes.find(clearText), std::string::npos) << clearText;
    }
    EXPECT_EQ(bytes.rfind("%PDF-1.7\n", 0), 0u);
    EXPECT_NE(bytes.find("/Encrypt"), std::string::npos);
    // Checked first because substr throws if the start wraps round on a shorter file.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
}

TEST_F(PDFStreamingEncryptionTest, OtherLayoutsAreLeftToTheWholeDocumentWriter) {
    const fs::path clear = drawnPDF();
    // Object streams with a cross-reference stream, as the library writes them.
    const fs::path packed = folder / "packed.pdf";
    QPDFDocument(clear).writeWithObjectStreams(packed);
    // An update appended to the drawn file (a second table with /Prev).
    const fs::path updated = folder / "updated.pdf";
    {
        std::string text = pdfFileText(clear);
        // Ten characters are skipped, the nine of "startxref" and its line end, and stoul stops
        // after the number. The last occurrence is taken because it belongs to the table in force.
        const size_t previous = std::stoul(text.substr(text.rfind("startxref") + 10));
        QPDFDocument pdf(clear);
        // /Size is one more than the highest object number, so it is the next free number. If it
        // is 20, the added object is number 20, its section reads "20 1" and the new /Size is 21.
        const long long size = pdf.trailerSize();
        // Both offsets are taken just before their text is appended: this one for the added
        // object, the later one for the new table.
        const size_t at = text.size();
        text += std::to_string(size) + " 0 obj\n(added)\nendobj\n";
        const size_t xref = text.size();
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        text += "xref\n" + std::to_string(size) + " 1\n" + entry + "trailer\n<< /Size " + std::to_string(size + 1) +
                " /Root " + pdf.rootReference() + " R /Prev " + std::to_string(previous) +
                " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        writeText(updated, text);
    }
    for (const auto& input : {packed, updated}) {
        SCOPED_TRACE(input.filename().string());
        // Unsupported is demanded by name, not just any refusal, because it tells a sound document
        // of another layout from a broken one. The same input must then succeed through
        // encryptFile.
        ASSERT_EQ(encrypt(input, folder / "sealed.pdf", "key"), Outcome::Unsupported);
        const fs::path output = folder / "through-library.pdf";
        platform::Error error;
        ASSERT_TRUE(PDFEncryption::encryptFile(input, output, "key", "owner-secret", &error));
        EXPECT_TRUE(qpdfOpens(output, "key"));
        EXPECT_FALSE(qpdfOpens(output, "wrong"));
        EXPECT_EQ(fs::status(output).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(PDFStreamingEncryptionTest, DamagedDocumentsAreRefusedNeverCopied) {
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string pages = "<< /Type /Pages /Kids [] /Count 0 >>";
    const std::string stream = "<< /Length 5 >>\nstream\nhello\nendstream";
    const std::string good = handMadePDF({catalog, pages, stream});
    const fs::path input = folder / "input.pdf";
    writeText(input, good);
    // The undamaged document must be written first. Otherwise the refusals below could come from a
    // flaw in the hand-made file and not from the damage.
    ASSERT_EQ(encrypt(input, folder / "sealed.pdf", "key"), Outcome::Written);
    EXPECT_TRUE(qpdfOpens(folder / "sealed.pdf", "key"));

    // Each call damages a fresh copy of the good document, so every case has a single fault.
    auto replaced = [&](const std::string& from, const std::string& to) { return withReplaced(good, from, to); };
    struct Case {
        const char* name;
        std::string text;
    };
    // The faults cover the file as a whole, the table, stream lengths, object syntax and the
    // trailer. "startxref\n99999999" goes in front of the real offset, so an offset of 300 becomes
    // 99999999300, far past the end. Lengths 3 and 500 miss the 5 bytes of "hello" on either side.
    // The first "2 0 obj" is the header of object 2, so the table then leads to an object numbered
    // 7.
    const std::vector<Case> cases{
        {"empty", ""},
        {"header only", "%PDF-1.4\n"},
        {"not a PDF", "hello world, this is no document at all\n"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"table past the end", replaced("startxref\n", "startxref\n99999999")},
        {"no table", replaced("xref\n0 4", "xref\nzz")},
        {"huge object count", replaced("xref\n0 4", "xref\n0 99999999999")},
        {"length past the data", handMadePDF({catalog, pages, "<< /Length 500 >>\nstream\nhello\nendstream"})},
        {"length short of the data", handMadePDF({catalog, pages, "<< /Length 3 >>\nstream\nhello\nendstream"})},
        {"negative length", handMadePDF({catalog, pages, "<< /Length -5 >>\nstream\nhello\nendstream"})},
        {"length in a missing object", handMadePDF({catalog, pages, "<< /Length 9 0 R >>\nstream\nhello\nendstream"})},
        {"unbalanced dictionary", handMadePDF({catalog, pages + " >>", stream})},
        {"an object elsewhere than listed", replaced("2 0 obj", "7 0 obj")},
        {"deep nesting",
         handMadePDF({catalog, "<< /Kids " + std::string(200, '[') + std::string(200, ']') + " >>", stream})},
        {"unterminated string", handMadePDF({catalog, "<< /Count (open >>", stream})},
        {"no root", replaced(" /Root 1 0 R", "")},
        {"already encrypted", replaced(" /Root 1 0 R", " /Root 1 0 R /Encrypt 2 0 R")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(input, c.text);
        // Unsupported and Failed are both accepted here, as the test only demands that no damaged
        // document is reported as written.
        EXPECT_NE(encrypt(input, folder / "sealed.pdf", "key"), Outcome::Written);
    }
    // A file that cannot be read at all fails, and the export is told.
    platform::Error error;
    writeText(input, "%PDF-1.4\nnothing else");
    EXPECT_FALSE(PDFEncryption::encryptFile(input, folder / "out.pdf", "key", "owner", &error));
    EXPECT_FALSE(fs::exists(folder / "out.pdf"));
    // Neither the output nor the partial file beside it may remain after a failure.
    EXPECT_FALSE(fs::exists(folder / "out.pdf.part"));
}

// A table cut by a token that never ends (a string opened in an entry runs
// to the end of the file) is refused, not read again and again: the copy
// ends, within a bound far above its real time, without a copy.
TEST_F(PDFStreamingEncryptionTest, ATableCutByAnEndlessTokenIsRefused) {
    const std::string good = handMadePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    auto replaced = [&](const std::string& from, const std::string& to) { return withReplaced(good, from, to); };
    struct Case {
        const char* name;
        std::string text;
    };
    // The entry keeps its length ("65535 f" and "6553( f" have seven characters each), so the
    // offsets stay right. The bracket before the trailer comes after the table's start, so
    // startxref still points there. In both cases the open string is the only damage.
    const std::vector<Case> cases{
        {"found by fuzzing", pdfFileText(testFixturesFolder() / "fuzz/pdf_streaming_encryptor/table-cut-at-end.pdf")},
        {"string opened in an entry", replaced("65535 f", "6553( f")},
        {"string opened before the trailer", replaced("trailer", "(trailer")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unreadable fixture file would give an empty text, which is refused as well, and the
        // case would pass without testing the endless token.
        ASSERT_FALSE(c.text.empty());
        const fs::path input = folder / "input.pdf";
        writeText(input, c.text);
        struct Run {
            std::mutex mutex;
            std::condition_variable ended;
            std::optional<Outcome> outcome;
        };
        // Shared with the copy's thread, which a stalled copy would outlive.
        const auto run = std::make_shared<Run>();
        // The thread is detached and holds its own copies of the paths and the shared state. A
        // copy that never ends then fails the test after the wait, where a join would hang with
        // it.
        std::thread([run, input, output = folder / "sealed.pdf"] {
            std::FILE* file = std::fopen(output.c_str(), "wb");
            std::string reason;
            const Outcome outcome = file ? PDFStreamingEncryptor::encrypt(input, file, "key", "owner", &reason)
                                         : Outcome::Failed;
            if (file) std::fclose(file);
            // The outcome is stored under the mutex and after the file is closed, so once the
            // waiting test sees it, the output is no longer in use.
            std::lock_guard lock(run->mutex);
            run->outcome = outcome;
            run->ended.notify_all();
        }).detach();
        std::unique_lock lock(run->mutex);
        // The predicate is checked before waiting too, so a copy that ended before this line is
        // not missed. It also guards against spurious wake-ups.
        ASSERT_TRUE(run->ended.wait_for(lock, std::chrono::seconds(60), [&] { return run->outcome.has_value(); }))
            << "the copy never ended";
        EXPECT_NE(*run->outcome, Outcome::Written);
    }
}

TEST(PDFTokenizerTest, StringsAreDecodedAndOtherTokensKeptAsWritten) {
    struct Case {
        std::string input;
        PDFToken::Kind kind;
        std::string value;  // decoded bytes for strings, the text otherwise
    };
    // An octal escape takes at most three digits, so \0612 is \061, the character 1, followed by a
    // plain 2. An odd hex digit is padded with 0: <414> is 41 40, or "A@". A backslash at a line
    // end joins the lines, a bare CR LF becomes one LF, and an unknown escape such as \q loses its
    // backslash.
    const std::vector<Case> cases{
        {"(plain)", PDFToken::Kind::String, "plain"},
        {"(a (nested) one)", PDFToken::Kind::String, "a (nested) one"},
        {"(\\(\\)\\\\\\n\\r\\t\\b\\f)", PDFToken::Kind::String, "()\\\n\r\t\b\f"},
        {"(\\101\\0612\\7)", PDFToken::Kind::String, std::string("A12\x07")},
        {"(line\\\ncontinued)", PDFToken::Kind::String, "linecontinued"},
        {"(cr\r\nlf)", PDFToken::Kind::String, "cr\nlf"},
        {"(\\q)", PDFToken::Kind::String, "q"},
        {"<48 65 6c6C6f>", PDFToken::Kind::String, "Hello"},
        {"<414>", PDFToken::Kind::String, "A@"},
        {"<>", PDFToken::Kind::String, ""},
        {"  % comment\n/Name#20x ", PDFToken::Kind::Name, "/Name#20x"},
        {"<< ", PDFToken::Kind::DictOpen, "<<"},
        {">> ", PDFToken::Kind::DictClose, ">>"},
        {"-12.5 ", PDFToken::Kind::Word, "-12.5"},
        {"{ ", PDFToken::Kind::Word, "{"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        PDFTokenizer tokens(c.input);
        const auto token = tokens.next();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->kind, c.kind);
        // Strings are compared by their decoded bytes and other tokens by their text as written,
        // which is why /Name#20x keeps its escape.
        EXPECT_EQ(token->kind == PDFToken::Kind::String ? token->bytes : std::string(token->text), c.value);
    }
    // Cut tokens wait for more input; bad ones fail.
    for (const std::string cut : {"(open", "<4142", "<", "word", "/Name"}) {
        PDFTokenizer tokens(cut);
        // A word or name at the end of the input may still go on, and a single < may become <<, so
        // these wait. That is why the words and names in the cases above are followed by a space.
        EXPECT_FALSE(tokens.next()) << cut;
        EXPECT_TRUE(tokens.incomplete()) << cut;
    }
    for (const std::string bad : {"<4x>", "> ", ")"}) {
        PDFTokenizer tokens(bad);
        // These cannot be mended by more input: x is no hex digit, a > followed by a space is no
        // closing pair, and a lone bracket closes nothing.
        EXPECT_FALSE(tokens.next()) << bad;
        EXPECT_TRUE(tokens.failed()) << bad;
    }
}

TEST(PDFObjectRewriterTest, StringsAreSealedAndTheStreamLengthIsLeftToTheCaller) {
    // The "cipher" here marks each string so the output shows where it went.
    const PDFObjectRewriter::StringCipher mark = [](std::string_view clear) {
        // The result is written in hex, so (a) becomes [a] and appears as <5b615d>.
        return std::optional<std::string>("[" + std::string(clear) + "]");
    };
    using O = PDFObjectRewriter::Outcome;
    struct Case {
        std::string body;
        bool catalog;
        O outcome;
        std::string out;
    };
    const std::string extension = PDFObjectRewriter::kCatalogExtension;
    // A direct length without a stream moves to the end of its dictionary, hence the two spaces
    // before its >>. With a stream it is left out, since the caller adds the new one. The
    // catalog's own /Extensions is replaced by the encryption's. Two values in one object, a key
    // without a value and a stream without /Length are malformed, and so are 65 nested arrays.
    // Input that merely stops early, even right after "stream", is incomplete.
    const std::vector<Case> cases{
        {"<< /Title (a) /Kids [1 0 R (b)] >>\nendobj\n", false, O::EndObj, "<< /Title <5b615d> /Kids [ 1 0 R <5b625d> ] >>"},
        {"(top) endobj\n", false, O::EndObj, "<5b746f705d>"},
        {"42 endobj\n", false, O::EndObj, "42"},
        {"<< /Length 12 /A 1 >> endobj\n", false, O::EndObj, "<< /A 1 /Length 12  >>"},
        {"<< /Length 7 0 R /Filter /FlateDecode >>\nstream\nDATA", false, O::Stream, "<< /Filter /FlateDecode >>"},
        {"<< /Type /Catalog /Extensions << /X 1 >> /Pages 2 0 R >> endobj\n", true, O::EndObj,
         "<< " + extension + " /Type /Catalog /Pages 2 0 R >>"},
        {"<< /Type /ObjStm /N 3 /Length 9 >>\nstream\n", false, O::Unsupported, ""},
        {"<< /Type /XRef /Length 9 >>\nstream\n", false, O::Unsupported, ""},
        {"<< /A >> endobj\n", false, O::Malformed, ""},
        {"<< (key) 1 >> endobj\n", false, O::Malformed, ""},
        {"[ 1 2 >> endobj\n", false, O::Malformed, ""},
        {"1 2 endobj\n", false, O::Malformed, ""},
        {"endobj\n", false, O::Malformed, ""},
        {"[ 1 ] stream\nxx", false, O::Malformed, ""},
        {"<< /A 1 >> stream\nxx", false, O::Malformed, ""},
        {"<< /Length 3 >> streamer\n", false, O::Malformed, ""},
        {std::string(65, '[') + std::string(65, ']') + " endobj\n", false, O::Malformed, ""},
        {"<< /A (cut", false, O::Incomplete, ""},
        {"<< /A 1 >>", false, O::Incomplete, ""},
        {"<< /Length 3 >> stream", false, O::Incomplete, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PDFTokenizer tokens(c.body);
        std::string out;
        const auto result = PDFObjectRewriter::rewrite(tokens, mark, c.catalog, out);
        ASSERT_EQ(result.outcome, c.outcome);
        // The output is only compared for objects that were completed. For the other outcomes the
        // test makes no demand on what was left in out.
        if (c.outcome == O::EndObj || c.outcome == O::Stream) {
            EXPECT_EQ(out, c.out);
        }
        if (c.outcome == O::Stream) {
            // The one stream case has /Length 7 0 R, so the result must say that the length is
            // indirect and give 7, the object number, as its value.
            ASSERT_TRUE(result.length);
            EXPECT_TRUE(result.length->indirect);
            EXPECT_EQ(result.length->value, 7u);
            // The data starts right after the line end that follows "stream", so the rest of the
            // body is exactly the stream's bytes.
            EXPECT_EQ(c.body.substr(result.streamDataStart), "DATA");
            // The insert position lies just before the closing " >>", so a length written there
            // becomes the last entry inside the dictionary.
            EXPECT_EQ(out.substr(result.lengthInsertAt), " >>");
        }
    }
    // A cipher failure stops the object.
    PDFTokenizer tokens("<< /A (x) >> endobj");
    std::string out;
    // A cipher that returns no value must end the rewrite with an outcome of its own, distinct
    // from a malformed object, as the input here is well formed.
    EXPECT_EQ(PDFObjectRewriter::rewrite(tokens, [](std::string_view) { return std::optional<std::string>(); }, false,
                                         out)
                  .outcome,
              O::CipherFailed);
}

}  // namespace kestrin::test
