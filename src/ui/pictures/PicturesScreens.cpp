/*
 * Registers the picker's scenes, then hands the new-item menu its photo-library opener.
 */
#include "ui/pictures/PicturesScreens.h"

#include "ui/pictures/NewItemPhotoLibraryImport.h"
#include "ui/pictures/UltimImagePicker.h"

namespace kestrin {

void PicturesScreens::registerScreens() {
    UltimImagePicker::registerStoryboard();
    NewItemPhotoLibraryImport::install();
}

}  // namespace kestrin
