#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/CGGeometry.h"
#include "platform/webkit/HTMLDocument.h"

namespace platform {

class UIView;
class UITextField;

// A page of the web engine drawn as views, one row each, top to bottom: its
// text as labels, its links and submit buttons as buttons, its text fields
// as text fields (password fields masked). At most kMaxRows rows. The fields
// keep the page's values and focus: typing sets the element's value, the
// field that gets the keyboard focuses its element; the return key submits
// its form. Main thread.
class WebPageLayout {
public:
    static constexpr std::size_t kMaxRows = 300;
    struct Actions {
        std::function<void(const std::string& href)> followLink;
        std::function<void(HTMLDocument::Node* form, HTMLDocument::Node* submitter)> submit;
    };

    // Lays the page's rows into `container` (emptied first), `width` points wide.
    void layout(HTMLDocument& document, UIView& container, double width, Actions actions);
    // Puts the page's values into the fields, and takes the keyboard from a
    // field whose element is no longer focused (after a script ran).
    void refreshFromDocument(HTMLDocument& document);
    // The rows' total height.
    double height() const { return height_; }

private:
    struct Field {
        std::weak_ptr<UITextField> view;
        HTMLDocument::Node* node;
    };
    std::vector<Field> fields_;
    double height_ = 0;
};

}  // namespace platform
