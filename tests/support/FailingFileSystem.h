#pragma once

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "store/VaultFileSystem.h"

namespace kestrin::test {

// A vault file system that fails its Nth write (counted from 1 over every
// write made through it) as a full disk would: nothing of that write reaches
// the disk and the answer is NO with EIO. Every other write goes to the
// device's file system. Main thread.
class FailingFileSystem final : public VaultFileSystem {
public:
    explicit FailingFileSystem(std::size_t failingWrite) : failingWrite_(failingWrite) {}

    bool writeAtomically(const std::filesystem::path& path, const platform::Bytes& bytes,
                         platform::Error* error) override {
        written_.push_back(path);
        if (written_.size() == failingWrite_)
            return platform::fail(error, platform::NSFileManager::posixError(EIO, path));
        return device()->writeAtomically(path, bytes, error);
    }

    // The paths of the writes asked for, the failed one included.
    const std::vector<std::filesystem::path>& written() const { return written_; }

private:
    const std::size_t failingWrite_;
    std::vector<std::filesystem::path> written_;
};

}  // namespace kestrin::test
