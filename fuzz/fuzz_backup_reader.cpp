// The backup reader: an archive is unpacked with the archive password or
// refused, with nothing written outside the restore folder; then its
// "keys.plist" and "bs" are read as the restore reads them (keys tried with
// the backup key, the header's device key and the TriPin candidates), and a
// desktop tree is repaired. The first input byte chooses the form: an archive,
// or the bytes of "keys.plist" or of "bs" placed in an unpacked folder.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "backup/BackupRestoreEngine.h"
#include "backup/DesktopBackupRepair.h"
#include "backup/ImportExportUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    if (size == 0) return 0;
    const uint8_t form = data[0] % 3;
    ++data;
    --size;
    const auto folder = kestrin::fuzz::scratchFolder();
    const auto restore = folder / "RESTORE";
    fs::create_directories(restore);
    if (form == 0) {
        const auto archive = folder / "input.vqbx";
        if (!kestrin::fuzz::writeInput(archive, data, size)) return 0;
        // Entries encrypted under "fuzz" reach the decryption; plain ones are read as they are.
        (void)kestrin::ImportExportUtil::unzipBackupAtPathWithPasswordToPath(archive, "fuzz", restore);
        fs::remove(archive);
    } else {
        const char* entry = form == 1 ? kestrin::ImportExportUtil::kKeysEntry : kestrin::ImportExportUtil::kHeaderEntry;
        if (!kestrin::fuzz::writeInput(restore / entry, data, size)) return 0;
    }
    // Only the restore folder may have been written into.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "RESTORE") std::abort();
    // A list of 81 candidates, so that every key step runs.
    std::string candidates = "0";
    for (int i = 1; i < 81; ++i) candidates += "," + std::to_string(i);
    (void)kestrin::BackupRestoreEngine::openKeys(restore, candidates);
    kestrin::DesktopBackupRepair::repairTree(kestrin::ImportExportUtil::userDataURLWithRoot(restore));
    fs::remove_all(restore);
    return 0;
}
