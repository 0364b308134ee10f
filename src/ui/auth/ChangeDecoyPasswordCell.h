#pragma once

#include <memory>

#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

// The row that opens the change of the decoy code.
class ChangeDecoyPasswordCell : public platform::UITableViewCell {
public:
    static constexpr const char* kTitle = "Change Decoy Password";
    // A new row with its localised title and a disclosure indicator.
    static std::shared_ptr<ChangeDecoyPasswordCell> cell();
};

}  // namespace kestrin
