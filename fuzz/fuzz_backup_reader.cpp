// The backup reader: an archive is unpacked with the archive password or
// refused, with nothing written outside the restore folder; then its
// "keys.plist" and "bs" are read as the restore reads them (keys tried with
// the backup key, the header's device key and the TriPin candidates), and a
// desktop tree is repaired. The first input byte chooses the form: an archive,
// the bytes of "keys.plist" or of "bs" placed in an unpacked folder, the
// entry names of a database backup ("F~N", one a line) put back into a store
// folder, or the bytes of a legacy database checked before any store opens it.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "backup/BackupRestoreEngine.h"
#include "backup/DesktopBackupRepair.h"
#include "backup/ImportExportUtil.h"
#include "backup/BackupTaskRunner.h"
#include "backup/LegacyDatabaseCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    if (size == 0) return 0;
    const uint8_t form = data[0] % 5;
    ++data;
    --size;
    const auto folder = kestrin::fuzz::scratchFolder();
    const auto restore = folder / "RESTORE";
    fs::create_directories(restore);
    if (form == 3) {
        // Names of a database backup: each becomes a file of the unpacked
        // folder (names the file system refuses are skipped), then the files
        // go back into the store folder. Only the restore folder is written.
        const auto unzipped = restore / "store" / "UNZIPPED_FILE";
        fs::create_directories(unzipped);
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t start = 0;
        for (size_t line = 0; start <= text.size() && line < 64; ++line) {
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string name = text.substr(start, end - start);
            start = end + 1;
            if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
                name == "." || name == "..")
                continue;
            (void)kestrin::fuzz::writeInput(unzipped / name, data, std::min<size_t>(size, 16));
        }
        kestrin::BackupTaskRunner::Arguments arguments;
        arguments.fromDir = unzipped;
        arguments.toDir = restore / "store";
        (void)kestrin::BackupTaskRunner::restoreFiles(arguments);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "RESTORE") std::abort();
        // Inside the store folder: no first part "..", whatever the names
        // ("..eys" is a name like any other).
        for (const auto& entry : fs::recursive_directory_iterator(restore)) {
            const auto relative = entry.path().lexically_relative(restore / "store");
            if (relative.empty() || *relative.begin() == "..") std::abort();
        }
        fs::remove_all(restore);
        return 0;
    }
    if (form == 4) {
        const auto database = restore / "UserKestrin.sqlite";
        if (kestrin::fuzz::writeInput(database, data, size))
            (void)kestrin::LegacyDatabaseCheck::problemWithDatabaseAtPath(database);
        fs::remove_all(restore);
        return 0;
    }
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
