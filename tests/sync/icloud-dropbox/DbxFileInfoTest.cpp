/*
 * Checks the rules that need neither disk nor service: restoring the store's letter case in app
 * folder paths, turning them into local paths and back, leaving certain files out of the
 * synchronisation, and choosing one action for a file from the state of its two sides. The app
 * folder may hand back a path in any case, so formatPath comes first and localURL gives results in
 * the same restored case. The tests use tables of plain values and share no state.
 */
#include "sync/icloud-dropbox/DbxFileInfo.h"

#include <gtest/gtest.h>

#include "sync/icloud-dropbox/DbxReconciliation.h"

namespace kestrin {
namespace {

// Case is rebuilt by position: known folder and file names get their fixed spelling, the c_ and i_
// prefixes become lower case and the identifiers after them upper case.
// "/RootUserDocument/C_AB12/I_CD34/FILE2" thus becomes "/RootUserDocument/c_AB12/i_CD34/file2".
// Below synchInfo the rest is lower case.
TEST(DbxFileInfoTest, FormatPathRestoresTheCaseOfTheStoreTree) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/contextkeys/5c0f-a1-e1.plist", "/contextKeys/5C0F-A1-E1.plist"},
        {"/CONTEXTKEYS/5C0F-a1-E1.PLIST", "/contextKeys/5C0F-A1-E1.plist"},
        {"/contextkeys", "/contextKeys"},
        {"/contextkeys/abcdef", "/contextKeys/ABCDEF"},
        {"/synchinfo/x", "/synchInfo/x"},
        {"/SynchInfo/Notes/A", "/synchInfo/notes/a"},
        {"/rootuserdocument/c_ab12/categoryicon", "/RootUserDocument/c_AB12/categoryIcon"},
        {"/rootuserdocument/c_8f2e-01/i_0a1b-99/item-info.plist", "/RootUserDocument/c_8F2E-01/i_0A1B-99/item-info.plist"},
        {"/RootUserDocument/C_AB12/I_CD34/FILE2", "/RootUserDocument/c_AB12/i_CD34/file2"},
        {"/rootuserdocument", "/RootUserDocument"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(DbxFileInfo::formatPath(std::string(c.in)), c.out) << c.in;
    EXPECT_FALSE(DbxFileInfo::formatPath(std::nullopt));
}

TEST(DbxFileInfoTest, AppFolderPathsStayBelowTheStoreDirectory) {
    const std::filesystem::path store = "/device/store";
    EXPECT_EQ(DbxFileInfo::localURL(store, "/rootuserdocument/c_ab/i_cd/icon"), store / "RootUserDocument/c_AB/i_CD/icon");
    EXPECT_EQ(DbxFileInfo::localURL(store, "/"), store);
    // A path must start with one slash and have no empty, "." or ".." part. The empty string is
    // refused, although "/" stands for the store itself.
    for (const char* outside : {"/rootuserdocument/../../etc", "relative", "//x", "/a/./b", ""})
        EXPECT_FALSE(DbxFileInfo::localURL(store, outside)) << outside;

    EXPECT_EQ(DbxFileInfo::relativePath(store, store / "RootUserDocument/c_AB"), "/RootUserDocument/c_AB");
    EXPECT_FALSE(DbxFileInfo::relativePath(store, "/device/other/file"));
    // This begins with the store's own text yet leads out of it, so comparing prefixes alone would
    // accept it.
    EXPECT_FALSE(DbxFileInfo::relativePath(store, "/device/store/../other"));
}

TEST(DbxFileInfoTest, TheDatabaseNosyncPathsAndConflictedCopiesAreLeftOut) {
    // The c_sqlite row shows that "sqlite" inside a folder name is not enough to leave a file out.
    const struct {
        const char* path;
        bool leftOut;
    } cases[] = {
        {"/Kestrin.sqlite", true},
        {"/Kestrin.sqlite-wal", true},
        {"/contextInformation.nosync", true},
        {"/RootUserDocument/c_A/i_B/item-info (conflicted copy 2026-12-16).plist", true},
        {"/RootUserDocument/c_A/i_B/item-info.plist", false},
        {"/RootUserDocument/c_sqlite/file", false},
        {"/synchInfo/state", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DbxFileInfo::isLeftOut(c.path), c.leftOut) << c.path;
}

TEST(DbxReconciliationTest, EachCaseHasOneAction) {
    using Action = DbxReconciliation::Action;
    const auto at = [](double seconds) { return platform::Date::fromTimeIntervalSince1970(seconds); };
    // A Side with its default values stands for a file missing on that side.
    const DbxReconciliation::Side absent{};
    // Times 0.2 ms apart (100 and 100.0002) count as equal; with equal times a different size
    // means Download. A file found only here is ambiguous: synchronised before, it was deleted
    // elsewhere and goes, otherwise it is new and is uploaded. Keep-all turns that deletion into
    // an upload, but does not change which of two differing copies wins.
    const struct {
        const char* name;
        DbxReconciliation::Side local, remote;
        bool keepAll, syncedBefore;
        Action action;
    } cases[] = {
        {"same time and size", {true, at(100), 5}, {true, at(100.0002), 5}, false, false, Action::InStep},
        {"same time, other size", {true, at(100), 5}, {true, at(100), 6}, false, false, Action::Download},
        {"remote newer", {true, at(100), 5}, {true, at(200), 5}, false, false, Action::Download},
        {"remote newer, keep-all", {true, at(100), 5}, {true, at(200), 5}, true, false, Action::Download},
        {"local newer", {true, at(300), 5}, {true, at(200), 5}, false, false, Action::Upload},
        {"local newer, keep-all", {true, at(300), 5}, {true, at(200), 5}, true, false, Action::Upload},
        {"remote only", absent, {true, at(200), 5}, false, true, Action::Download},
        {"local only, never synchronised", {true, at(100), 5}, absent, false, false, Action::Upload},
        {"local only, synchronised before", {true, at(100), 5}, absent, false, true, Action::DeleteLocal},
        {"local only, synchronised before, keep-all", {true, at(100), 5}, absent, true, true, Action::Upload},
        {"local only, keep-all", {true, at(100), 5}, absent, true, false, Action::Upload},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbxReconciliation::decide(c.local, c.remote, c.keepAll, c.syncedBefore), c.action) << c.name;
}

}  // namespace
}  // namespace kestrin
