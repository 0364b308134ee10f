#pragma once

#include <filesystem>

namespace kestrin::backup_file_representation {

// The kind of a backup file, by its extension alone (compared exactly, so
// "VQBX" is none of them).
bool isCrossPlateformBackup(const std::filesystem::path& url);  // "vqbx": user backup
bool isAutomaticBackup(const std::filesystem::path& url);       // "vqbd": automatic backup
bool isWindowsBackup(const std::filesystem::path& url);         // "vqbz": desktop backup, unencrypted
bool isUniversalBackup(const std::filesystem::path& url);       // "vqbu": legacy store folder
bool isDBbackup(const std::filesystem::path& url);              // "vqbk": legacy database backup

}  // namespace kestrin::backup_file_representation
