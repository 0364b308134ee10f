#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

namespace platform {

class UIButton;

// The view of the system's choice sheets (activity sheet, document menu,
// document picker): an optional title and one button per choice, top down.
class ChoiceSheetView : public UIView {
public:
    explicit ChoiceSheetView(const CGRect& frame);

    // Replaces the title and the choices; each button runs its action.
    void setChoices(std::optional<std::string> title,
                    const std::vector<std::pair<std::string, std::function<void()>>>& choices);
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }

private:
    std::vector<std::shared_ptr<UIButton>> buttons_;
};

}  // namespace platform
