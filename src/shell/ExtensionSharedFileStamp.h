#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

// What the extension's shared file was made from, cheap to read again: the
// main key file's digest, and for every user store available its database
// files (identity, size, change times) and its unprotected categories, and
// the shared file's own identity once written. When the stamp taken now
// equals the one recorded at the last write, nothing the file holds can have
// changed and the file need not be written again.
// No stamp is taken (the file is always written) while a store holds unsaved
// changes, or when an input was modified too recently for its modification
// time to tell a later change apart (file times are coarse).
// Main queue (reads the stores).
class ExtensionSharedFileStamp {
public:
    // The stamp of the inputs as they are now, with the shared file at
    // dataFile (missing or present); nullopt when none can be trusted.
    static std::optional<std::string> current(const std::filesystem::path& dataFile);

    // The stamp recorded at the last write; nullopt when none.
    static std::optional<std::string> recorded();
    // Records the stamp (written atomically, owner-only), or forgets the
    // recorded one for nullopt. Failures only cost a later rewrite.
    static void record(const std::optional<std::string>& stamp);

    // Where the stamp is kept: the app's Library, not the shared container.
    static std::filesystem::path path();

    // An input modified within this many seconds of the stamp is not trusted.
    static constexpr long kRecentSeconds = 2;
};

}  // namespace kestrin
