/*
 * Finds where a PDF's objects start by working backwards from its end: read() takes the last
 * "startxref" in the tail, goes to the offset it names, walks the subsections there into offsets_
 * and hands the position after "trailer" to readTrailer(). That step settles the final length of
 * offsets_ and checks the root and info numbers against it, so the accessors hold a full result
 * after Outcome::Read and may hold a partial one otherwise. Counts and offsets are bounded by the
 * file's size before they are used to allocate or subtract.
 */
#include "ui/cards/PDFCrossReference.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "ui/cards/PDFObjectRewriter.h"
#include "ui/cards/PDFTokenizer.h"

namespace kestrin {

namespace {

// Also the limit for a single token and for the trailer, as readTrailer() reads one window and
// does not refill it.
constexpr uint64_t kWindow = 64 * 1024;
// The end of the file searched for "startxref".
constexpr uint64_t kTailSize = 1024;

std::optional<uint64_t> unsignedOf(const std::optional<PDFToken>& token) {
    return PDFTokenizer::unsignedValue(token);
}

// Skips one value (nested up to the rewriter's depth); false when malformed or cut.
bool skipValue(PDFTokenizer& tokens) {
    // Counts open brackets, so a value ends when the count is back at zero: in "[1 [2 3]]" it goes
    // 1, 2, 1, 0, while a lone name or number ends after one pass.
    size_t depth = 0;
    do {
        auto token = tokens.next();
        if (!token) return false;
        switch (token->kind) {
            case PDFToken::Kind::DictOpen:
            case PDFToken::Kind::ArrayOpen:
                if (++depth > PDFObjectRewriter::kMaxDepth) return false;
                break;
            case PDFToken::Kind::DictClose:
            case PDFToken::Kind::ArrayClose:
                // A closing bracket before anything was opened means the key had no value, as in
                // "/Key >>".
                if (depth == 0) return false;
                --depth;
                break;
            case PDFToken::Kind::Word:
                if (unsignedOf(token)) {
                    // A number may begin "12 0 R", which is one value. Looking ahead keeps a plain
                    // 12 from swallowing what follows, and taking the other two tokens keeps the 0
                    // from being read as the next key by readTrailer().
                    const auto generation = tokens.peek(0);
                    const auto keyword = tokens.peek(1);
                    if (unsignedOf(generation) && keyword && keyword->text == "R") {
                        tokens.next();
                        tokens.next();
                    }
                }
                break;
            default:
                break;
        }
    } while (depth > 0);
    return true;
}

// Reads "N G R" with G = 0.
std::optional<uint64_t> reference(PDFTokenizer& tokens) {
    const auto number = unsignedOf(tokens.next());
    const auto generation = unsignedOf(tokens.next());
    const auto keyword = tokens.next();
    if (!number || !generation || *generation != 0 || !keyword || keyword->text != "R") return std::nullopt;
    return number;
}

}  // namespace

bool PDFCrossReference::readAt(int fd, uint64_t offset, uint64_t size, std::string& into) {
    into.resize(size);
    uint64_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so the loop goes on from what it has; 0 means
        // the file ended early. The descriptor's own position is not moved.
        const ssize_t got = ::pread(fd, into.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got <= 0) return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

PDFCrossReference::Outcome PDFCrossReference::fail(Outcome outcome, std::string reason) {
    reason_ = std::move(reason);
    return outcome;
}

PDFCrossReference::Outcome PDFCrossReference::read(int fd, uint64_t fileSize) {
    offsets_.clear();
    std::string window;
    // A file of 5000 bytes is searched from 3976; one no longer than kTailSize is searched whole,
    // as the subtraction would wrap below zero.
    const uint64_t tailStart = fileSize > kTailSize ? fileSize - kTailSize : 0;
    if (!readAt(fd, tailStart, fileSize - tailStart, window)) return fail(Outcome::ReadFailed, "cannot read the end");
    const size_t mark = window.rfind("startxref");
    if (mark == std::string::npos) return fail(Outcome::Malformed, "no startxref");
    {
        PDFTokenizer tokens(window, mark + 9);
        const auto offset = unsignedOf(tokens.next());
        // The offset has to lie inside the file, or fileSize - base below would wrap around.
        if (!offset || *offset >= fileSize) return fail(Outcome::Malformed, "bad startxref");
        tableOffset_ = *offset;
    }

    // The table, one window at a time.
    uint64_t base = tableOffset_;
    if (!readAt(fd, base, std::min(kWindow, fileSize - base), window)) return fail(Outcome::ReadFailed, "read");
    PDFTokenizer tokens(window);
    // A token cut by the end of the window is read again from its start in
    // the next one; cut by the end of the file (or longer than a window), it
    // never ends, and the table is cut there.
    auto next = [&]() -> std::optional<PDFToken> {
        for (;;) {
            auto token = tokens.next();
            if (token || tokens.failed()) return token;
            // position() counts within the window, so adding base makes it a file offset: with
            // base 1000 and a token cut at 65530, the next window starts at 66530.
            const uint64_t consumed = base + tokens.position();
            if (base + window.size() >= fileSize || consumed == base) return std::nullopt;
            base = consumed;
            if (!readAt(fd, base, std::min(kWindow, fileSize - base), window)) return std::nullopt;
            tokens = PDFTokenizer(window);
        }
    };
    auto first = next();
    if (!first || first->text != "xref") {
        // A cross-reference stream starts with "N G obj".
        return fail(first && unsignedOf(first) ? Outcome::Unsupported : Outcome::Malformed, "no xref table");
    }
    // Objects cannot outnumber the bytes their entries take.
    const uint64_t maxObjects = fileSize / 20 + 1;
    for (;;) {
        auto token = next();
        if (!token) return fail(Outcome::Malformed, "cut table");
        if (token->text == "trailer") break;
        const auto start = unsignedOf(token);
        const auto count = unsignedOf(next());
        // Each entry takes 20 bytes: no more of them than the bytes that remain.
        const uint64_t remaining = fileSize - std::min(fileSize, base + tokens.position());
        // The order matters: start is bounded first, so that maxObjects - start cannot wrap. For a
        // file of 100000 bytes maxObjects is 5001, so a subsection "5000 2" is refused (room for
        // 1) before offsets_ grows.
        if (!start || !count || *start > maxObjects || *count > maxObjects - *start || *count > remaining / 20 + 1)
            return fail(Outcome::Malformed, "bad subsection");
        // The vector does not shrink here, so subsections may come in any order; numbers between
        // them stay 0, like free entries.
        if (offsets_.size() < *start + *count) offsets_.resize(*start + *count, 0);
        for (uint64_t i = 0; i < *count; ++i) {
            // Numbers are taken from their tokens at once, as another next() may replace the
            // window's bytes.
            const auto offset = unsignedOf(next());
            const auto generation = unsignedOf(next());
            const auto kind = next();
            if (!offset || !generation || !kind || (kind->text != "n" && kind->text != "f"))
                return fail(Outcome::Malformed, "bad entry");
            // Skipped before the generation check, because free entries may carry another
            // generation: the head of the free list has 65535.
            if (kind->text == "f") continue;
            if (*generation != 0) return fail(Outcome::Unsupported, "object of a later generation");
            // 0 is kept for free entries, and objects have to start before the table, so an offset
            // at or past it is refused.
            if (*offset == 0 || *offset >= tableOffset_) return fail(Outcome::Malformed, "offset out of range");
            offsets_[*start + i] = *offset;
        }
    }
    return readTrailer(fd, base + tokens.position(), fileSize);
}

PDFCrossReference::Outcome PDFCrossReference::readTrailer(int fd, uint64_t at, uint64_t fileSize) {
    std::string window;
    if (!readAt(fd, at, std::min(kWindow, fileSize - at), window)) return fail(Outcome::ReadFailed, "read");
    PDFTokenizer tokens(window);
    auto open = tokens.next();
    if (!open || open->kind != PDFToken::Kind::DictOpen) return fail(Outcome::Malformed, "no trailer");
    std::optional<uint64_t> size;
    std::optional<uint64_t> root;
    for (;;) {
        // Keys are met at the top level only: skipValue() takes nested dictionaries whole, so a
        // /Size inside one is not mistaken for the trailer's.
        auto key = tokens.next();
        if (!key) return fail(Outcome::Malformed, "cut trailer");
        if (key->kind == PDFToken::Kind::DictClose) break;
        if (key->kind != PDFToken::Kind::Name) return fail(Outcome::Malformed, "bad trailer key");
        if (key->text == "/Prev" || key->text == "/Encrypt" || key->text == "/XRefStm")
            return fail(Outcome::Unsupported, "an updated or encrypted file");
        if (key->text == "/Size") {
            size = unsignedOf(tokens.next());
            if (!size) return fail(Outcome::Malformed, "bad size");
        } else if (key->text == "/Root") {
            root = reference(tokens);
            if (!root) return fail(Outcome::Malformed, "bad root");
        } else if (key->text == "/Info") {
            info_ = reference(tokens);
            if (!info_) return fail(Outcome::Malformed, "bad info");
        } else if (!skipValue(tokens)) {
            return fail(Outcome::Malformed, "bad trailer value");
        }
    }
    // /Size may exceed the table but not fall short of it. With 10 entries read and /Size 12,
    // numbers 10 and 11 are added as 0, and a /Root of 10 is then refused as free.
    if (!size || !root || *size < offsets_.size() || *size > fileSize / 20 + 1) return fail(Outcome::Malformed, "incomplete trailer");
    offsets_.resize(*size, 0);
    if (*root >= *size || offsets_[*root] == 0 || (info_ && (*info_ >= *size || offsets_[*info_] == 0)))
        return fail(Outcome::Malformed, "root or info missing");
    root_ = *root;
    return Outcome::Read;
}

}  // namespace kestrin
