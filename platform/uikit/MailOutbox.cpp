/*
 * Turns a composed mail into MIME text and stores it as a file of its own in the outbox folder.
 * writeMime() produces the text in order and passes it to a sink, which appends to a string for
 * mimeText() and writes to a file descriptor for write(). Attachments pass through the same sink
 * as base64 pieces, and a false from the sink or from reading a file stops the whole mail. write()
 * gives the file its final name after the contents have been written and synced.
 */
#include "platform/uikit/MailOutbox.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace {

// Base64 in lines of 76 characters, each ended by CR LF, as MIME wants them.
std::string base64Lines(const Bytes& data) {
    std::string out = ByteCodec::base64EncodeLines(data, 76);
    // Empty data stays empty rather than becoming a lone line break.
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
    // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be negative
    // and pass as ASCII.
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// RFC 2047 for a text that is not plain ASCII.
std::string encodedWord(const std::string& value) {
    // Line breaks go before the encoding, since base64 would carry them through and decoding would
    // bring them back.
    const std::string safe = headerSafe(value);
    if (isAscii(safe)) return safe;
    return "=?UTF-8?B?" + ByteCodec::base64Encode(toBytes(safe)) + "?=";
}

// Puts a header parameter in quotes, with a backslash before each quote or backslash inside it:
// a"b becomes "a\"b".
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
    // Rounds down, where a bare cast would round towards zero: -0.5 gives -1, not 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    // Broken down as UTC, which is what the fixed +0000 in the format states.
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

// Puts a CR before each LF that lacks one and leaves existing pairs alone: "a\nb\r\nc" becomes
// "a\r\nb\r\nc".
std::string withCRLF(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}


// Raw bytes per base64 piece: a whole number of 76-character lines (57 bytes each).
constexpr std::size_t kBase64Piece = 57 * 1024;

// Hands the attachment's base64 lines to `sink` piece by piece; false when
// its file cannot be read whole or the sink fails.
bool base64Attachment(const ComposedMail::Attachment& a, const std::function<bool(std::string_view)>& sink) {
    if (!a.file) return sink(base64Lines(a.data));
    std::ifstream in(*a.file, std::ios::binary);
    if (!in) return false;
    Bytes piece(kBase64Piece);
    while (in) {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        // The last read is usually short. A file of 60000 bytes gives pieces of 58368 and 1632;
        // the first fills 1024 whole lines, so the joined output has a short line at its end only.
        const auto got = static_cast<std::size_t>(in.gcount());
        // Reached when the file is empty or its size is an exact multiple of the piece, where the
        // end shows up as a read of nothing.
        if (got == 0) break;
        if (!sink(base64Lines(Bytes(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got))))) return false;
    }
    // Tells the normal end of the file from a read error, which also ends the loop but does not
    // set eof.
    return in.eof();
}

// The mail as MIME text, handed to `sink` in order; false when a piece fails.
bool writeMime(const ComposedMail& mail, const std::string& boundary,
               const std::function<bool(std::string_view)>& sink) {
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
    // The body goes out as it is, without base64, so its bytes may have the high bit set.
    out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    out += withCRLF(mail.body) + "\r\n";
    for (const auto& a : mail.attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + headerSafe(a.mimeType.empty() ? "application/octet-stream" : a.mimeType) +
               "; name=" + quotedParameter(a.fileName) + "\r\n";
        out += "Content-Disposition: attachment; filename=" + quotedParameter(a.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        // The text gathered so far, ending with this part's headers, must reach the sink before
        // the attachment's data. The cleared buffer then collects the next delimiter.
        if (!sink(out)) return false;
        out.clear();
        if (!base64Attachment(a, sink)) return false;
    }
    // The two trailing dashes mark the last boundary, after which no part follows.
    out += "--" + boundary + "--\r\n";
    return sink(out);
}

}  // namespace

std::filesystem::path MailOutbox::folder() { return DeviceFolder::home() / "Outbox"; }

std::string MailOutbox::mimeText(const ComposedMail& mail, const std::string& boundary) {
    std::string out;
    writeMime(mail, boundary, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

std::optional<std::filesystem::path> MailOutbox::write(const ComposedMail& mail, Error* error) {
    static std::atomic<long> counter{0};
    // Sets apart mails written within the same second, also when several threads write at once.
    const long n = ++counter;
    const long stamp = static_cast<long>(std::floor(Clock::now()));
    const std::string boundary = "kestrin-" + std::to_string(stamp) + "-" + std::to_string(n);
    if (!NSFileManager::createDirectoryAtPath(folder(), error)) return std::nullopt;
    // A name that no earlier mail of this process or of an earlier run has.
    std::filesystem::path path;
    // The counter restarts with the process, so a name can be taken already. With stamp 1700000000
    // and number 3 the names tried are mail-1700000000-3.eml, then mail-1700000000-3-1.eml, and so
    // on.
    for (long attempt = 0;; ++attempt) {
        path = folder() / ("mail-" + std::to_string(stamp) + "-" + std::to_string(n) +
                           (attempt ? "-" + std::to_string(attempt) : "") + ".eml");
        if (!NSFileManager::fileExistsAtPath(path)) break;
    }
    // Written piece by piece into an owner-only temporary file, then renamed:
    // a large attachment is never held whole, and a failed mail leaves nothing.
    const auto temporary = std::filesystem::path(path.string() + ".part");
    // O_TRUNC empties a temporary file of the same name left by an interrupted run.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(error, Error::withDescription("MailOutbox", errno, "the mail cannot be written"));
        return std::nullopt;
    }
    const bool written = writeMime(mail, boundary, [fd](std::string_view piece) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again. A partial write instead moves `done` forward and the loop sends the
            // rest.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    });
    // Synced before the rename, so that the final name does not appear ahead of the contents on
    // disk.
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    // The rename runs only if the sync succeeded, and the comma then makes its error code the
    // condition.
    if (!synced || (std::filesystem::rename(temporary, path, ec), ec)) {
        // The overload with an error code does not throw, so a failed removal still lets the error
        // below be reported.
        std::filesystem::remove(temporary, ec);
        fail(error, Error::withDescription("MailOutbox", 1, "the mail or its attachment cannot be written"));
        return std::nullopt;
    }
    return path;
}

}  // namespace platform
