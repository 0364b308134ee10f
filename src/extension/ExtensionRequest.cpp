/*
 * Digs the page's address out of a request by walking a parsed property list one level at a time,
 * where a missing or wrongly typed level ends in no address rather than an error. The file variant
 * adds a size check and the loading, then hands the bytes to the same walk. The helpers return
 * pointers into the parsed tree, so the tree has to outlive them.
 */
#include "extension/ExtensionRequest.h"

#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"

namespace kestrin::extension {

namespace {

// Answers null both for a value that is not a dictionary and for a missing key, so callers need a
// single test for each level.
const platform::Value* entry(const platform::Value& value, const char* key) {
    const platform::Value::Dictionary* dictionary = value.dictionary();
    if (!dictionary) return nullptr;
    auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

// The first property-list attachment of the items, or null.
const platform::Value* firstPropertyListItem(const platform::Value& root) {
    const platform::Value* items = entry(root, ExtensionRequest::kInputItemsKey);
    if (!items || !items->array()) return nullptr;
    for (const platform::Value& item : *items->array()) {
        const platform::Value* attachments = entry(item, ExtensionRequest::kAttachmentsKey);
        // An item without an attachment array is passed over, and the search goes on with the next
        // one.
        if (!attachments || !attachments->array()) continue;
        for (const platform::Value& attachment : *attachments->array()) {
            const platform::Value* type = entry(attachment, ExtensionRequest::kTypeIdentifierKey);
            // The first match ends the search even when it has no item: the answer is then null,
            // and later attachments are not tried.
            if (type && type->string() && *type->string() == ExtensionRequest::kPropertyListType)
                return entry(attachment, ExtensionRequest::kItemKey);
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> ExtensionRequest::baseURIFromBytes(const platform::Bytes& bytes) {
    std::optional<platform::Value> root = platform::PropertyList::read(bytes);
    if (!root) return std::nullopt;
    const platform::Value* item = firstPropertyListItem(*root);
    if (!item) return std::nullopt;
    const platform::Value* results = entry(*item, kPreprocessingResultsKey);
    if (!results) return std::nullopt;
    const platform::Value* address = entry(*results, kBaseURIKey);
    if (!address || !address->string()) return std::nullopt;
    // Copied out, because the tree that holds the text ends with this function.
    return *address->string();
}

std::optional<std::string> ExtensionRequest::baseURIFromFile(const std::filesystem::path& path) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    // Checked before loading, so a larger file is not read into memory; one of exactly 1,048,576
    // bytes still passes.
    if (code || size > kMaximumFileSize) {
        DDLogError("The request file cannot be read");
        return std::nullopt;
    }
    std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(path);
    if (!bytes) return std::nullopt;
    return baseURIFromBytes(*bytes);
}

}  // namespace kestrin::extension
