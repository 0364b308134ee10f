/*
 * Turns a record into an HTML mail and leaves it as a file in the outbox folder; nothing here
 * sends it. write gets the text from message, then takes it through a temporary file, a flush and
 * a rename, so that the final name appears with a whole message behind it. message reads the
 * record through textOf and passes what goes into headers through headerValue, and the subject
 * through encodedWord as well. Calls share no state but the folder, where the same record and
 * index lead to the same file names.
 */
#include "backend-server/BackendOutbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/foundation/HTMLText.h"

namespace kestrin::backend {

namespace {

// An absent key and a value that is not a string both read as empty text, so callers need no check
// of their own.
std::string textOf(const nlohmann::json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A header value on one line: line breaks and other control characters become spaces.
std::string headerValue(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there,
        // count as below 0x20 and turn into spaces. A "\r\n" becomes two spaces, so a value cannot
        // begin another header line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return text;
}

// Non-ASCII header text travels as an encoded word.
std::string encodedWord(const std::string& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return text;
    static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "=?UTF-8?B?";
    size_t i = 0;
    // Three bytes become four characters of six bits each. The test adds to i rather than
    // subtracting from size(), which would wrap for texts under two bytes.
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        out += {kBase64[(v >> 18) & 63], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
    }
    // One or two bytes may be left over and are padded with "=". The two bytes C3 A9, for
    // instance, give "w6k=".
    if (i + 1 == text.size()) {
        const unsigned v = static_cast<unsigned char>(text[i]) << 16;
        out += {kBase64[(v >> 18) & 63], kBase64[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == text.size()) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8);
        out += {kBase64[(v >> 18) & 63], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], '='};
    }
    return out + "?=";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop for ever. An empty "from" must not be passed.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string BackendOutbox::escapedHTML(const std::string& text) { return platform::HTMLText::escaped(text); }

std::string BackendOutbox::message(const nlohmann::json& record, const std::string& mail, const std::string& date) {
    std::string body = textOf(record, "senderMessage");
    replaceAll(body, "<objectId>", textOf(record, "objectId"));
    replaceAll(body, "<mail>", mail);
    // Who sent the share is said in the text only: the headers name the service.
    // A name and an address are one line each, even in the text.
    const std::string senderName = headerValue(textOf(record, "senderName"));
    const std::string senderMail = headerValue(textOf(record, "senderMail"));
    if (!senderName.empty() || !senderMail.empty()) {
        std::string sender = escapedHTML(senderName);
        // The space goes in only after a name. One operand has to be a std::string, as two string
        // literals cannot be added.
        if (!senderMail.empty()) sender += (sender.empty() ? "" : " ") + std::string("&lt;") + escapedHTML(senderMail) + "&gt;";
        body = "<p>Shared with you by " + sender + " through Kestrin.</p>\r\n" + body;
    }
    std::string text;
    text += std::string("From: ") + kFrom + "\r\n";
    text += "To: <" + headerValue(mail) + ">\r\n";
    // Control characters go before the encoding: inside an encoded word they would be hidden here
    // and come back when a mail reader decodes it.
    text += "Subject: " + encodedWord(headerValue(textOf(record, "subject"))) + "\r\n";
    text += "Date: " + headerValue(date) + "\r\n";
    text += "X-Kestrin-Template: " + headerValue(textOf(record, "language")) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/html; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    // The empty line ends the headers; what follows is the body.
    text += "\r\n";
    text += body;
    text += "\r\n";
    return text;
}

std::optional<std::filesystem::path> BackendOutbox::write(const nlohmann::json& record, const std::string& mail,
                                                          size_t index, const std::string& date) const {
    std::error_code code;
    // A folder that exists already is no error here.
    std::filesystem::create_directories(folder_, code);
    if (code) return std::nullopt;
    ::chmod(folder_.c_str(), 0700);
    const auto target = folder_ / (textOf(record, "objectId") + "-" + std::to_string(index) + ".eml");
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the target in one step.
    const auto temporary = folder_ / ("." + target.filename().string() + ".tmp");
    const std::string text = message(record, mail, date);
    // O_TRUNC clears what an interrupted run may have left under this name, and O_NOFOLLOW makes
    // the open fail if the name is a symbolic link.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    size_t written = 0;
    while (written < text.size()) {
        // A write may take fewer bytes than it was given, so the loop continues from what was
        // taken.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The flush comes before the rename, so the final name is not given to contents that have yet
    // to reach the disk.
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return target;
}

}  // namespace kestrin::backend
