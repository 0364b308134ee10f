/*
 * Answers what a folder holds under a name, switching from single look-ups by the caller to one
 * listing kept in memory once the folder has been asked about often enough. Folders are keyed by
 * the exact text of their path, so two spellings of one folder are counted and listed apart.
 */
#include "sync/icloud-dropbox/KnownRealFolders.h"

#include <dirent.h>

#include <cerrno>

#include <memory>

namespace kestrin {

namespace fs = std::filesystem;

// With a limit of 16, calls 1 to 15 give Unknown, and call 16 reads the folder and answers from
// the listing.
KnownRealFolders::Entry KnownRealFolders::listedEntry(const fs::path& folder, const std::string& name) {
    Listing& listing = listings_[folder.native()];
    if (!listing.entries) {
        // Listed once only: a failed listing is not tried again in the pass.
        if (++listing.lookUps != kLookUpsBeforeListing) return Entry::Unknown;
        listing.entries = list(folder);
        if (!listing.entries) return Entry::Unknown;
    }
    const auto found = listing.entries->find(name);
    return found == listing.entries->end() ? Entry::Absent : found->second;
}

void KnownRealFolders::clear() {
    folders_.clear();
    listings_.clear();
}

std::optional<std::unordered_map<std::string, KnownRealFolders::Entry>> KnownRealFolders::list(const fs::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) return std::nullopt;
    std::unordered_map<std::string, Entry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) break;
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        // Stays Unknown when the file system reports no type, or another one such as a socket.
        Entry kind = Entry::Unknown;
        if (entry->d_type == DT_DIR) kind = Entry::Folder;
        if (entry->d_type == DT_LNK) kind = Entry::Link;
        if (entry->d_type == DT_REG) kind = Entry::File;
        entries.emplace(name, kind);
    }
    // A listing cut short by an error would take present entries for absent ones.
    if (errno != 0) return std::nullopt;
    return entries;
}

}  // namespace kestrin
