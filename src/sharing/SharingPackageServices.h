#pragma once

#include "sharing/ImportExportUtil+VQIS.h"

namespace kestrin {

// The package operations' view of the running app: the unlocked data keys,
// the stores, the critical error alert, the archive folder lock and the
// folders under the app's temporary folder ("SHARING" for the writer,
// "RESTORE/SharingPackage" for the reader, beside the import store's own
// folder).
class SharingPackageServices {
public:
    static constexpr const char* kStagingFolderName = "SHARING";
    static constexpr const char* kRestorePartName = "SharingPackage";
    static constexpr const char* kScratchFileName = "received-items.vqis";

    static VQIS::ImportExportUtil::Services live();
};

}  // namespace kestrin
