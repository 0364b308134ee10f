#include "platform/foundation/BinaryPropertyListStrings.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/BinaryPropertyListTable.h"

namespace platform {
namespace {

// Object markers of texts: the high half of the marker byte.
constexpr uint8_t kASCIIString = 0x5;
constexpr uint8_t kUTF16String = 0x6;
constexpr uint8_t kUTF8String = 0x7;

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
    const auto table = BinaryPropertyListTable::read(bytes);
    if (!table) return Verdict::Malformed;
    const std::size_t size = bytes.size();
    std::vector<Run> oneByteTexts;
    std::vector<Run> twoByteTexts[2];  // by the parity of their start
    for (uint64_t i = 0; i < table->objectCount(); ++i) {
        const auto at = table->offsetOf(i);
        if (!at) return Verdict::Malformed;
        const uint8_t kind = bytes[*at] >> 4;
        if (kind != kASCIIString && kind != kUTF16String && kind != kUTF8String) continue;
        const auto text = table->countAt(*at);
        const uint64_t unit = kind == kUTF16String ? 2 : 1;
        if (!text || text->count > (size - text->start) / unit) return Verdict::Malformed;
        const Run run{text->start, text->start + text->count * unit};
        if (unit == 1) oneByteTexts.push_back(run);
        else twoByteTexts[text->start % 2].push_back(run);
    }
    if (anyZeroUnit(bytes, oneByteTexts, 1) || anyZeroUnit(bytes, twoByteTexts[0], 2) ||
        anyZeroUnit(bytes, twoByteTexts[1], 2))
        return Verdict::HoldsNul;
    return Verdict::Clean;
}

}  // namespace platform
