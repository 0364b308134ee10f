/*
 * Recognises paths of the older container by a plain substring search for its folder name, after
 * folding both texts.
 */
#include "sync/icloud-dropbox/OldUbiquityContainerMarker.h"

#include "platform/foundation/TextFolding.h"

namespace kestrin {

std::string OldUbiquityContainerMarker::marker() { return folderNameForIdentifier(kOldContainerIdentifier); }

std::string OldUbiquityContainerMarker::folderNameForIdentifier(std::string_view identifier) {
    std::string name(identifier);
    for (auto& character : name)
        if (character == '.') character = '~';
    return name;
}

bool OldUbiquityContainerMarker::pathComesFromOldContainer(std::string_view path) {
    constexpr unsigned folds = platform::TextFolding::Case | platform::TextFolding::Diacritics;
    // Folded once, on first use, and kept. It must be folded with the same flags as the path, or
    // letters differing in case or accent would not match.
    static const std::string foldedMarker = platform::TextFolding::fold(marker(), folds);
    return platform::TextFolding::fold(path, folds).find(foldedMarker) != std::string::npos;
}

}  // namespace kestrin
