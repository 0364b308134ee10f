/*
 * Writes an encrypted copy of a PDF to an open stream, object by object, without loading the whole
 * document. encrypt checks the input, reads its cross-reference table and makes the key material;
 * run then copies the listed objects in file order and ends with the encryption dictionary, a new
 * table and a trailer. copyObject rewrites one object and sends stream data through encryptStream
 * in pieces. Output counts bytes, and the position noted just before each object is what the new
 * table is built from. Object numbers stay the same, so references need no change.
 */
#include "ui/cards/PDFStreamingEncryptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "crypto/OpenSSLCipher.h"
#include "crypto/PosixFile.h"
#include "crypto/SecureBytes.h"
#include "ui/cards/PDFCrossReference.h"
#include "ui/cards/PDFObjectRewriter.h"
#include "ui/cards/PDFSecurityHandler.h"
#include "ui/cards/PDFTokenizer.h"

namespace kestrin {

namespace {

using StreamOutcome = PDFStreamingEncryptor::Outcome;

// The first read of an object; a longer dictionary is read again whole.
constexpr uint64_t kHeadBytes = 64 * 1024;
// Stream data goes through the cipher in pieces of this size.
constexpr size_t kChunk = 64 * 1024;

bool readAt(int fd, uint64_t offset, uint64_t size, std::string& into) {
    return PDFCrossReference::readAt(fd, offset, size, into);
}

std::optional<uint64_t> unsignedOf(const std::optional<PDFToken>& token) {
    return PDFTokenizer::unsignedValue(token);
}

// Reads "N 0 obj" and answers whether N is the expected number.
bool objectHeader(PDFTokenizer& tokens, uint64_t number) {
    // Generations other than 0 are refused, because the copy writes its headers, table entries and
    // trailer references with generation 0.
    const auto found = unsignedOf(tokens.next());
    const auto generation = unsignedOf(tokens.next());
    const auto keyword = tokens.next();
    return found && *found == number && generation && *generation == 0 && keyword && keyword->text == "obj";
}

// Counts what is written, and remembers the first failure.
class Output {
public:
    // The starting position is added to the count, so positions are file offsets even when the
    // stream is not at 0. If ftell fails, failed() is true from the beginning.
    explicit Output(std::FILE* file) : file_(file), start_(std::ftell(file)) {}
    void write(std::string_view bytes) {
        if (failed_ || bytes.empty()) return;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
        written_ += bytes.size();
    }
    uint64_t position() const { return static_cast<uint64_t>(start_ < 0 ? 0 : start_) + written_; }
    bool failed() const { return failed_ || start_ < 0; }

private:
    std::FILE* file_;
    long start_;
    uint64_t written_ = 0;
    bool failed_ = false;
};

// The state of one copy. The descriptor is borrowed and the table, security handler and output are
// references, so they must outlive the object.
class Encryptor {
public:
    Encryptor(int fd, uint64_t fileSize, const PDFCrossReference& table, const PDFSecurityHandler& security,
              Output& out)
        : fd_(fd), fileSize_(fileSize), table_(table), security_(security), out_(out) {}

    StreamOutcome run(std::string* reason);

private:
    StreamOutcome copyObject(uint64_t number, uint64_t start, uint64_t end, std::string* reason);
    std::optional<uint64_t> lengthFrom(uint64_t number);
    bool encryptStream(uint64_t at, uint64_t length);

    int fd_;
    uint64_t fileSize_;
    const PDFCrossReference& table_;
    const PDFSecurityHandler& security_;
    Output& out_;
    // Offset of each object in the copy, indexed by object number; 0 marks a number with no
    // object. The header line comes first, so a real offset is not 0.
    std::vector<uint64_t> written_;
    std::string head_;
    std::string body_;
};

StreamOutcome Encryptor::run(std::string* reason) {
    const auto& offsets = table_.offsets();
    std::vector<std::pair<uint64_t, uint64_t>> order;  // (offset, number)
    for (uint64_t number = 0; number < offsets.size(); ++number)
        if (offsets[number]) order.emplace_back(offsets[number], number);
    std::sort(order.begin(), order.end());
    // An object's end is the next one's offset, so two at the same place would leave the first
    // with no bytes.
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i].first == order[i - 1].first) {
            if (reason) *reason = "objects share an offset";
            return StreamOutcome::Unsupported;
        }
    // One slot more than the input has, for the encryption dictionary. With numbers 0 to 6 in the
    // input it becomes object 7, and /Size is 8.
    written_.assign(offsets.size() + 1, 0);
    // The version that knows AES-256; a comment of high bytes marks the file as binary.
    out_.write("%PDF-1.7\n%\xC2\xB5\xC2\xB6\n");
    for (size_t i = 0; i < order.size(); ++i) {
        const uint64_t end = i + 1 < order.size() ? order[i + 1].first : table_.tableOffset();
        const StreamOutcome outcome = copyObject(order[i].second, order[i].first, end, reason);
        if (outcome != StreamOutcome::Written) return outcome;
    }
    const uint64_t encryptNumber = offsets.size();
    written_[encryptNumber] = out_.position();
    // Written directly and not through the rewriter, since a reader needs these values in clear
    // before it has the key.
    out_.write(std::to_string(encryptNumber) + " 0 obj\n" + security_.encryptDictionary() + "\nendobj\n");

    std::array<uint8_t, 16> id{};
    if (!openssl::randomBytes(id)) {
        if (reason) *reason = "no random bytes";
        return StreamOutcome::Failed;
    }
    const uint64_t xref = out_.position();
    out_.write("xref\n0 " + std::to_string(written_.size()) + "\n");
    std::array<char, 32> entry{};
    for (uint64_t number = 0; number < written_.size(); ++number) {
        if (number == 0)
            std::snprintf(entry.data(), entry.size(), "0000000000 65535 f \n");
        else if (written_[number])
            std::snprintf(entry.data(), entry.size(), "%010" PRIu64 " 00000 n \n", written_[number]);
        else
            std::snprintf(entry.data(), entry.size(), "0000000000 00000 f \n");
        // A table entry is 20 bytes, line end included, so readers can seek to entry N: offset
        // 1234 gives "0000001234 00000 n " and a newline.
        out_.write(std::string_view(entry.data(), 20));
    }
    std::string idHex;
    for (const uint8_t byte : id) {
        static const char digits[] = "0123456789abcdef";
        idHex += digits[byte >> 4];
        idHex += digits[byte & 15];
    }
    std::string trailer = "trailer\n<< /Size " + std::to_string(written_.size()) + " /Root " +
                          std::to_string(table_.root()) + " 0 R";
    if (table_.info()) trailer += " /Info " + std::to_string(*table_.info()) + " 0 R";
    trailer += " /Encrypt " + std::to_string(encryptNumber) + " 0 R /ID [<" + idHex + "> <" + idHex + ">] >>\n";
    trailer += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    out_.write(trailer);
    if (out_.failed()) {
        if (reason) *reason = "cannot write";
        return StreamOutcome::Failed;
    }
    return StreamOutcome::Written;
}

StreamOutcome Encryptor::copyObject(uint64_t number, uint64_t start, uint64_t end, std::string* reason) {
    auto stop = [reason](StreamOutcome outcome, const char* why) {
        if (reason) *reason = why;
        return outcome;
    };
    const PDFObjectRewriter::StringCipher cipher = [this](std::string_view clear) {
        return security_.encryptString(clear);
    };
    const uint64_t extent = end - start;
    // The head is enough when the object's dictionary ends within 64 KiB, however long the stream
    // data behind it. With an extent of 200 KiB, the first pass reads 64 KiB and an Incomplete
    // result leads to one second pass over all 200.
    uint64_t readSize = std::min(extent, kHeadBytes);
    PDFObjectRewriter::Result result;
    for (;;) {
        if (!readAt(fd_, start, readSize, head_)) return stop(StreamOutcome::Failed, "cannot read an object");
        PDFTokenizer tokens(head_);
        if (!objectHeader(tokens, number)) return stop(StreamOutcome::Unsupported, "an object is not where the table says");
        // A repeated pass starts over, so the partial body of the first is thrown away and its
        // strings are encrypted again with new IVs.
        body_.clear();
        result = PDFObjectRewriter::rewrite(tokens, cipher, number == table_.root(), body_);
        if (result.outcome != PDFObjectRewriter::Outcome::Incomplete || readSize == extent) break;
        if (extent > PDFStreamingEncryptor::kMaxObjectBytes) return stop(StreamOutcome::Unsupported, "an object too long");
        readSize = extent;
    }
    switch (result.outcome) {
        case PDFObjectRewriter::Outcome::EndObj:
            written_[number] = out_.position();
            out_.write(std::to_string(number) + " 0 obj\n");
            out_.write(body_);
            out_.write("\nendobj\n");
            return out_.failed() ? stop(StreamOutcome::Failed, "cannot write") : StreamOutcome::Written;
        case PDFObjectRewriter::Outcome::Stream:
            break;
        case PDFObjectRewriter::Outcome::CipherFailed:
            return stop(StreamOutcome::Failed, "the cipher failed");
        case PDFObjectRewriter::Outcome::Unsupported:
            return stop(StreamOutcome::Unsupported, "an object stream or cross-reference stream");
        default:
            return stop(StreamOutcome::Unsupported, "an object the copy does not read");
    }
    // The rewriter reports Stream only with a length set, so the dereference holds. An indirect
    // length is resolved now and written as a direct number.
    const std::optional<uint64_t> length =
        result.length->indirect ? lengthFrom(result.length->value) : std::optional<uint64_t>(result.length->value);
    const uint64_t dataStart = start + result.streamDataStart;
    if (!length || dataStart > end || *length > end - dataStart) return stop(StreamOutcome::Unsupported, "a bad length");
    // The data must be followed by "endstream".
    std::string after;
    // A length that is off by some bytes would encrypt too much or cut the data, so the word after
    // it is checked before any of this object is written.
    if (!readAt(fd_, dataStart + *length, std::min<uint64_t>(end - dataStart - *length, 32), after))
        return stop(StreamOutcome::Failed, "cannot read an object");
    {
        PDFTokenizer tokens(after);
        const auto keyword = tokens.next();
        if (!keyword || keyword->text != "endstream") return stop(StreamOutcome::Unsupported, "a bad length");
    }
    // IV plus padded data, computed before encryption because it goes in front of the data: 100
    // bytes give 16 + 7 * 16 = 128, and 0 bytes give 32. It must match what encryptStream writes.
    const uint64_t sealedLength = 16 + (*length / 16 + 1) * 16;
    body_.insert(result.lengthInsertAt, " /Length " + std::to_string(sealedLength) + " ");
    written_[number] = out_.position();
    out_.write(std::to_string(number) + " 0 obj\n");
    out_.write(body_);
    out_.write("\nstream\n");
    if (!encryptStream(dataStart, *length)) return stop(StreamOutcome::Failed, "cannot encrypt a stream");
    out_.write("\nendstream\nendobj\n");
    return out_.failed() ? stop(StreamOutcome::Failed, "cannot write") : StreamOutcome::Written;
}

// Reads the length object from the input, in at most 128 bytes. The body must be one plain number
// followed by endobj; a reference or a longer body gives nothing.
std::optional<uint64_t> Encryptor::lengthFrom(uint64_t number) {
    const auto& offsets = table_.offsets();
    if (number >= offsets.size() || offsets[number] == 0) return std::nullopt;
    const uint64_t at = offsets[number];
    std::string text;
    if (!readAt(fd_, at, std::min<uint64_t>(fileSize_ - at, 128), text)) return std::nullopt;
    PDFTokenizer tokens(text);
    if (!objectHeader(tokens, number)) return std::nullopt;
    const auto value = unsignedOf(tokens.next());
    const auto keyword = tokens.next();
    if (!keyword || keyword->text != "endobj") return std::nullopt;
    return value;
}

bool Encryptor::encryptStream(uint64_t at, uint64_t length) {
    std::array<uint8_t, 16> iv{};
    if (!openssl::randomBytes(iv)) return false;
    OpenSSLCipher cipher;
    if (!cipher.init(CipherOperation::Encrypt,
                     std::span<const uint8_t, 32>(security_.fileKey().data(), 32), iv.data(), true))
        return false;
    out_.write(std::string_view(reinterpret_cast<const char*>(iv.data()), iv.size()));
    std::vector<uint8_t> in(kChunk);
    // CBC may hold back bytes of one piece and release them with the next, so an output can exceed
    // its piece by up to a block.
    std::vector<uint8_t> sealed(kChunk + OpenSSLCipher::kBlockSize);
    uint64_t done = 0;
    while (done < length) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kChunk, length - done));
        // pread leaves the descriptor's position alone. A short read is fine, since done advances
        // by what came; 0 means the file ended early and fails the stream.
        const ssize_t got = ::pread(fd_, in.data(), piece, static_cast<off_t>(at + done));
        if (got <= 0) return false;
        size_t produced = 0;
        if (!cipher.process(in.data(), static_cast<size_t>(got), sealed.data(), &produced)) return false;
        out_.write(std::string_view(reinterpret_cast<const char*>(sealed.data()), produced));
        done += static_cast<uint64_t>(got);
    }
    size_t produced = 0;
    // The last block carries the padding, and is written even for an empty stream.
    if (!cipher.finish(sealed.data(), &produced)) return false;
    out_.write(std::string_view(reinterpret_cast<const char*>(sealed.data()), produced));
    return !out_.failed();
}

}  // namespace

// Opens and checks the input before anything goes to output. After a result other than Written,
// output may hold part of a copy and the caller has to discard it; output is not flushed or closed
// here.
StreamOutcome PDFStreamingEncryptor::encrypt(const std::filesystem::path& input, std::FILE* output,
                                       const std::string& userPassword, const std::string& ownerPassword,
                                       std::string* reason) {
    // A symbolic link as the last path component is refused, and fstat looks at the opened
    // descriptor, so the type and size belong to the file that is read.
    PosixFile fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        if (reason) *reason = "cannot open the document";
        return StreamOutcome::Failed;
    }
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    std::string header;
    if (fileSize < 8 || !readAt(fd.get(), 0, 5, header) || header != "%PDF-") {
        if (reason) *reason = "not a PDF";
        return StreamOutcome::Unsupported;
    }
    PDFCrossReference table;
    switch (table.read(fd.get(), fileSize)) {
        case PDFCrossReference::Outcome::Read:
            break;
        case PDFCrossReference::Outcome::ReadFailed:
            if (reason) *reason = table.reason();
            return StreamOutcome::Failed;
        default:
            if (reason) *reason = table.reason();
            return StreamOutcome::Unsupported;
    }
    auto security = PDFSecurityHandler::make(userPassword, ownerPassword);
    if (!security) {
        if (reason) *reason = "no key material";
        return StreamOutcome::Failed;
    }
    Output out(output);
    Encryptor encryptor(fd.get(), fileSize, table, *security, out);
    return encryptor.run(reason);
}

}  // namespace kestrin
