#include "platform/uikit/MailOutbox.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace {

// Base64 in lines of 76 characters, each ended by CR LF, as MIME wants them.
std::string base64Lines(const Bytes& data) {
    std::string out = ByteCodec::base64EncodeLines(data, 76);
    if (!out.empty()) out += "\r\n";
    return out;
}

// A header value on one line: line breaks go.
std::string headerSafe(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

bool isAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// RFC 2047 for a text that is not plain ASCII.
std::string encodedWord(const std::string& value) {
    const std::string safe = headerSafe(value);
    if (isAscii(safe)) return safe;
    return "=?UTF-8?B?" + ByteCodec::base64Encode(toBytes(safe)) + "?=";
}

std::string quotedParameter(const std::string& value) {
    std::string out;
    for (char c : headerSafe(value)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

std::string addressList(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& address : list) {
        if (!out.empty()) out += ", ";
        out += headerSafe(address);
    }
    return out;
}

std::string rfc2822Date(double seconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

std::string withCRLF(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::filesystem::path MailOutbox::folder() { return DeviceFolder::home() / "Outbox"; }

std::string MailOutbox::mimeText(const ComposedMail& mail, const std::string& boundary) {
    std::string out;
    if (!mail.toRecipients.empty()) out += "To: " + addressList(mail.toRecipients) + "\r\n";
    if (!mail.ccRecipients.empty()) out += "Cc: " + addressList(mail.ccRecipients) + "\r\n";
    if (!mail.bccRecipients.empty()) out += "Bcc: " + addressList(mail.bccRecipients) + "\r\n";
    out += "Subject: " + encodedWord(mail.subject) + "\r\n";
    out += "Date: " + rfc2822Date(Clock::now()) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += std::string("Content-Type: ") + (mail.bodyIsHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    out += withCRLF(mail.body) + "\r\n";
    for (const auto& a : mail.attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + headerSafe(a.mimeType.empty() ? "application/octet-stream" : a.mimeType) +
               "; name=" + quotedParameter(a.fileName) + "\r\n";
        out += "Content-Disposition: attachment; filename=" + quotedParameter(a.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

std::optional<std::filesystem::path> MailOutbox::write(const ComposedMail& mail, Error* error) {
    static std::atomic<long> counter{0};
    const long n = ++counter;
    const long stamp = static_cast<long>(std::floor(Clock::now()));
    const std::string boundary = "kestrin-" + std::to_string(stamp) + "-" + std::to_string(n);
    if (!NSFileManager::createDirectoryAtPath(folder(), error)) return std::nullopt;
    // A name that no earlier mail of this process or of an earlier run has.
    std::filesystem::path path;
    for (long attempt = 0;; ++attempt) {
        path = folder() / ("mail-" + std::to_string(stamp) + "-" + std::to_string(n) +
                           (attempt ? "-" + std::to_string(attempt) : "") + ".eml");
        if (!NSFileManager::fileExistsAtPath(path)) break;
    }
    if (!NSFileManager::writeAtomically(path, toBytes(mimeText(mail, boundary)), NSFileManager::Protection::Complete,
                                        error)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace platform
