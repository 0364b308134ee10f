#pragma once

#include <cstddef>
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
//
// Given a file, the text goes to it as it grows: while the records come in
// order, each kFlushBytes of whole records are written, started on their way
// to the disk, and let go, so that the whole text is never held at once. A record that breaks the order after
// a write takes the written part back into memory and the text is finished
// there, then written over the file's start.
class ExtensionSharedFileText {
public:
    static constexpr size_t kFlushBytes = size_t{1} << 20;

    // `expected`: about the size of the whole file (the last one's size).
    ExtensionSharedFileText(const platform::Value::Dictionary& keys, size_t expected);
    // The text goes to `file`, an empty file open for reading and writing
    // (the caller keeps and closes it), every `flushBytes` of records.
    ExtensionSharedFileText(const platform::Value::Dictionary& keys, size_t expected, int file,
                            size_t flushBytes = kFlushBytes);
    ~ExtensionSharedFileText();
    ExtensionSharedFileText(const ExtensionSharedFileText&) = delete;
    ExtensionSharedFileText& operator=(const ExtensionSharedFileText&) = delete;

    void add(const ExtensionItems::Entry& entry);
    // The same for a record already laid out by layOut (on any thread).
    void addLaidOut(std::string_view itemID, std::string_view record);
    // Appends the record's text as the file holds it to `out`.
    static void layOut(std::string& out, const ExtensionItems::Entry& entry);
    // The number of records the file holds (those of distinct identifiers).
    size_t count();
    // The whole file; once, after count. Without a file only.
    const platform::Bytes& finish();
    // Writes the rest of the text to the file, which then holds the whole
    // file and nothing else; once, after count. False when a write or a read
    // back failed (the file is then to be discarded).
    bool finishToFile();

private:
    // A record's place in the text (from the text's start), and its
    // identifier's in `ids_`.
    struct Placed {
        size_t idFrom = 0;
        size_t idSize = 0;
        size_t from = 0;
        size_t size = 0;
    };

    std::string_view idOf(const Placed& placed) const;
    void order();
    void makeRoom(size_t more);
    void appendTail();
    // Writes the text held at its place in the file (from `written_`).
    bool writeHeld();
    // Writes the records held to the file and lets them go.
    void flush();
    // Takes the part already written back in front of the records held.
    void takeBack();

    platform::Bytes keysDocument_;
    size_t tail_ = 0;
    // The text from `written_` on; the part before it is in the file.
    platform::Bytes bytes_;
    size_t written_ = 0;
    size_t recordsStart_ = 0;
    std::string record_;
    // The records' identifiers one after another, kept once for all.
    std::string ids_;
    std::vector<Placed> placed_;
    bool inOrder_ = true;
    int file_ = -1;
    size_t flushBytes_ = kFlushBytes;
    bool failed_ = false;
};

}  // namespace kestrin
