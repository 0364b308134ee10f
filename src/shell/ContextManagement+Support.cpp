#include "shell/ContextManagement+Support.h"

namespace kestrin::Support {

std::vector<std::string> allContextNamesInUserContextDirectory(const std::filesystem::path&) { return {}; }
std::map<std::string, std::string> allContextNamesAndSizeInUserContextDirectory(const std::filesystem::path&) {
    return {};
}
std::string lastBackupInfo(const std::optional<std::filesystem::path>&) { return kNoBackupsFound; }
std::string htmlBody(const SupportDiagnostics&, SupportDiagnostics::Variant, const std::optional<std::string>&) {
    return {};
}
void contextStatusSupportMessage(std::function<void(std::map<std::string, std::string>)>) {}

}  // namespace kestrin::Support
