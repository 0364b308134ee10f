#pragma once

#include <memory>
#include <string>

namespace platform {
class UIImage;
class UILabel;
class UIView;
}  // namespace platform

// What the large-type text screen (the initial screen of the storyboard
// "DisplayText") takes before it is presented. The screen implements it;
// the presenting helper fills it.
class LargeTypeTextDisplay {
public:
    virtual ~LargeTypeTextDisplay() = default;

    virtual void setTextToDisplay(const std::string& text) = 0;
    // The picture laid behind the text.
    virtual void setBackgroundImage(std::shared_ptr<platform::UIImage> image) = 0;
    // The view the enlargement starts from, the view it is presented from and
    // the label whose text is enlarged; each may be null.
    virtual void setFromView(std::shared_ptr<platform::UIView> view) = 0;
    virtual void setSourceView(std::shared_ptr<platform::UIView> view) = 0;
    virtual void setOriginalLabel(std::shared_ptr<platform::UILabel> label) = 0;
};
