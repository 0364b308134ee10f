#pragma once

#include <memory>

namespace kestrin {

class CategoryInteractionController;

// What the category list asks of the category editor scene it instantiates
// from the main storyboard: be set up for a new category (none given) or for
// the given one, and be closed by whoever opened it when done.
class CategoryEditorScene {
public:
    // The editor's scene in the main storyboard.
    static constexpr const char* kStoryboardIdentifier = "CreateCategoryViewController";

    virtual ~CategoryEditorScene() = default;
    virtual void prepareForCategory(const std::shared_ptr<CategoryInteractionController>& category) = 0;
};

}  // namespace kestrin
