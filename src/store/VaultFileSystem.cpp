/*
 * Supplies the device's file system and adapts a file system to the writer that key files expect.
 * Both paths end in the same atomic write, and errors pass back to the caller unchanged.
 */
#include "store/VaultFileSystem.h"

#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

class DeviceFileSystem final : public VaultFileSystem {
public:
    bool writeAtomically(const std::filesystem::path& path, const platform::Bytes& bytes,
                         platform::Error* error) override {
        return platform::NSFileManager::writeAtomically(path, bytes, platform::NSFileManager::Protection::Complete,
                                                        error);
    }
};

}  // namespace

std::shared_ptr<VaultFileSystem> VaultFileSystem::device() {
    // Holds no state: every vault on the device may share it.
    static const std::shared_ptr<VaultFileSystem> fileSystem = std::make_shared<DeviceFileSystem>();
    return fileSystem;
}

KeyFile::Writer VaultFileSystem::keyFileWriter(std::shared_ptr<VaultFileSystem> fileSystem) {
    // The lambda owns its pointer, so the writer may outlive the caller's reference. The pointer
    // must not be null, as it is used without a check.
    return [fileSystem = std::move(fileSystem)](const std::filesystem::path& path, const platform::Bytes& bytes,
                                                platform::Error* error) {
        return fileSystem->writeAtomically(path, bytes, error);
    };
}

}  // namespace kestrin
