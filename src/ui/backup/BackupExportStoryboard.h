#pragma once

namespace kestrin {

// The export scenes of the storyboard "BackupStoryBoard": the first screen
// ("BackupExportInitialTableViewController"), the section chooser, the key
// screen ("PDFEnterPassword"), the delivery screen ("BackupExport") and its
// Documents-folder copy, with the segues "exportBackup", "createZip" and
// "exportToItunes". Main thread.
class BackupExportStoryboard {
public:
    static constexpr const char* kSectionChooserScene = "BackupSectionChooser";
    static constexpr const char* kKeyScene = "PDFEnterPassword";
    static constexpr const char* kToiTunesScene = "BackupExportToiTunes";

    static void registerStoryboard();
};

}  // namespace kestrin
