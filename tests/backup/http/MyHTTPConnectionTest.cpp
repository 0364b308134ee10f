/*
 * Runs the download site over HTTP and checks that it offers one backup, the one named when the
 * site is started, and refuses the rest of the temporary folder. Each test writes its files below
 * the temporary folder, calls serveBackup, and then sends requests through the fixture's client or
 * the curl command. The answers are checked for the page's text, the download headers, the exact
 * bytes and the status of requests that must be turned down.
 */
#include "backup/http/MyHTTPConnection.h"

#include <gtest/gtest.h>

#include "store/EncFileManagement.h"
#include "tests/backup/http/WifiSiteFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class DownloadSiteTest : public WifiSiteTest {
protected:
    void SetUp() override {
        WifiSiteTest::SetUp();
        // Asked for after the base set-up and again whenever a test calls SetUp itself, so both
        // paths belong to the current run.
        temp_ = EncFileManagement::dirTemp();
        backupFolder_ = temp_ / "BACKUP";
    }
    void serveBackup(const std::optional<std::string>& name) {
        // The factory holds its own copies of the folder and the name and makes a new connection
        // object at each call.
        serve([folder = backupFolder_, name] { return std::make_unique<MyHTTPConnection>(folder, name); });
    }

    fs::path temp_;
    fs::path backupFolder_;
};

TEST_F(DownloadSiteTest, ThePageListsOnlyTheLastBackup) {
    writeFile(backupFolder_ / "Backup.vqbx", "new");
    writeFile(backupFolder_ / "Older.vqbx", "old");
    serveBackup("Backup.vqbx");
    auto page = fetch("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<a href=\"/BACKUP/Backup.vqbx\"><h3>\u2B07\uFE0E Backup.vqbx</h3></a>"), std::string::npos)
        << page.body;
    EXPECT_EQ(page.body.find("Older"), std::string::npos);
    EXPECT_EQ(page.body.find("[["), std::string::npos);  // every placeholder filled
}

TEST_F(DownloadSiteTest, TheLinkIsPercentEncodedAndItsTextEscaped) {
    // The name holds characters that the link and the text must write differently: the ampersand
    // is %26 in the address but &amp; in the text, and the space is %20 in the address but stays a
    // space in the text. The last check sends the encoded address back and must reach the same
    // file.
    const std::string name = "a b&<i>\"x\".vqbx";
    writeFile(backupFolder_ / name, "bytes");
    serveBackup(name);
    auto page = fetch("/");
    EXPECT_NE(page.body.find("href=\"/BACKUP/a%20b%26%3Ci%3E%22x%22.vqbx\""), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("a b&amp;&lt;i&gt;&quot;x&quot;.vqbx</h3>"), std::string::npos);
    EXPECT_EQ(fetch("/BACKUP/a%20b%26%3Ci%3E%22x%22.vqbx").body, "bytes");
}

TEST_F(DownloadSiteTest, TheBackupComesWithItsExactBytesAndTheThreeHeaders) {
    std::string bytes;
    // As 7 is odd, the low byte of i * 7 runs through all 256 values, so zero bytes and line
    // breaks are part of the download.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    writeFile(backupFolder_ / "Backup.vqbx", bytes);
    serveBackup("Backup.vqbx");
    auto file = fetch("/BACKUP/Backup.vqbx");
    EXPECT_EQ(file.status, 200);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 300000 bytes.
    EXPECT_TRUE(file.body == bytes);
    EXPECT_EQ(file.headers["content-type"], "application/force-download");
    EXPECT_EQ(file.headers["content-disposition"], "attachment; filename=\"Backup.vqbx\"");
    EXPECT_EQ(file.headers["content-length"], std::to_string(bytes.size()));
    // Sent once, with the spelling of the download headers.
    EXPECT_EQ(std::count(file.rawHeaderNames.begin(), file.rawHeaderNames.end(), "Content-length"), 1);
    // HEAD: the same headers without the bytes.
    auto head = fetch("/BACKUP/Backup.vqbx", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(bytes.size()));
    EXPECT_TRUE(head.body.empty());
}

TEST_F(DownloadSiteTest, NothingElseOfTheTemporaryFolderIsReachable) {
    writeFile(backupFolder_ / "Backup.vqbx", "backup");
    writeFile(backupFolder_ / "Other.vqbx", "other backup");
    writeFile(temp_ / "decrypted.pdf", "secret");
    writeFile(temp_ / "RESTORE" / "User_Restore.zip", "restore");
    writeFile(temp_ / "Background_Web.png", "not the bundle's picture");
    fs::create_directories(backupFolder_ / "Folder.vqbx");
    fs::create_symlink(temp_ / "decrypted.pdf", backupFolder_ / "Link.vqbx");
    serveBackup("Backup.vqbx");
    // The paths try the other files by name, folders with and without a slash, parent steps both
    // plain and percent-encoded, and variants of the right address with a doubled, trailing or
    // encoded slash. Even those variants get 404, so the address has to match exactly.
    for (const char* path : {"/decrypted.pdf", "/RESTORE/User_Restore.zip", "/RESTORE/", "/RESTORE", "/BACKUP/",
                             "/BACKUP", "/BACKUP/Other.vqbx", "/../", "/BACKUP/../decrypted.pdf",
                             "/BACKUP/%2e%2e/decrypted.pdf", "/BACKUP/Backup.vqbx/", "//BACKUP/Backup.vqbx",
                             "/BACKUP%2FBackup.vqbx/..", "/index.html"}) {
        auto answer = fetch(path);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.body.find("secret"), std::string::npos) << path;
    }
    // A folder or a link named like the last backup is not served either.
    for (const char* name : {"Folder.vqbx", "Link.vqbx"}) {
        // Starts over with a new site for each name. The folder must come back empty, since
        // create_symlink throws when the link already exists, and the files above have to be
        // written again. The calls stay paired with the SetUp and TearDown that gtest makes around
        // the test.
        TearDown();
        SetUp();
        writeFile(temp_ / "decrypted.pdf", "secret");
        fs::create_directories(backupFolder_ / "Folder.vqbx");
        fs::create_symlink(temp_ / "decrypted.pdf", backupFolder_ / "Link.vqbx");
        serveBackup(name);
        EXPECT_EQ(fetch(std::string("/BACKUP/") + name).status, 404) << name;
        EXPECT_EQ(fetch("/").body.find(name), std::string::npos) << name;
    }
}

TEST_F(DownloadSiteTest, PostIsNotAllowed) {
    writeFile(backupFolder_ / "Backup.vqbx", "backup");
    serveBackup("Backup.vqbx");
    EXPECT_EQ(post("/", "multipart/form-data; boundary=x", "--x--\r\n").status, 405);
    // Through the curl command as well.
    EXPECT_EQ(curl({"--output", "/dev/null", "--write-out", "%{http_code}", "--data", "a=b", url("/")}), "405");
    EXPECT_EQ(curl({"--output", "/dev/null", "--write-out", "%{http_code}", "-X", "DELETE", url("/BACKUP/Backup.vqbx")}),
              "405");
    // The refused DELETE must have left the file in place and unchanged.
    EXPECT_EQ(readFile(backupFolder_ / "Backup.vqbx"), "backup");
}

TEST_F(DownloadSiteTest, ThePageImagesAreServedFromTheBundle) {
    serveBackup(std::nullopt);
    for (const char* image : {"/Background_Web.png", "/KeyboardBackground.png", "/download.png", "/upload.png"}) {
        auto answer = fetch(image);
        EXPECT_EQ(answer.status, 200) << image;
        // A PNG file begins with one byte that is not text, followed by these three letters.
        EXPECT_EQ(answer.body.substr(1, 3), "PNG") << image;
        EXPECT_EQ(answer.headers["content-type"], "application/force-download");
    }
    EXPECT_EQ(fetch("/other.png").status, 404);
    // Without a last backup the page holds no link.
    EXPECT_EQ(fetch("/").body.find("<a href"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
