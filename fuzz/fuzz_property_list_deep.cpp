// Deeply nested property lists, past any depth bound: a small input names a
// form (XML or binary), a container (array or dictionary) and a nesting
// count, and the rest of it is put innermost (an XML fragment, or the bytes
// of a data value). The document, up to a few megabytes, is read by the
// property-list readers: never a crash, however deep it nests.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListTree.h"
#include "sync/icloud-dropbox/PropertyListRows.h"

namespace {

using platform::Bytes;

// Levels a document may nest: well past the 200,000 of a damaged file seen
// from another device, within the fuzzer's memory bound.
constexpr uint32_t kMaxLevels = 400'000;

void appendBigEndian(Bytes& out, uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

Bytes xmlDocument(bool dictionaries, uint32_t levels, const std::string& fragment) {
    const std::string open = dictionaries ? "<dict><key>k</key>" : "<array>";
    const std::string close = dictionaries ? "</dict>" : "</array>";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    text.reserve(text.size() + levels * (open.size() + close.size()) + fragment.size() + 16);
    for (uint32_t i = 0; i < levels; ++i) text += open;
    text += fragment;
    for (uint32_t i = 0; i < levels; ++i) text += close;
    text += "</plist>";
    return Bytes(text.begin(), text.end());
}

// Objects 0..levels-1 are the containers, each holding the next; object
// `levels` is the innermost data value, and the dictionaries share one key
// after it. References and offsets are four bytes wide.
Bytes binaryDocument(bool dictionaries, uint32_t levels, const Bytes& inner) {
    Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    const uint64_t keyIndex = levels + 1;
    for (uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(out.size());
        out.push_back(dictionaries ? 0xD1 : 0xA1);
        if (dictionaries) appendBigEndian(out, keyIndex, 4);
        appendBigEndian(out, i + 1, 4);
    }
    offsets.push_back(out.size());
    out.push_back(0x4F);
    out.push_back(0x12);
    appendBigEndian(out, inner.size(), 4);
    out.insert(out.end(), inner.begin(), inner.end());
    offsets.push_back(out.size());
    out.insert(out.end(), {0x51, 'k'});
    const uint64_t tableOffset = out.size();
    for (const uint64_t offset : offsets) appendBigEndian(out, offset, 4);
    out.insert(out.end(), 6, 0);
    out.push_back(4);  // offset width
    out.push_back(4);  // reference width
    appendBigEndian(out, offsets.size(), 8);
    appendBigEndian(out, 0, 8);  // the root
    appendBigEndian(out, tableOffset, 8);
    return out;
}

}  // namespace

// Input: a byte of form (bit 0: binary) and container (bit 1: dictionary),
// three bytes of nesting count (little-endian, taken modulo kMaxLevels + 1),
// then the innermost content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const bool binary = data[0] & 1;
    const bool dictionaries = data[0] & 2;
    const uint32_t levels = (uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16) % (kMaxLevels + 1);
    const Bytes inner = kestrin::fuzz::bytesOf(data + 4, size - 4);
    const Bytes document = binary ? binaryDocument(dictionaries, levels, inner)
                                  : xmlDocument(dictionaries, levels, std::string(inner.begin(), inner.end()));

    platform::Error error;
    (void)platform::PropertyList::read(document, &error);
    platform::PropertyList::ReadLimits plain;
    plain.plainTypesOnly = true;
    (void)platform::PropertyList::read(document, plain, &error);
    (void)platform::PropertyListTree::parse(document, &error);
    (void)kestrin::PropertyListRows::rowsOfBytes(document);
    return 0;
}
