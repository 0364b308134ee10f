#pragma once

#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace kestrin {

// The page of a picture: the stored thumbnail first, the screen-size picture
// once the viewer says so, both fitted and zoomable; loaded once per page.
// A screen-size picture that is missing or has no width or height leaves the
// light representation in place.
class ImageFileDetailViewController : public CustomQuickLookDetailViewController {
public:
    void loadVeryLightRepresentationOfFile() override;
    void loadFileScreenSize() override;
    bool loadDileAlreadyDone() const { return loadDileAlreadyDone_; }
    // A peek fills the page with the picture.
    void fillPage();

private:
    bool loadDileAlreadyDone_ = false;
};

}  // namespace kestrin
