#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrin::backend {

// The service's outgoing mail: one message file ("<objectId>-<n>.eml") per
// recipient in a folder, written atomically and owner-only. A message is
// HTML; its text is the record's "senderMessage" with "<objectId>" and
// "<mail>" filled in, its subject the record's "subject", and its template
// the record's "language" (header X-Kestrin-Template). Header values are
// single lines.
class BackendOutbox {
public:
    explicit BackendOutbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    // Writes the message of a record to one recipient (the n-th); the file's
    // path, or nullopt when it could not be written.
    std::optional<std::filesystem::path> write(const nlohmann::json& record, const std::string& mail, size_t index,
                                               const std::string& date) const;

    // The message text of a record for one recipient. Pure.
    static std::string message(const nlohmann::json& record, const std::string& mail, const std::string& date);

private:
    std::filesystem::path folder_;
};

}  // namespace kestrin::backend
