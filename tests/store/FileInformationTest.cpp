/*
 * Runs the file_information helpers against real files under root(): size texts, counts, dates,
 * copies, copy names and cloud questions. Tests on FileInformationTest register no container
 * access, so they see the local answers alone. FileInformationContainerTest adds a folder that
 * plays the cloud container and registers a RecordingContainer, so a request made by a helper
 * lands in vectors the test can compare. Failures are checked through the return value and often
 * through the reports ErrorManagement recorded as well. Those reports pile up during a test, so
 * one that counts per case has to clear them between cases.
 */
#include <sys/stat.h>
#include <utime.h>

#include <map>
#include <memory>
#include <vector>

#include "crypto/iCloudKeyManagement.h"
#include "store/NSURL+file_information.h"
#include "store/UbiquitousItemAccess.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
namespace info = file_information;

class FileInformationTest : public StoreFilesTest {
protected:
    // Sets access and modification time to the same whole second, so date comparisons do not
    // depend on how fast the files were written one after another. ASSERT_EQ needs a function
    // returning void; when it fails it leaves this helper only, and the calling test runs on.
    static void setModificationTime(const fs::path& path, time_t seconds) {
        struct utimbuf times {
            seconds, seconds
        };
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
};

TEST_F(FileInformationTest, SizesAreFormattedAtTheirEdges) {
    // A unit is left as soon as the size reaches 1023 of it, not 1024. So 1023 bytes is 1023/1024
    // = 0.999, shown as 1.0 KB, and 1047552 = 1023 * 1024 already reads 1.0 MB, while one byte
    // less is 1022.999 KB and rounds to 1023.0 KB. 1072693248 is 1023 * 1048576, the same edge for
    // GB. GB is the last unit: 3 << 40 bytes stays 3072.0 GB.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 bytes"},           {1022, "1022 bytes"},   {1023, "1.0 KB"},          {1536, "1.5 KB"},
        {1047552, "1.0 MB"},      {1047551, "1023.0 KB"}, {5 * 1048576LL, "5.0 MB"}, {1072693248, "1.0 GB"},
        {3LL << 40, "3072.0 GB"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(info::formatSize(size), text) << size;
}

TEST_F(FileInformationTest, ANothingIsNothing) {
    const fs::path missing = root() / "missing";
    EXPECT_FALSE(info::fileExist(missing));
    EXPECT_FALSE(info::isDirectory(missing));
    EXPECT_EQ(info::sizeInBytes(missing), 0);
    EXPECT_EQ(info::filesCount(missing), 0);
    EXPECT_EQ(info::nbFiles(missing), 0);
    // The numeric queries answer 0 for a missing file, the ones giving a text or a date answer
    // nullopt, so a caller can tell "no file" from an empty one only with the latter.
    EXPECT_EQ(info::localizedSize(missing), std::nullopt);
    EXPECT_EQ(info::modificationDate(missing), std::nullopt);
    EXPECT_EQ(info::localizedModificationDate(missing), std::nullopt);
    EXPECT_TRUE(info::attributeOfItemForKey(missing, info::kNSFileSize).isNull());
    // attributeOfItemForKey is called once by name here but two reports are expected, so the count
    // covers the whole run of queries above. Adding a query that reports under the same context
    // changes it.
    EXPECT_EQ(reportsWithContext("attributeOfItemForKey"), 2u);  // silent reports, nothing shown
    EXPECT_EQ(ErrorManagement::recordedReports().back().kind, ErrorManagement::Kind::SilentCriticalError);
}

TEST_F(FileInformationTest, CountsAndSizesOfAFolder) {
    const fs::path folder = root() / "folder";
    writeFile(folder / "a.txt", std::string(100, 'a'));
    writeFile(folder / "sub/b.txt", std::string(50, 'b'));
    // At 1000 bytes the hidden file is far larger than the others together, so counting it by
    // mistake turns 150 into 1150 and cannot go unnoticed.
    writeFile(folder / ".hidden", std::string(1000, 'h'));
    fs::create_directories(folder / "empty");

    EXPECT_TRUE(info::isDirectory(folder));
    EXPECT_FALSE(info::isDirectory(folder / "a.txt"));
    EXPECT_EQ(info::sizeInBytes(folder / "a.txt"), 100);
    EXPECT_EQ(info::sizeInBytes(folder), 150);            // visible files only
    // Only a lower bound, 100 + 50 + 1000, because the size of a folder entry depends on the file
    // system.
    EXPECT_GE(info::getDirectoryFileSize(folder), 1150);  // everything, dot files and folder entries too
    EXPECT_EQ(info::filesCount(folder), 4);               // a.txt, sub, sub/b.txt, empty
    // nbFiles counts files alone, here a.txt and sub/b.txt, where filesCount also counts folders.
    // They differ on a plain file too: filesCount looks inside it and finds 0, nbFiles counts the
    // file itself and gives 1.
    EXPECT_EQ(info::nbFiles(folder), 2);
    EXPECT_EQ(info::filesCount(folder / "a.txt"), 0);
    EXPECT_EQ(info::filesCount(folder / "empty"), 0);
    EXPECT_EQ(info::nbFiles(folder / "a.txt"), 1);
    EXPECT_EQ(info::localizedSize(folder / "a.txt"), "100 bytes");
    EXPECT_EQ(info::attributeOfItemForKey(folder, info::kNSFileType).stringOr(), info::kNSFileTypeDirectory);
    EXPECT_EQ(info::attributeOfItemForKey(folder / "a.txt", info::kNSFileSize).integerOr(), 100);

    fs::create_symlink(folder / "sub", root() / "link");
    EXPECT_FALSE(info::isDirectory(root() / "link"));  // a link is not followed
}

TEST_F(FileInformationTest, OlderThanComparesModificationDatesStrictly) {
    writeFile(root() / "old", "x");
    writeFile(root() / "new", "y");
    setModificationTime(root() / "old", 1000000000);
    setModificationTime(root() / "new", 1000000100);
    EXPECT_TRUE(info::isOlderThan(root() / "old", root() / "new"));
    EXPECT_FALSE(info::isOlderThan(root() / "new", root() / "old"));
    // Equal dates are not older, in line with the strict comparison; a missing second file also
    // gives false instead of passing for a newer one.
    EXPECT_FALSE(info::isOlderThan(root() / "old", root() / "old"));
    EXPECT_FALSE(info::isOlderThan(root() / "old", root() / "missing"));
    EXPECT_EQ(info::modificationDate(root() / "old"), platform::Date::fromTimeIntervalSince1970(1000000000));
    // Only the presence of a text is checked, since its wording depends on the locale and time
    // zone of the machine.
    EXPECT_TRUE(info::localizedModificationDate(root() / "old").has_value());
}

TEST_F(FileInformationTest, ExportToDocumentsReplacesAFileOfTheSameName) {
    writeFile(root() / "out/backup.vqbx", "new backup");
    auto documents = EncFileManagement::dirPublicDocument();
    // ASSERT, because the optional is dereferenced on the next line.
    ASSERT_TRUE(documents);
    writeFile(*documents / "backup.vqbx", "old backup");
    EXPECT_TRUE(info::exportToiTunesSharing(root() / "out/backup.vqbx"));
    EXPECT_EQ(readFile(*documents / "backup.vqbx"), "new backup");
    // The source is still there, so the export is a copy and not a move.
    EXPECT_EQ(readFile(root() / "out/backup.vqbx"), "new backup");
}

TEST_F(FileInformationTest, ACopyNeverOverwritesAndReportsItsFailure) {
    writeFile(root() / "a", "A");
    writeFile(root() / "b", "B");
    // Unlike exportToiTunesSharing, which replaces, copyItemToURL refuses an existing destination,
    // leaves its content alone and records one report.
    EXPECT_FALSE(info::copyItemToURL(root() / "a", root() / "b"));
    EXPECT_EQ(readFile(root() / "b"), "B");
    EXPECT_EQ(reportsWithContext("copyItemToURL"), 1u);
    EXPECT_TRUE(info::copyItemToURL(root() / "a", root() / "c"));
    EXPECT_EQ(readFile(root() / "c"), "A");
}

TEST_F(FileInformationTest, CopyNamesAddOneSuffixPerClash) {
    EXPECT_EQ(info::URLAppendedByCopyIfAlreadyExisting(root() / "doc.pdf"), root() / "doc.pdf");
    writeFile(root() / "doc.pdf", "x");
    EXPECT_EQ(info::URLAppendedByCopyIfAlreadyExisting(root() / "doc.pdf"), root() / "doc - Copy.pdf");
    writeFile(root() / "doc - Copy.pdf", "x");
    // The suffix is put on again until the name is free, with no numbering: doc.pdf is taken, doc
    // - Copy.pdf is taken, so the answer carries " - Copy" twice. It goes before the extension.
    EXPECT_EQ(info::URLAppendedByCopyIfAlreadyExisting(root() / "doc.pdf"), root() / "doc - Copy - Copy.pdf");
    writeFile(root() / "plain", "x");
    // The dot is added after the suffix even when the name has no extension, so the result ends in
    // a dot.
    EXPECT_EQ(info::URLAppendedByCopyIfAlreadyExisting(root() / "plain"), root() / "plain - Copy.");
    // Both occurrences are replaced, not just the first.
    EXPECT_EQ(info::replaceURLPart("/a/old/b/old", "old", "new"), std::filesystem::path("/a/new/b/new"));
}

TEST_F(FileInformationTest, ICloudQuestionsWithoutAContainer) {
    writeFile(root() / "f", "x");
    EXPECT_FALSE(info::isIniCloud(root() / "f"));
    // A file outside the container is simply local: there is nothing to fetch, so the download
    // counts as done, and nothing to evict, so eviction answers false.
    EXPECT_TRUE(info::downloadFileIfNotAvailable(root() / "f"));
    EXPECT_FALSE(info::evictFile(root() / "f"));
    EXPECT_TRUE(info::isDownloaded(root() / "f"));
    // The text is the key without its NSURLUbiquitousItem prefix and Key suffix, a colon, then the
    // value. A true flag reads YES, a zero or false one reads FALSE, and a string is shown as it
    // is.
    EXPECT_EQ(info::descriptionForKey("NSURLUbiquitousItemIsUploadedKey", platform::Value(true)), "IsUploaded:YES");
    EXPECT_EQ(info::descriptionForKey("NSURLUbiquitousItemIsDownloadingKey", platform::Value(0)),
              "IsDownloading:FALSE");
    EXPECT_EQ(info::descriptionForKey("NSURLUbiquitousItemDownloadingStatusKey", platform::Value("Current")),
              "DownloadingStatus:Current");
}

// A container that records what it is asked and answers as told.
class RecordingContainer : public UbiquitousItemAccess {
public:
    bool startDownloading(const fs::path& url, platform::Error* error) override {
        // Recorded before the answer is given, so a refused request counts as asked too. On
        // refusal the error is written through the pointer, which must therefore not be null.
        downloads.push_back(url);
        if (!accepts) *error = platform::Error::withDescription("NSUbiquityErrorDomain", 4357, "no such file");
        return accepts;
    }
    bool evict(const fs::path& url, platform::Error* error) override {
        evictions.push_back(url);
        if (!accepts) *error = platform::Error::withDescription("NSUbiquityErrorDomain", 4358, "not uploaded");
        return accepts;
    }
    // The answer depends on the key alone, whatever the file. A key absent from values plays the
    // unreadable one: error is filled and nullopt returned.
    std::optional<platform::Value> resourceValue(const fs::path&, const std::string& key,
                                                 platform::Error* error) const override {
        const auto found = values.find(key);
        if (found != values.end()) return found->second;
        *error = platform::Error::withDescription("NSUbiquityErrorDomain", 4357, "The cloud holds no such file");
        return std::nullopt;
    }

    bool accepts = true;
    std::map<std::string, platform::Value> values;
    std::vector<fs::path> downloads, evictions;
};

class FileInformationContainerTest : public FileInformationTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the container path is built from root(). The folder
        // must also be made known through setICloudPath, as the helpers treat paths outside it as
        // plain local files.
        FileInformationTest::SetUp();
        container = root() / "Ubiquity" / "iCloud~com~tarsell~kestrin";
        fs::create_directories(container);
        iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
        UbiquitousItemAccess::registerAccess(access);
    }
    void TearDown() override {
        // The registration is static and outlives the fixture, so it is withdrawn here; otherwise
        // later tests that expect no container would still reach this recorder.
        UbiquitousItemAccess::registerAccess(nullptr);
        FileInformationTest::TearDown();
    }

    fs::path container;
    std::shared_ptr<RecordingContainer> access = std::make_shared<RecordingContainer>();
};

TEST_F(FileInformationContainerTest, DownloadAndEvictionAreTheContainersAnswers) {
    writeFile(root() / "outside", "x");
    writeFile(container / "Documents" / "kept", "x");
    struct Case {
        fs::path url;
        bool accepts;
        bool downloaded, evicted;   // the answers
        size_t asked;               // requests of each kind the container got
        bool reported;              // the refusals reported
    };
    const std::vector<Case> cases = {
        {root() / "outside", true, true, false, 0, false},
        {container / "Documents" / "kept", true, true, true, 1, false},
        {container / "Documents" / "kept", false, false, false, 1, true},
        // Nothing here to evict: only the download is asked for.
        {container / "Documents" / "elsewhere", true, true, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.string() + (c.accepts ? " accepted" : " refused"));
        *access = RecordingContainer();
        access->accepts = c.accepts;
        ErrorManagement::clearRecordedReports();
        EXPECT_EQ(info::downloadFileIfNotAvailable(c.url), c.downloaded);
        EXPECT_EQ(info::evictFile(c.url), c.evicted);
        // Builds a vector of c.asked copies of the url, so one comparison checks both the number
        // of requests and the path: 0 gives an empty vector, 1 gives just that url.
        EXPECT_EQ(access->downloads, std::vector<fs::path>(c.asked, c.url));
        // Can be read after evictFile because the recorder's evict only notes the request and
        // removes nothing.
        const bool present = info::fileExist(c.url);
        EXPECT_EQ(access->evictions, std::vector<fs::path>(present ? c.asked : 0, c.url));
        if (!c.reported) {
            EXPECT_TRUE(ErrorManagement::recordedReports().empty());
            continue;
        }
        // The refused download is silent, the refused eviction shown.
        ASSERT_EQ(ErrorManagement::recordedReports().size(), 2u);
        EXPECT_EQ(reportsWithContext("downloadFileIfNotAvailable"), 1u);
        // The download is asked for first, so its report has index 0 and that of the eviction
        // index 1.
        EXPECT_EQ(ErrorManagement::recordedReports()[0].kind, ErrorManagement::Kind::SilentCriticalError);
        EXPECT_EQ(reportsWithContext("evictFile"), 1u);
        EXPECT_EQ(ErrorManagement::recordedReports()[1].kind, ErrorManagement::Kind::CriticalError);
    }
}

TEST_F(FileInformationContainerTest, TheCloudStatusReadsTheFourKeysInOrder) {
    EXPECT_EQ(info::ubiquitousKeys(),
              (std::vector<std::string>{"NSURLUbiquitousItemDownloadingStatusKey", "NSURLUbiquitousItemIsDownloadingKey",
                                        "NSURLUbiquitousItemIsUploadedKey", "NSURLUbiquitousItemIsUploadingKey"}));
    const fs::path file = container / "Documents" / "report";
    access->values = {{UbiquitousItemAccess::kDownloadingStatusKey, platform::Value("Current")},
                      {UbiquitousItemAccess::kIsDownloadingKey, platform::Value(false)},
                      {UbiquitousItemAccess::kIsUploadedKey, platform::Value(true)},
                      {UbiquitousItemAccess::kIsUploadingKey, platform::Value(false)}};
    // Every pair is preceded by " - ", the first one too; the tests for an error text below rely
    // on that separator being absent.
    EXPECT_EQ(info::iCloudStatus(file),
              " - DownloadingStatus:Current - IsDownloading:FALSE - IsUploaded:YES - IsUploading:FALSE");
    // One key that cannot be read: the error alone, nothing of the others.
    access->values.erase(UbiquitousItemAccess::kIsUploadedKey);
    EXPECT_EQ(info::iCloudStatus(file), "The cloud holds no such file");
    UbiquitousItemAccess::registerAccess(nullptr);
    // Without access the wording is left open: some text must come back, and it must not look like
    // a list of key values.
    EXPECT_FALSE(info::iCloudStatus(file).empty());
    EXPECT_EQ(info::iCloudStatus(file).find(" - "), std::string::npos);
}

TEST_F(FileInformationContainerTest, WithoutContainerAccessOnlyTheLocalCopyCounts) {
    UbiquitousItemAccess::registerAccess(nullptr);
    writeFile(container / "Documents" / "kept", "x");
    EXPECT_TRUE(info::downloadFileIfNotAvailable(container / "Documents" / "kept"));
    EXPECT_FALSE(info::downloadFileIfNotAvailable(container / "Documents" / "elsewhere"));
    // Eviction must not fall back to deleting the local file, since without access nothing could
    // fetch it again.
    EXPECT_FALSE(info::evictFile(container / "Documents" / "kept"));
    EXPECT_TRUE(fs::exists(container / "Documents" / "kept"));
}

TEST_F(FileInformationTest, BackupExclusionMarksTheItemAndReportsAFailure) {
    writeFile(root() / "f", "x");
    EXPECT_TRUE(info::addSkipBackupAttribute(root() / "f"));
    EXPECT_TRUE(platform::NSFileManager::isExcludedFromBackup(root() / "f"));
    EXPECT_FALSE(info::addSkipBackupAttribute(root() / "missing"));
    // One report for both calls, so the successful one recorded nothing. ASSERT guards the index
    // on the next line.
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports()[0].message,
              "Unexpected Error adding nobackup attribute at URL:" + (root() / "missing").string());
}

}  // namespace
}  // namespace kestrin::test
