#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Vault.h"

namespace kestrin {

class ITEM;
class ItemInterationController;
class PREVIEW_SET;
class PreviewFactory;

// A group of template sets offered when the user creates an item: the sets
// of one section of types ("Wallet", "Computer", "Others"), or every set
// ("All"), read from the configuration store of the vault of the template
// factory it is made with, whose templates it offers. Main thread, like the
// configuration store.
class PreviewSetContext {
public:
    enum Kind : int32_t { Wallet = 0, Computer = 1, Others = 2, All = 3, MostUsed = 4 };

    static std::shared_ptr<PreviewSetContext> previewSetContext(int32_t kind,
                                                                std::shared_ptr<PreviewFactory> templates);
    // `templates` is never null.
    PreviewSetContext(int32_t kind, std::shared_ptr<PreviewFactory> templates);

    int32_t previewSetContext() const { return previewSetContext_; }
    // The code name matched by the sets' SECTION.NAME; the localised "All" for kind 3.
    std::string title() const;
    std::string localizedTitle() const;
    std::string localizedDescription() const;
    // The name of the group's picture, or none.
    std::optional<std::string> icon() const;

    // The group's sets by ORDER, retired ones left out; cached once fetched
    // (a failed fetch, reported, gives none and is tried again next time).
    const std::optional<std::vector<std::shared_ptr<PREVIEW_SET>>>& previewSets();
    // The group's templates: the whole user's list for kind 3, else set by set.
    std::vector<std::shared_ptr<ITEM>> previews();
    std::vector<std::shared_ptr<ItemInterationController>> previewItemICs();
    static const std::vector<std::string>& deprecatedPreviewSets();
    std::optional<std::vector<std::shared_ptr<PREVIEW_SET>>> queryDBForPreviewSet() const;

private:
    std::shared_ptr<PreviewFactory> templates_;
    std::shared_ptr<Vault> vault_;
    int32_t previewSetContext_;
    std::optional<std::vector<std::shared_ptr<PREVIEW_SET>>> internalPreviewSets_;
};

}  // namespace kestrin
