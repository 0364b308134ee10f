#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

namespace zm::test {

// A fresh folder under the system's temporary folder, removed with everything below it.
class TempFolder {
public:
    TempFolder() {
        const auto base = std::filesystem::temp_directory_path();
        for (int i = 0;; ++i) {
            path_ = base / ("zm-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + "-" +
                            std::to_string(i));
            std::error_code ec;
            if (std::filesystem::create_directory(path_, ec)) break;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

// Points the main bundle at a resource folder of the test's own for the
// life of the object, then back at the default.
class MainBundleOverride {
public:
    explicit MainBundleOverride(const std::filesystem::path& resources) {
        platform::NSBundle::setResourcePath(resources);
        platform::UIImage::clearNamedImageCache();
    }
    ~MainBundleOverride() {
        platform::NSBundle::setResourcePath({});
        platform::UIImage::clearNamedImageCache();
    }
};

// Keeps every log line written while it lives.
class LogCapture {
public:
    LogCapture() : logger_(std::make_shared<Logger>()) { platform::DDLog::addLogger(logger_); }
    ~LogCapture() { platform::DDLog::removeLogger(logger_); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(logger_->mutex);
        return logger_->lines;
    }
    bool contains(const std::string& text) const {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    struct Logger : platform::DDLogger {
        void logMessage(const platform::DDLogMessage& message) override {
            std::lock_guard lock(mutex);
            lines.push_back(message.message);
        }
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Logger> logger_;
};

// Writes a text file, making its folder.
inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// The smallest header a PNG reader needs for the size: signature and IHDR.
inline std::string pngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // checksum, not checked by the size reader
    return png;
}

}  // namespace zm::test
