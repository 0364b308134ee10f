/*
 * Checks the support functions that render a bug report as HTML, describe the newest backup in a
 * folder and list the store folders. One test renders a fixture of markup-like names in both
 * variants, comparing the mail with a golden file and searching the status copy for what must be
 * absent. The other builds a small tree under the temporary folder, gives its files known sizes
 * and dates, and removes it at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/ContextManagement+Support.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// can't be opened gives an empty string, which makes the golden comparison fail instead of
// throwing.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file has its full size
    // before a caller changes its date.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Diagnostics whose names try to be markup.
SupportDiagnostics hostileDiagnostics() {
    SupportDiagnostics d;
    d.device = "iPhone 7";
    d.app = "Kestrin (1.0)";
    d.systemVersion = "10.0";
    d.bugDescription = "<script>alert('x')</script> & more";
    d.iCloudContextsCount = 1;
    d.iCloudContextNames = {"FileContextiCloud<b>"};
    d.iCloudTotalSize = "0 bytes";
    d.dropboxTotalSize = "0 bytes";
    d.itemsCount = 3;
    d.totalSafeSize = "12.0 KB";
    d.allContexts = {"FileContext\"Home\"", "FileContextDefault"};
    d.allContextsSize = {{"FileContext\"Home\"", "1.0 KB"}, {"FileContextDefault", "11.0 KB"}};
    d.allContextsItemsCount = {{"FileContext<Work>", 3}};
    d.lastBackupInDocuments = "No backups found";
    d.lastBackupIniCloudDrive = "No backups found";
    d.keyStatus = "keys: 1 <ok>";
    return d;
}

}  // namespace

using ContextManagementSupportTest = TestDevice;

// The mail's body is kept as a golden file: every name is escaped, the
// additional information (already HTML) goes in as it is.
TEST_F(ContextManagementSupportTest, TheMailBodyMatchesTheGoldenFileWithNamesEscaped) {
    std::string body = Support::htmlBody(hostileDiagnostics(), SupportDiagnostics::Variant::Mail,
                                         std::string("<b>Error message:</b><br/>boom"));
    const auto golden = testFixturesFolder() / "shell" / "bug-report.html";
    // The variable only has to exist; its value isn't read. The golden file is then rewritten from
    // the current body, so the comparison below passes by construction and the new file has to be
    // read by eye.
    if (std::getenv("KESTRIN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << body;
    }
    EXPECT_EQ(body, readText(golden));
    // These two checks don't depend on the golden file, so escaping that got lost can't slip
    // through with a regenerated one.
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    EXPECT_NE(body.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more"), std::string::npos);

    // The status copy: no description, no additional information, a larger label.
    std::string status = Support::htmlBody(hostileDiagnostics(), SupportDiagnostics::Variant::StatusMessage,
                                           std::string("<b>ignored</b>"));
    // Escaping leaves "alert(" unchanged, so this search would find the description whether it was
    // escaped or not.
    EXPECT_EQ(status.find("alert("), std::string::npos) << "no bug description in the status copy";
    EXPECT_EQ(status.find("ignored"), std::string::npos);
    EXPECT_NE(status.find("font-size:1em"), std::string::npos);
    EXPECT_NE(status.find("</table></p><br/><br/><p>"), std::string::npos);
}

TEST_F(ContextManagementSupportTest, TheNewestBackupIsFoundByItsExtensionAndDate) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kestrin-support-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same id may have left; the check for an absent
    // folder below depends on it.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(Support::lastBackupInfo(std::nullopt), "No backups found");
    EXPECT_EQ(Support::lastBackupInfo(folder), "No backups found") << "a folder that is not there";
    writeFile(folder / "older.vqbx", 10);
    writeFile(folder / "newer.vqbd", 2048);
    // This file gets the latest date of the three, so only its extension can keep it from being
    // chosen.
    writeFile(folder / "newest.zip", 5);
    auto now = std::filesystem::file_time_type::clock::now();
    // Files written moments apart could carry nearly equal dates, so the order is set explicitly:
    // 48 hours, 1 hour and 0 hours old.
    std::filesystem::last_write_time(folder / "older.vqbx", now - std::chrono::hours(48));
    std::filesystem::last_write_time(folder / "newer.vqbd", now - std::chrono::hours(1));
    std::filesystem::last_write_time(folder / "newest.zip", now);
    std::string info = Support::lastBackupInfo(folder);
    // The size identifies the file: 2048 bytes / 1024 = 2.0 KB, while the other two hold 10 and 5
    // bytes.
    EXPECT_NE(info.find(", (2.0 KB)"), std::string::npos) << info;

    // Store names: the decoy and smart-view stores are left out, whatever their case.
    for (const char* name : {"FileContextDefault", "FileContextfake", "FileContextSMARTVIEWS", "FileContextWork"})
        writeFile(folder / "stores" / name / "db", 1024);
    // Comparing whole vectors fixes the order of the names as well as which ones are kept.
    EXPECT_EQ(Support::allContextNamesInUserContextDirectory(folder / "stores"),
              (std::vector<std::string>{"FileContextDefault", "FileContextWork"}));
    auto sizes = Support::allContextNamesAndSizeInUserContextDirectory(folder / "stores");
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes["FileContextWork"], "1.0 KB");
    std::filesystem::remove_all(folder);
}

}  // namespace kestrin::test
