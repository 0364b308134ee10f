/*
 * Checks how a file of the store maps to its place in the cloud container and back, how path
 * components are joined under a root without passing through a link, how container names are
 * classified, and how the older container is recognised. The plain tests work on path text with
 * made-up roots. The fixture tests build real folders and symbolic links below root(), since a
 * link can only be found on disk. Tables of cases drive the larger tests, and each row is traced
 * by name or path so that a failure points at it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/ContainerRelativePath.h"
#include "sync/icloud-dropbox/KnownRealFolders.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"
#include "sync/icloud-dropbox/OldUbiquityContainerMarker.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The tests create nothing below these three roots, so a mapping that succeeds with them shows
// that the file itself need not exist.
const fs::path kContainer = "/cloud/container";
const fs::path kStore = "/device/Library/UserContext/FileContextiCloudAB12";
// Differs from kStore in both its parent and its own folder name, so a mapping that carried over
// any part of the first store's root would show in the comparison.
const fs::path kOtherStore = "/other/UserContext/FileContextiCloudZZ99";

// A store file and its container counterpart, relative to their roots.
struct Pair {
    // Relative to the store folder, with no leading slash: a path appended with operator/ that
    // starts with a slash would replace the root instead of extending it.
    std::string store;
    std::string container;
};

TEST(ContainerPathsTest, StoreAndContainerPathsMapBothWays) {
    // Only the key record folder is named differently on the two sides: contextKeys/D.plist in the
    // store is iCloudKeys/D.plist in the container. Everything below RootUserDocument keeps its
    // relative path, and the two top folders map as well as what they hold.
    const Pair pairs[] = {
        {"RootUserDocument", "RootUserDocument"},
        {"RootUserDocument/c_A1", "RootUserDocument/c_A1"},
        {"RootUserDocument/c_A1/category-info.plist", "RootUserDocument/c_A1/category-info.plist"},
        {"RootUserDocument/c_A1/categoryIcon", "RootUserDocument/c_A1/categoryIcon"},
        {"RootUserDocument/c_A1/i_B2", "RootUserDocument/c_A1/i_B2"},
        {"RootUserDocument/c_A1/i_B2/item-info.plist", "RootUserDocument/c_A1/i_B2/item-info.plist"},
        {"RootUserDocument/c_A1/i_B2/icon", "RootUserDocument/c_A1/i_B2/icon"},
        {"RootUserDocument/c_A1/i_B2/file2", "RootUserDocument/c_A1/i_B2/file2"},
        {"contextKeys/D.plist", "iCloudKeys/D.plist"},
        {"contextKeys", "iCloudKeys"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.store);
        // No store root is passed here, so the mapping has to find the start of the tree inside
        // the full path: it drops everything before RootUserDocument or contextKeys and puts the
        // rest below the container root.
        EXPECT_EQ(iCloudPaths::urlIntoIcloud(kStore / pair.store, kContainer), kContainer / pair.container);
        EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / pair.container, kStore), kStore / pair.store);
        // Whatever store is given, the container path lands in that store.
        EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / pair.container, kOtherStore), kOtherStore / pair.store);
    }
    // A container key record under the store's own folder name maps back too.
    EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / "contextKeys/D.plist", kStore), kStore / "contextKeys/D.plist");
}

// Each refused path is tried in both directions, because either side may supply a name the other
// must not turn into a path. The result has to be nullopt rather than a corrected path: a shape
// outside the known tree is not repaired.
TEST(ContainerPathsTest, PathsOutsideTheTreeOrHostileNamesMapToNothing) {
    const char* refused[] = {
        "KestrinDB.sqlite",                               // the database: neither tree
        "lastSyncStatus",                                 // the sync status file
        "RootUserDocument/../../etc/passwd",              // climbing out
        "RootUserDocument/c_A1/../../../x",               // climbing out later
        "RootUserDocument/./c_A1",                        // "." component
        "RootUserDocument/c_A1/i_B2/",                    // empty last component
        "RootUserDocument/A1",                            // a category folder without its prefix
        "RootUserDocument/c_",                            // a prefix with no identifier
        "RootUserDocument/c_A1/i_",                       // the same for an item
        "RootUserDocument/c_A1/i_B2/file/extra",          // deeper than a document
        "RootUserDocument/c_A1/i_B2/.file.lock",          // not a document of the item
        "RootUserDocument/c_A1/unknown",                  // neither category file nor item folder
        "RootUserDocument/c_A1/category-info.plist/file", // below a category file
        "contextKeys/..plist",                            // a key record without identifier
        "contextKeys/D.txt",                              // not a key record
        "contextKeys/D.plist/more",                       // deeper than a key record
        "contextKeys/...plist",                           // ".." as the identifier
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        // Joining with operator/ does not normalise, so "..", "." and the empty last component
        // left by a trailing slash reach the mapping as written and it must deal with them itself.
        EXPECT_EQ(iCloudPaths::urlIntoIcloud(kStore / path, kContainer), std::nullopt);
        std::string remote = path;
        // rfind with position 0 tests for a prefix, and 11 is the length of "contextKeys". So
        // "contextKeys/D.txt" is tried as "iCloudKeys/D.txt", which shows that the refusal comes
        // from the rest of the path and not from the folder's name.
        if (remote.rfind("contextKeys", 0) == 0) remote.replace(0, 11, "iCloudKeys");
        EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / remote, kStore), std::nullopt);
    }
    // No container root: no container path at all.
    EXPECT_EQ(iCloudPaths::urlIntoIcloud(kStore / "RootUserDocument/c_A1", std::nullopt), std::nullopt);
    // An empty root counts as no root. Joined blindly, it would give the relative path
    // RootUserDocument/c_A1, which would be resolved against the working directory.
    EXPECT_EQ(iCloudPaths::urlIntoIcloud(kStore / "RootUserDocument/c_A1", fs::path()), std::nullopt);
    // A container file in another top-level folder has no store path.
    EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / "Backups/x.vqbk", kStore), std::nullopt);
    // The marker counts only as a whole component.
    EXPECT_EQ(iCloudPaths::urlIntoIcloud("/x/RootUserDocumentCopy/c_A1", kContainer), std::nullopt);
}

// Adds nothing to TestDevice; it gives these tests a suite name of their own, as GoogleTest does
// not let TEST and TEST_F share one suite.
class ContainerLinksTest : public TestDevice {};

TEST_F(ContainerLinksTest, ALinkBelowTheRootIsRefused) {
    const fs::path store = root() / "store";
    const fs::path outside = root() / "outside";
    fs::create_directories(outside);
    fs::create_directories(store / "RootUserDocument");
    // The category folder itself is the link, while the path asked for lies one level below it.
    // The mapping must therefore look at the parents of the target and not just at its last
    // component.
    fs::create_directory_symlink(outside, store / "RootUserDocument" / "c_A1");
    EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / "RootUserDocument/c_A1/category-info.plist", store),
              std::nullopt);
    // The same folder now plays the container root, which puts the link on the destination side of
    // the opposite direction. In both directions it is the root being mapped into that gets
    // checked.
    EXPECT_EQ(iCloudPaths::urlIntoIcloud(kStore / "RootUserDocument/c_A1/category-info.plist", store), std::nullopt);
    // A real folder of the same shape is fine.
    fs::create_directories(store / "RootUserDocument" / "c_B1");
    // category-info.plist was never created in c_B1: a missing last component is accepted, because
    // the mapping also has to name files that are yet to be written.
    EXPECT_EQ(iCloudPaths::urlIntoContext(kContainer / "RootUserDocument/c_B1/category-info.plist", store),
              store / "RootUserDocument/c_B1/category-info.plist");
}

// Runs every case twice, once looking at the disk for each component and once with a
// KnownRealFolders that remembers folders already seen to be real. The memory may save looks but
// must not change an answer.
TEST_F(ContainerLinksTest, ALinkAtAnyDepthIsRefusedWithOrWithoutThePassFolders) {
    const fs::path outside = root() / "outside";
    // With c_A1 linked here, following the link would find a perfectly real i_B2 folder. The
    // refusal therefore has to come from the link above it, not from something missing behind it.
    fs::create_directories(outside / "i_B2");
    struct Case {
        const char* name;
        std::vector<std::string> components;
        // The part (relative to the store) made a link to `outside`; none when empty.
        std::string link;
        // Whether joinUnder must return a path; false means it must return nullopt.
        bool joined;
    };
    // The rows with a link put it at a different depth each. The refused rows without one fail on
    // the component text alone: "/etc" would replace the whole path when appended, and
    // "c_A1/../.." would bring in several components through one.
    const Case cases[] = {
        {"no link", {"RootUserDocument", "c_A1", "i_B2", "file"}, "", true},
        {"the top folder", {"RootUserDocument", "c_A1", "i_B2", "file"}, "RootUserDocument", false},
        {"the category", {"RootUserDocument", "c_A1", "i_B2", "file"}, "RootUserDocument/c_A1", false},
        {"the item", {"RootUserDocument", "c_A1", "i_B2", "file"}, "RootUserDocument/c_A1/i_B2", false},
        {"the document", {"RootUserDocument", "c_A1", "i_B2", "file"}, "RootUserDocument/c_A1/i_B2/file", false},
        {"a key record", {"contextKeys", "DEV.plist"}, "contextKeys/DEV.plist", false},
        {"a climbing part", {"RootUserDocument", "..", "i_B2", "file"}, "", false},
        {"a current folder part", {"RootUserDocument", ".", "i_B2", "file"}, "", false},
        {"a climbing identifier", {"RootUserDocument", "c_..", "i_B2", "file"}, "", false},
        {"an absolute part", {"RootUserDocument", "/etc", "i_B2", "file"}, "", false},
        {"a separator in a part", {"RootUserDocument", "c_A1/../..", "i_B2", "file"}, "", false},
    };
    int round = 0;
    for (const auto& c : cases) {
        // The eleven cases and two modes give 22 rounds, each in a numbered store of its own
        // (store1 to store22), so no link of one round is met by another.
        for (const bool withPassFolders : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withPassFolders ? " (pass folders)" : ""));
            const fs::path store = root() / ("store" + std::to_string(++round));
            fs::create_directories(store / "RootUserDocument" / "c_A1" / "i_B2");
            fs::create_directories(store / "contextKeys");
            if (!c.link.empty()) {
                // The name has to be free before a link can be made there. For "RootUserDocument"
                // this takes away the whole tree just built; for the document and the key record
                // nothing is there yet, and remove_all accepts that.
                fs::remove_all(store / c.link);
                fs::create_directory_symlink(outside, store / c.link);
            }
            // Fresh for each round, so what it contains afterwards comes from this one join.
            KnownRealFolders known;
            const auto joined = ContainerRelativePath::joinUnder(store, c.components, withPassFolders ? &known : nullptr);
            if (!c.joined) {
                EXPECT_EQ(joined, std::nullopt);
                // A link is never taken for a real folder.
                if (!c.link.empty()) {
                    EXPECT_FALSE(known.contains(store / c.link));
                }
                continue;
            }
            // For the joined row this builds store/RootUserDocument/c_A1/i_B2/file, the components
            // appended in order with nothing added or rewritten.
            fs::path expected = store;
            for (const auto& name : c.components) expected /= name;
            EXPECT_EQ(joined, expected);
            if (!withPassFolders) continue;
            // The real folders are remembered; a second join of the pass
            // looks at the document only, and still refuses a link there.
            EXPECT_TRUE(known.contains(store / "RootUserDocument" / "c_A1" / "i_B2"));
            // Just the folders above the document are remembered. If the document were too, the
            // link placed at its name next would pass unseen.
            EXPECT_FALSE(known.contains(expected));
            // Succeeds only while the name is free, which holds because the join computes a path
            // and creates nothing.
            fs::create_symlink(outside, expected);
            EXPECT_EQ(ContainerRelativePath::joinUnder(store, c.components, &known), std::nullopt);
        }
    }
    // Outside the tree's shapes nothing is joined, links or not.
    EXPECT_EQ(ContainerRelativePath::joinUnder(root(), {}), std::nullopt);
    // An empty root is refused even with a valid component, as the result would be a relative
    // path.
    EXPECT_EQ(ContainerRelativePath::joinUnder(fs::path(), {"RootUserDocument"}), std::nullopt);
}

// After enough look-ups in one category, KnownRealFolders lists the whole folder and answers from
// that listing. For every kind of entry, the test compares a join that looks at the disk with one
// that uses the listing.
TEST_F(ContainerLinksTest, ACategoryListedOnceAnswersAsLookingAtEachEntry) {
    const fs::path outside = root() / "outside";
    fs::create_directories(outside / "i_B2");
    // FolderLink and FileLink make the entry itself a link, while DocumentLink puts the link one
    // level lower, inside a real item folder, where a listing of the category cannot show it.
    enum class Made { Nothing, Folder, FolderAndDocument, FolderLink, DocumentLink, File, FileLink };
    struct Case {
        const char* name;
        std::vector<std::string> components;
        // What stands at the entry of the category folder (and below it).
        Made made;
        bool joined;
    };
    const std::vector<std::string> document = {"RootUserDocument", "c_A1", "i_B2", "file"};
    const std::vector<std::string> categoryFile = {"RootUserDocument", "c_A1", "category-info.plist"};
    // Only links lead to a refusal. A plain file standing where the item folder belongs is still
    // joined, as is an entry that does not exist.
    const Case cases[] = {
        {"a missing item folder", document, Made::Nothing, true},
        {"a real item folder", document, Made::Folder, true},
        {"a real item folder and its document", document, Made::FolderAndDocument, true},
        {"an item folder that is a link", document, Made::FolderLink, false},
        {"a document that is a link", document, Made::DocumentLink, false},
        {"a file where the item folder goes", document, Made::File, true},
        {"a missing category file", categoryFile, Made::Nothing, true},
        {"a category file", categoryFile, Made::File, true},
        {"a category file that is a link", categoryFile, Made::FileLink, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path store = root() / ("listed" + std::to_string(++round));
        const fs::path category = store / "RootUserDocument" / "c_A1";
        // Index 2 is the entry directly inside the category in both shapes: i_B2 for the four-part
        // document path and category-info.plist for the three-part one.
        const fs::path entry = category / c.components[2];
        fs::create_directories(category);
        // Siblings i_X0, i_X1 and so on, one for each look-up needed to reach the listing
        // threshold without asking about the entry under test.
        for (size_t i = 0; i < KnownRealFolders::kLookUpsBeforeListing; ++i)
            fs::create_directory(category / ("i_X" + std::to_string(i)));
        switch (c.made) {
            case Made::Nothing: break;
            case Made::Folder: fs::create_directory(entry); break;
            case Made::FolderAndDocument:
                fs::create_directory(entry);
                std::ofstream(entry / "file") << "content";
                break;
            case Made::FolderLink: fs::create_directory_symlink(outside / "i_B2", entry); break;
            case Made::DocumentLink:
                fs::create_directory(entry);
                fs::create_symlink(outside / "i_B2", entry / "file");
                break;
            case Made::File: std::ofstream(entry) << "content"; break;
            case Made::FileLink: fs::create_symlink(outside / "i_B2", entry); break;
        }
        // Joined without a memory and before one exists, so this answer is the reference taken
        // from the disk.
        const auto looked = ContainerRelativePath::joinUnder(store, c.components);
        // The pass asks about enough other items for the category to be listed.
        KnownRealFolders known;
        for (size_t i = 0; i < KnownRealFolders::kLookUpsBeforeListing; ++i)
            EXPECT_TRUE(ContainerRelativePath::joinUnder(
                store, {"RootUserDocument", "c_A1", "i_X" + std::to_string(i), "file"}, &known));
        // Guards the comparison: if the category had not been listed by now, the next join would
        // look at the disk again and the two answers would agree without proving anything.
        ASSERT_EQ(known.listedEntry(category, "i_X0"), KnownRealFolders::Entry::Folder);
        const auto listed = ContainerRelativePath::joinUnder(store, c.components, &known);
        EXPECT_EQ(listed, looked);
        // Equality alone would also hold if both ways were wrong alike, so the answer is checked
        // against the table too.
        EXPECT_EQ(listed.has_value(), c.joined);
        if (c.made == Made::FolderLink) {
            EXPECT_FALSE(known.contains(entry));
        }
        // A folder the pass makes after the listing still has its document looked at.
        const fs::path made = category / "i_C3";
        fs::create_directory(made);
        // Tells the memory about a folder its listing predates. Being known as real covers the
        // folder only, so the link at its document must still be found on disk.
        known.insert(made);
        fs::create_symlink(outside / "i_B2", made / "file");
        EXPECT_EQ(ContainerRelativePath::joinUnder(store, {"RootUserDocument", "c_A1", "i_C3", "file"}, &known),
                  std::nullopt);
    }
}

// Puts each path to all four classifiers, so a row shows both what a name is and what it must not
// be taken for.
TEST(ContainerPathsTest, NamesAreClassifiedAndShortOrHostileParentsIgnored) {
    using Category = std::optional<std::pair<std::string, std::string>>;
    struct Case {
        std::string path;
        Category category;
        ZMFileType type;
        std::optional<std::string> keyID;
        std::optional<std::string> itemID;
    };
    // Category files get FileTypeItemUnknown, as they are reported by categoryIDAndFile instead.
    // The type of a document comes from its own name, so "anywhere/file2" has one but no item
    // identifier, while "thumbnail" gives no identifier although its parent is i_B2. A key record
    // counts only below iCloudKeys here, unlike in urlIntoContext, which also takes contextKeys.
    const Case cases[] = {
        {"RootUserDocument/c_A1/categoryIcon", std::make_pair("A1", "categoryIcon"), FileTypeItemUnknown, {}, {}},
        {"RootUserDocument/c_A1/category-info.plist", std::make_pair("A1", "category-info.plist"),
         FileTypeItemUnknown, {}, {}},
        {"RootUserDocument/c_A1/i_B2/icon", std::nullopt, FileTypeItemIcon, {}, "B2"},
        {"RootUserDocument/c_A1/i_B2/item-info.plist", std::nullopt, FileTypeItemInfo, {}, "B2"},
        {"RootUserDocument/c_A1/i_B2/file", std::nullopt, FileTypeFileDocument, {}, "B2"},
        {"anywhere/file2", std::nullopt, FileTypeFileDocument2, {}, std::nullopt},
        {"RootUserDocument/c_A1/i_B2/thumbnail", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"iCloudKeys/DEV.plist", std::nullopt, FileTypeItemUnknown, "DEV", {}},
        {"iCloudKeys/DEV.txt", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"contextKeys/DEV.plist", std::nullopt, FileTypeItemUnknown, {}, {}},
        // Parents shorter than their prefix, or just the prefix: ignored, never cut.
        {"RootUserDocument/c/categoryIcon", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"RootUserDocument/c_/categoryIcon", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"categoryIcon", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"RootUserDocument/c_A1/i/file", std::nullopt, FileTypeFileDocument, {}, std::nullopt},
        {"RootUserDocument/c_A1/i_/file", std::nullopt, FileTypeFileDocument, {}, std::nullopt},
        // A parent of another kind gives no identifier.
        {"RootUserDocument/x_A1/categoryIcon", std::nullopt, FileTypeItemUnknown, {}, {}},
        {"RootUserDocument/c_A1/c_B2/file", std::nullopt, FileTypeFileDocument, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path url = kContainer / c.path;
        EXPECT_EQ(iCloudPaths::categoryIDAndFile(url), c.category);
        EXPECT_EQ(iCloudPaths::fileType(url), c.type);
        EXPECT_EQ(iCloudPaths::contextKeyID(url), c.keyID);
        EXPECT_EQ(iCloudPaths::itemIDForURL(url), c.itemID);
    }
}

TEST(ContainerPathsTest, TheOlderContainerIsRecognisedWhateverTheCaseOrAccents) {
    EXPECT_EQ(OldUbiquityContainerMarker::marker(), "QJ7ZN4RT2X~com~tarsell~qx~kestrin");
    EXPECT_EQ(OldUbiquityContainerMarker::folderNameForIdentifier(OldUbiquityContainerMarker::kContainerIdentifier),
              "iCloud~com~tarsell~qx~kestrin");
    // The marker is matched without regard to case or accents, but its separators and its first
    // part must fit: the form with dots and the one starting with "iCloud" are not the older
    // container.
    const struct {
        const char* path;
        bool older;
    } cases[] = {
        {"/Mobile Documents/QJ7ZN4RT2X~com~tarsell~qx~kestrin/Documents/x", true},
        {"/mobile documents/qj7zn4rt2x~COM~TARSELL~QX~KESTRIN/x", true},
        {"/Mobile Documents/QJ7ZN4RT2X~cóm~társell~qx~késtrin/x", true},
        {"/Mobile Documents/iCloud~com~tarsell~qx~kestrin/Documents/x", false},
        {"/Mobile Documents/QJ7ZN4RT2X.com.tarsell.qx.kestrin/x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OldUbiquityContainerMarker::pathComesFromOldContainer(c.path), c.older)
        << c.path;
}

}  // namespace
}  // namespace kestrin::test
