#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/SupportDiagnostics.h"

namespace kestrin {

// The diagnostics of the bug report: store names and sizes, newest backups,
// and the report's HTML body. The folder walks touch no store and may run on
// any thread; the body is pure text work.
namespace Support {

inline constexpr const char* kNoBackupsFound = "No backups found";
inline constexpr const char* kBackupExtension = "vqb";
inline constexpr const char* kSubjectKey = "subject";
inline constexpr const char* kBodyKey = "body";

// The names of the entries of the store folder, without those that contain
// "Fake" or "SmartViews" (ignoring case and diacritics), sorted. Empty when
// the folder cannot be read.
std::vector<std::string> allContextNamesInUserContextDirectory(const std::filesystem::path& folder);
// Those names -> the formatted size of everything under each.
std::map<std::string, std::string> allContextNamesAndSizeInUserContextDirectory(const std::filesystem::path& folder);
// "<creation date>, (<size>)" of the newest entry whose extension contains
// "vqb" (the first found wins among equal dates); kNoBackupsFound (localised)
// when there is none or it cannot be read.
std::string lastBackupInfo(const std::optional<std::filesystem::path>& folder);

// The HTML body: every value and name is escaped, the formats are filled
// once (a "%" in a value is kept as it is). The mail adds the additional
// information (already HTML) when given.
std::string htmlBody(const SupportDiagnostics& diagnostics, SupportDiagnostics::Variant variant,
                     const std::optional<std::string>& additionalInformation);

// {"subject": localised "Report Bug for Kestrin", "body": the status copy of
// the body}, handed to the completion on the main queue. Main thread.
void contextStatusSupportMessage(std::function<void(std::map<std::string, std::string>)> completion);

}  // namespace Support

}  // namespace kestrin
