#pragma once

#include <filesystem>

#include "sync/icloud-dropbox/VqFileInfo.h"

namespace kestrin {

// A file or folder of a store's directory; its time and size are read from
// the file system at each call (none and 0 when it does not exist).
class LocalFileInfo : public VqFileInfo {
public:
    explicit LocalFileInfo(std::filesystem::path path) : path_(std::move(path)) {}

    std::optional<std::string> path() const override { return path_.string(); }
    const std::filesystem::path& url() const { return path_; }
    bool isDirectory() const override;
    std::optional<platform::Date> lastModified() const override;
    int64_t size() const override;

    // Sets a file's modification time (to the nanosecond nearest the date).
    static bool setModificationDate(const std::filesystem::path& path, const platform::Date& date);

private:
    std::filesystem::path path_;
};

}  // namespace kestrin
