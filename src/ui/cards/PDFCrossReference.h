#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The classic cross-reference table and trailer at the end of a PDF file:
// where each object starts and which objects are the catalog and the
// document information. Read through a bounded window, so a long table is
// never held as text. Files that continue an earlier revision (/Prev), are
// already encrypted, use cross-reference streams or objects of a generation
// other than 0 are unsupported.
class PDFCrossReference {
public:
    enum class Outcome { Read, Malformed, Unsupported, ReadFailed };

    // Reads the table of the file open at `fd` (`fileSize` bytes).
    Outcome read(int fd, uint64_t fileSize);

    // Start of each object by number; 0 for a free entry. Holds /Size entries.
    const std::vector<uint64_t>& offsets() const { return offsets_; }
    uint64_t tableOffset() const { return tableOffset_; }
    uint64_t root() const { return root_; }
    const std::optional<uint64_t>& info() const { return info_; }
    // Reads exactly `size` bytes at `offset` into `into`; false on a read error or a short file.
    static bool readAt(int fd, uint64_t offset, uint64_t size, std::string& into);

    // Why reading stopped, for logs (never quotes the document).
    const std::string& reason() const { return reason_; }

private:
    Outcome readTrailer(int fd, uint64_t at, uint64_t fileSize);
    Outcome fail(Outcome outcome, std::string reason);

    std::vector<uint64_t> offsets_;
    uint64_t tableOffset_ = 0;
    uint64_t root_ = 0;
    std::optional<uint64_t> info_;
    std::string reason_;
};

}  // namespace kestrin
