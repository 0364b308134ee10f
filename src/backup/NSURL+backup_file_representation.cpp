/*
 * Tells the kinds of backup apart by comparing a path's last extension with a fixed one, without
 * reading the file.
 */
#include "backup/NSURL+backup_file_representation.h"

namespace kestrin::backup_file_representation {

namespace {

bool hasExtension(const std::filesystem::path& url, const char* extension) {
    // The path's extension includes its dot, so one is added before comparing: "a.vqbx.zip" yields
    // ".zip" and is no backup.
    return url.extension() == std::string(".") + extension;
}

}  // namespace

bool isCrossPlateformBackup(const std::filesystem::path& url) { return hasExtension(url, "vqbx"); }
bool isAutomaticBackup(const std::filesystem::path& url) { return hasExtension(url, "vqbd"); }
bool isWindowsBackup(const std::filesystem::path& url) { return hasExtension(url, "vqbz"); }
bool isUniversalBackup(const std::filesystem::path& url) { return hasExtension(url, "vqbu"); }
bool isDBbackup(const std::filesystem::path& url) { return hasExtension(url, "vqbk"); }

}  // namespace kestrin::backup_file_representation
