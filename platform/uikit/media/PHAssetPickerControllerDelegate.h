/*
 * Callback interface for the outcome of a photo picker: the picked assets or a cancel.
 * PHAssetPickerController keeps only a weak_ptr to it, so its owner must keep it alive.
 */
#pragma once

#include <memory>
#include <vector>

namespace platform {

class PHAsset;
class PHAssetPickerController;

// What the photo-library picker reports.
class PHAssetPickerControllerDelegate {
public:
    virtual ~PHAssetPickerControllerDelegate() = default;
    virtual void assetPickerControllerDidFinishPickingAssets(PHAssetPickerController& picker,
                                                             const std::vector<std::shared_ptr<PHAsset>>& assets) = 0;
    virtual void assetPickerControllerDidCancel(PHAssetPickerController& picker) = 0;
};

}  // namespace platform
