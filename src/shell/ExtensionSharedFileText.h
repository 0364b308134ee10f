#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "items/ExtensionItems.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The text of the extension's shared file, {"keys": key file, "items":
// records} as an XML property list, byte for byte what the property-list
// library writes for that dictionary, the records added one at a time as
// they are gathered rather than kept as values. "items" sorts before "keys",
// so the records go right after the root dictionary opens and the rest of the
// document of the keys alone after them. The dictionary keeps its records by
// item identifier, the last one added of an identifier kept (a later store's
// item replaces an earlier one's, as setting it would). Records added in that
// order already (one store's, gathered by identifier) are the file as
// written; others are put in order once, when counted. The text holds sealed
// values: every copy of it is wiped before it is let go.
class ExtensionSharedFileText {
public:
    // `expected`: about the size of the whole file (the last one's size).
    ExtensionSharedFileText(const platform::Value::Dictionary& keys, size_t expected);
    ~ExtensionSharedFileText();
    ExtensionSharedFileText(const ExtensionSharedFileText&) = delete;
    ExtensionSharedFileText& operator=(const ExtensionSharedFileText&) = delete;

    void add(const ExtensionItems::Entry& entry);
    // The number of records the file holds (those of distinct identifiers).
    size_t count();
    // The whole file; once, after count.
    const platform::Bytes& finish();

private:
    // A record's place in the text, and its identifier's in `ids_`.
    struct Placed {
        size_t idFrom = 0;
        size_t idSize = 0;
        size_t from = 0;
        size_t size = 0;
    };

    std::string_view idOf(const Placed& placed) const;
    void order();
    void makeRoom(size_t more);

    platform::Bytes keysDocument_;
    size_t tail_ = 0;
    platform::Bytes bytes_;
    size_t recordsStart_ = 0;
    std::string record_;
    // The records' identifiers one after another, kept once for all.
    std::string ids_;
    std::vector<Placed> placed_;
    bool inOrder_ = true;
};

}  // namespace kestrin
