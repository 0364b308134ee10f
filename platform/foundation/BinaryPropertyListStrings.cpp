#include "platform/foundation/BinaryPropertyListStrings.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kHeaderSize = 8;    // "bplist00"
constexpr std::size_t kTrailerSize = 32;  // 6 unused, 2 sizes, 3 eight-byte numbers

// Object markers of texts: the high half of the marker byte.
constexpr uint8_t kASCIIString = 0x5;
constexpr uint8_t kUTF16String = 0x6;
constexpr uint8_t kUTF8String = 0x7;

uint64_t bigEndian(std::span<const uint8_t> bytes, std::size_t at, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// A run of bytes [begin, end) that one text object occupies.
struct Run {
    uint64_t begin;
    uint64_t end;
};

// Whether a byte (unit 1) or a two-byte unit (unit 2, aligned on the start of
// its run) of zero lies in any of the runs. Overlapping runs are merged first
// so that every byte is looked at once, whatever the offset table says; runs
// of two-byte units are merged only with runs of the same alignment.
bool anyZeroUnit(std::span<const uint8_t> bytes, std::vector<Run>& runs, uint64_t unit) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.begin < b.begin; });
    uint64_t scannedTo = 0;
    for (const Run& run : runs) {
        uint64_t from = std::max(run.begin, scannedTo);
        if (unit == 2 && (from - run.begin) % 2 != 0) ++from;
        for (uint64_t at = from; at + unit <= run.end; at += unit) {
            if (bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0)) return true;
        }
        scannedTo = std::max(scannedTo, run.end);
    }
    return false;
}

}  // namespace

BinaryPropertyListStrings::Verdict BinaryPropertyListStrings::scan(std::span<const uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < kHeaderSize + kTrailerSize) return Verdict::Malformed;
    const std::size_t trailer = size - kTrailerSize;
    const uint64_t offsetSize = bytes[trailer + 6];
    const uint64_t objectCount = bigEndian(bytes, trailer + 8, 8);
    const uint64_t tableOffset = bigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || tableOffset < kHeaderSize || tableOffset > trailer ||
        objectCount > (trailer - tableOffset) / offsetSize)
        return Verdict::Malformed;

    std::vector<Run> oneByteTexts;
    std::vector<Run> twoByteTexts[2];  // by the parity of their start
    for (uint64_t i = 0; i < objectCount; ++i) {
        const uint64_t at = bigEndian(bytes, tableOffset + i * offsetSize, offsetSize);
        if (at < kHeaderSize || at >= size) return Verdict::Malformed;
        const uint8_t marker = bytes[at];
        const uint8_t kind = marker >> 4;
        if (kind != kASCIIString && kind != kUTF16String && kind != kUTF8String) continue;
        uint64_t count = marker & 0x0F;
        uint64_t start = at + 1;
        if (count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (start >= size || (bytes[start] >> 4) != 0x1 || (bytes[start] & 0x0F) > 3) return Verdict::Malformed;
            const uint64_t width = uint64_t{1} << (bytes[start] & 0x0F);
            if (width > size - start - 1) return Verdict::Malformed;
            count = bigEndian(bytes, start + 1, width);
            start += 1 + width;
        }
        const uint64_t unit = kind == kUTF16String ? 2 : 1;
        if (start > size || count > (size - start) / unit) return Verdict::Malformed;
        const Run run{start, start + count * unit};
        if (unit == 1) oneByteTexts.push_back(run);
        else twoByteTexts[start % 2].push_back(run);
    }
    if (anyZeroUnit(bytes, oneByteTexts, 1) || anyZeroUnit(bytes, twoByteTexts[0], 2) ||
        anyZeroUnit(bytes, twoByteTexts[1], 2))
        return Verdict::HoldsNul;
    return Verdict::Clean;
}

}  // namespace platform
