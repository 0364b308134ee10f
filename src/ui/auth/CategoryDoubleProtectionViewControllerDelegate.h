#pragma once

namespace kestrin {

// What the panel of a closed protected category asks its host to open.
class CategoryDoubleProtectionViewControllerDelegate {
public:
    virtual ~CategoryDoubleProtectionViewControllerDelegate() = default;
    virtual void enterCategoryPasscode() = 0;
    virtual void setupCategoryPasscode() = 0;
    virtual void changeCategoryPasscode() = 0;
};

}  // namespace kestrin
