// The sharing package reader: an archive is unpacked with the archive
// password and its layout checked, with nothing written outside the restore
// folder; "key.plist" is opened with a share key; an item's information is
// type-checked. The first input byte chooses the form.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "backup/ImportExportUtil.h"
#include "crypto/CryptoSettings.h"
#include "platform/foundation/PropertyList.h"
#include "sharing/SharedItemInfoCheck.h"
#include "sharing/SharingPackageKey.h"
#include "sharing/SharingPackageLayout.h"
#include "store/StoreDataModel.h"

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
        const auto archive = folder / "input.vqis";
        if (!kestrin::fuzz::writeInput(archive, data, size)) return 0;
        if (kestrin::ImportExportUtil::unzipBackupAtPathWithPasswordToPath(
                archive, kestrin::CryptoSettings::archivePassword(), restore)) {
            std::vector<fs::path> items;
            std::string why;
            if (kestrin::SharingPackageLayout::check(restore, &items, &why))
                for (const auto& item : items)
                    if (!kestrin::SharingPackageLayout::isItemFolderName(item.filename().string())) std::abort();
        }
        fs::remove(archive);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "RESTORE") std::abort();
    } else if (form == 1) {
        const auto keyFile = restore / "key.plist";
        if (kestrin::fuzz::writeInput(keyFile, data, size)) {
            const auto key = kestrin::SharingPackageKey::open(keyFile, kestrin::SecureBytes(32));
            if (key && key->size() != 36) std::abort();
        }
    } else {
        static const auto model = kestrin::StoreDataModel::makeUserKestrin();
        if (auto info = platform::PropertyList::read(kestrin::fuzz::bytesOf(data, size)))
            (void)kestrin::SharedItemInfoCheck(*model).isWellFormed(*info);
    }
    fs::remove_all(restore);
    return 0;
}
