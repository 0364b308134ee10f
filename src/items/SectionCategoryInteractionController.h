#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class CategoryInteractionController;

// One section of the category list, known only by its key: "CatSectionLocalName"
// (the categories of every user store) and "CatSectionFakeName" (those of the
// decoy store) list categories; other keys list none. Every answer is
// computed from the stores at the time of the call. Main thread.
class SectionCategoryInteractionController {
public:
    static constexpr const char* kLocalSectionKey = "CatSectionLocalName";
    static constexpr const char* kFakeSectionKey = "CatSectionFakeName";

    // A section of the key; null for an empty key.
    static std::shared_ptr<SectionCategoryInteractionController> SectionCategoryInteractionControllerWithSectionKey(
        const std::string& sectionKey);

    explicit SectionCategoryInteractionController(std::string sectionKey) : sectionKey_(std::move(sectionKey)) {}

    const std::string& sectionKey() const { return sectionKey_; }
    bool isEqual(const SectionCategoryInteractionController& other) const { return sectionKey_ == other.sectionKey_; }

    // The section's categories (smart-view records left out) by ascending
    // order; nothing for a key that lists none.
    std::optional<std::vector<std::shared_ptr<CategoryInteractionController>>> categorieICs() const;

private:
    std::string sectionKey_;
};

}  // namespace kestrin
