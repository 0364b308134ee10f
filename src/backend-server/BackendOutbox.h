#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrin::backend {

// The service's outgoing mail: one message file ("<objectId>-<n>.eml") per
// recipient in a folder, written atomically and owner-only. A message is
// HTML from the service's own address (kFrom), never from one a record
// names; its text is a first paragraph naming the sender (the record's
// "senderName" and "senderMail", HTML-escaped), then the record's
// "senderMessage" with "<objectId>" and "<mail>" filled in. Its subject is
// the record's "subject", and its template the record's "language" (header
// X-Kestrin-Template). Header values are single lines.
class BackendOutbox {
public:
    static constexpr const char* kFrom = "Kestrin <no-reply@kestrin.invalid>";

    explicit BackendOutbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    // Writes the message of a record to one recipient (the n-th); the file's
    // path, or nullopt when it could not be written.
    std::optional<std::filesystem::path> write(const nlohmann::json& record, const std::string& mail, size_t index,
                                               const std::string& date) const;

    // The message text of a record for one recipient. Pure.
    static std::string message(const nlohmann::json& record, const std::string& mail, const std::string& date);
    // The text with "&", "<", ">", '"' and "'" written as HTML references. Pure.
    static std::string escapedHTML(const std::string& text);

private:
    std::filesystem::path folder_;
};

}  // namespace kestrin::backend
