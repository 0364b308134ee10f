/*
 * Reads the bundled list of card backgrounds and turns background names into pictures. The list
 * goes from file to root array in backgroundBySection, which the flattening method calls afresh;
 * the remaining methods work on what the caller passes in. A name is checked before a picture is
 * looked up for it, so a refused one ends in null or in the default picture.
 */
#include "ui/edit/BackgroundCardManager.h"

#include <filesystem>
#include <system_error>

#include "items/AppImageResources.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

constexpr const char* kXib = "_Xib";
constexpr const char* kXibSmall = "_XibSM";

// Null when the id is absent or not text. The pointer reaches into the section, which must outlive
// it.
const std::string* sectionId(const platform::Value& section) { return section[BackgroundCardManager::kIdKey].string(); }

}  // namespace

std::optional<platform::Value::Array> BackgroundCardManager::backgroundBySection() {
    const auto path = platform::NSBundle::mainBundle().pathForResource(kResourceName, "plist");
    if (!path) {
        DDLogWarn("The card background list is missing");
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    // The error is tested first, because after a failure the size means nothing. A file of exactly
    // 1048576 bytes still passes.
    if (ec || size > kMaxListBytes) {
        DDLogWarn("The card background list is not read: {}", ec ? ec.message() : "too large");
        return std::nullopt;
    }
    platform::Error error;
    auto root = platform::PropertyList::readFile(*path, &error);
    if (!root) {
        DDLogWarn("The card background list cannot be read: {}", error.localizedDescription());
        return std::nullopt;
    }
    const auto* sections = root->array();
    if (!sections) {
        DDLogWarn("The card background list is not an array");
        return std::nullopt;
    }
    // Returned as a copy, since `sections` points into `root`, which ends with this call.
    return *sections;
}

platform::Value::Array BackgroundCardManager::backgroundOrderBySection() {
    platform::Value::Array entries;
    const auto sections = backgroundBySection();
    if (!sections) return entries;
    for (const auto& section : *sections) {
        const auto* items = section[kCatItemsKey].array();
        if (!items) continue;
        for (const auto& entry : *items) {
            if (entry.dictionary()) entries.push_back(entry);
        }
    }
    return entries;
}

std::optional<platform::Value> BackgroundCardManager::getCategoryForFileNameInSection(
    const std::string& fileName, const platform::Value::Array& sections) {
    for (const auto& section : sections) {
        const auto* id = sectionId(section);
        if (!id) continue;
        // This matches at once, so sections after it are never reached: with the ids "Bank",
        // "Other", "Shop", a file "Shop1" gets "Other".
        if (*id == kOtherSectionId) return section;
        // An empty id would be found at position 0 of every name and claim all files, hence the
        // first test.
        if (!id->empty() && fileName.find(*id) != std::string::npos) return section;
    }
    return std::nullopt;
}

std::optional<std::string> BackgroundCardManager::fileNameOfEntry(const platform::Value& entry) {
    const auto* name = entry[kFileNameKey].string();
    if (!name || !isSafeBackgroundName(*name)) return std::nullopt;
    return *name;
}

bool BackgroundCardManager::isSafeBackgroundName(const std::string& name) {
    return AppImageResources::isResourceName(name);
}

std::shared_ptr<platform::UIImage> BackgroundCardManager::generateThumbnailForFile(const std::string& fileName) {
    if (!isSafeBackgroundName(fileName)) return nullptr;
    // Only the first occurrence is replaced: "Blue_Xib_2" becomes "Blue_XibSM_2". A name already
    // holding "_XibSM" becomes "_XibSMSM" and, when there is no such picture, falls through to its
    // own.
    if (const auto at = fileName.find(kXib); at != std::string::npos) {
        std::string small = fileName;
        small.replace(at, std::char_traits<char>::length(kXib), kXibSmall);
        if (auto image = AppImageResources::imageNamed(small)) return image;
    }
    return AppImageResources::imageNamed(fileName);
}

std::shared_ptr<platform::UIImage> BackgroundCardManager::backgroundImageForName(
    const std::optional<std::string>& name, const std::optional<std::string>& defaultName) {
    // Both names go through the same check and lookup, in order of preference; the first picture
    // found ends the loop.
    for (const auto* candidate : {&name, &defaultName}) {
        if (!*candidate || !isSafeBackgroundName(**candidate)) continue;
        if (auto image = AppImageResources::imageNamed(**candidate)) return image;
    }
    return nullptr;
}

}  // namespace kestrin
