/*
 * Checks how loading the PDF library at run time turns out: a failed load gives no library and a
 * reason naming what was missing, while the shared instance is one object whose functions are
 * called through it. The second test takes one handle from init through a failing read to cleanup,
 * which must null it.
 */
#include "ui/cards/PDFWriterLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kestrin::PDFWriterLibrary;

TEST(PDFWriterLibraryTest, AMissingLibraryOrFunctionIsReportedByName) {
    struct Case {
        const char* soname;
        const char* reported;
    };
    // The C library loads, but holds none of the PDF functions.
    for (const Case& c : {Case{"libkestrin-no-such-pdf.so.29", "libkestrin-no-such-pdf.so.29"},
                          Case{"libc.so.6", "qpdf_cleanup not found in libc.so.6"}}) {
        SCOPED_TRACE(c.soname);
        std::string reason;
        EXPECT_FALSE(PDFWriterLibrary::load(c.soname, &reason));
        EXPECT_NE(reason.find(c.reported), std::string::npos) << reason;
    }
}

TEST(PDFWriterLibraryTest, TheSharedLibraryReportsADocumentItCannotRead) {
    std::string reason;
    const PDFWriterLibrary* library = PDFWriterLibrary::shared(&reason);
    ASSERT_NE(library, nullptr) << reason;
    EXPECT_EQ(library, PDFWriterLibrary::shared());
    qpdf_data pdf = library->qpdf_init();
    ASSERT_NE(pdf, nullptr);
    library->qpdf_silence_errors(pdf);
    // The read returns a set of bits, so the error bit is tested alone and a warning bit beside it
    // would not matter.
    EXPECT_TRUE(library->qpdf_read(pdf, "/nonexistent/kestrin-no-such.pdf", nullptr) & QPDF_ERRORS);
    library->qpdf_cleanup(&pdf);
    EXPECT_EQ(pdf, nullptr);
}

}  // namespace
