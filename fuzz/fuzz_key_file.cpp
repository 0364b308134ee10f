// Key files: the property list read and each device's entry deciphered with
// a master key (old Base64 text entries and binary ones alike).
#include <filesystem>

#include "FuzzInput.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> masterKey(32, 0x5A);
    const auto path = kestrin::fuzz::scratchFolder() / "keys";
    if (!kestrin::fuzz::writeInput(path, data, size)) return 0;
    (void)kestrin::KeyFile::readDictionary(path);
    (void)kestrin::DataKeyFactory::getDataKeysFromFileAtPath(path, masterKey);
    std::filesystem::remove(path);
    return 0;
}
