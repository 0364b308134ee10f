/*
 * Moves real files between two folders of the test device and checks the outcome, the target path
 * and what is left on disk. The tests put their sources in the temporary folder and hand them to
 * an exporter whose prefix callback counts P1, P2 and so on, so that a name clash gives a target
 * the test can spell out. The content comparison that decides such clashes is also tested by
 * itself, through a static call.
 */
#include "sharing/DocumentsFileExport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Files moved from a temporary folder into a Documents folder, the unique
// prefixes numbered so that the names are known.
class DocumentsFileExportTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        temporary = root() / "tmp-export";
        documents = root() / "Documents-export";
        fs::create_directories(temporary);
        fs::create_directories(documents);
    }
    static void write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Each call makes a new exporter, but the count lives in the fixture, so the numbering runs on
    // across exporters until a test sets it back to 0. The callback captures this, so an exporter
    // must not outlive the fixture.
    DocumentsFileExport exporter() {
        return DocumentsFileExport(documents, [this] { return "P" + std::to_string(++prefixes); });
    }

    fs::path temporary, documents;
    int prefixes = 0;
};

TEST_F(DocumentsFileExportTest, ANameInUseCountsOnlyForTheSameContent) {
    using Result = DocumentsFileExport::Result;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> existing;
        Result result;
        std::string target;
    };
    // The last case takes two steps: "older" under report.pdf differs from "content", so P1 is
    // tried, "oldest" under that name differs as well, and P2 is free.
    const std::vector<Case> cases = {
        {"a free name", {}, Result::Moved, "report.pdf"},
        {"the same content under the name", {{"report.pdf", "content"}}, Result::AlreadyThere, "report.pdf"},
        // Same size, other bytes: still another file.
        {"other content of the same size", {{"report.pdf", "CONTENT"}}, Result::Moved, "P1_report.pdf"},
        {"other content, the new name taken by the same content",
         {{"report.pdf", "older"}, {"P1_report.pdf", "content"}}, Result::AlreadyThere, "P1_report.pdf"},
        {"other content twice", {{"report.pdf", "older"}, {"P1_report.pdf", "oldest"}}, Result::Moved, "P2_report.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder and one count. Without the reset, the fourth case would start
        // at P2, because the third has already used P1.
        fs::remove_all(documents);
        fs::create_directories(documents);
        prefixes = 0;
        for (const auto& [name, content] : c.existing) write(documents / name, content);
        write(temporary / "report.pdf", "content");
        const auto outcome = exporter().exportFile(temporary / "report.pdf");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_TRUE(outcome.exported());
        EXPECT_EQ(outcome.target, documents / c.target);
        EXPECT_EQ(read(documents / c.target), "content");
        for (const auto& [name, content] : c.existing) {
            EXPECT_EQ(read(documents / name), content) << "kept: " << name;
        }
        // After AlreadyThere nothing is checked about the source, so these cases leave its fate
        // open.
        if (c.result == Result::Moved) {
            EXPECT_FALSE(fs::exists(temporary / "report.pdf")) << "moved, not copied";
        }
    }
}

TEST_F(DocumentsFileExportTest, WhatIsNoFileFailsAndNothingIsWritten) {
    fs::create_directories(temporary / "folder.pdf");
    fs::create_symlink(temporary / "folder.pdf", temporary / "link.pdf");
    for (const fs::path& source : {fs::path(), temporary / "missing.pdf", temporary / "folder.pdf", temporary / "link.pdf"}) {
        SCOPED_TRACE(source.string());
        const auto outcome = exporter().exportFile(source);
        EXPECT_EQ(outcome.result, DocumentsFileExport::Result::Failed);
        EXPECT_FALSE(outcome.error.empty());
    }
    EXPECT_TRUE(fs::is_empty(documents));
}

TEST_F(DocumentsFileExportTest, ContentComparisonReadsWholeFiles) {
    const std::string large(200 * 1024, 'x');
    write(temporary / "a", large);
    write(temporary / "b", large);
    // The size is the same and only the last byte differs, so a comparison of sizes or of a first
    // block would wrongly call the files equal.
    write(temporary / "c", large.substr(0, large.size() - 1) + "y");
    EXPECT_TRUE(DocumentsFileExport::sameContent(temporary / "a", temporary / "b"));
    EXPECT_FALSE(DocumentsFileExport::sameContent(temporary / "a", temporary / "c"));
    // A file that cannot be read counts as different content, not as an exception.
    EXPECT_FALSE(DocumentsFileExport::sameContent(temporary / "a", temporary / "missing"));
}

}  // namespace
}  // namespace kestrin::test
