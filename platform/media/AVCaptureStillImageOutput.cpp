#include "platform/media/AVCaptureStillImageOutput.h"

#include <filesystem>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/AVCaptureDevice.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

Error captureError(long code, const std::string& text) {
    return Error::withDescription(AVCaptureStillImageErrorDomain, code, text);
}

// The newest regular file of the folder; nothing when there is none.
std::optional<fs::path> newestPicture(const fs::path& folder) {
    std::optional<fs::path> newest;
    fs::file_time_type newestTime{};
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        if (!it->is_regular_file(statError) || it->path().filename().string().starts_with(".")) continue;
        const auto time = fs::last_write_time(it->path(), statError);
        if (statError) continue;
        if (!newest || time > newestTime || (time == newestTime && it->path().filename() > newest->filename())) {
            newest = it->path();
            newestTime = time;
        }
    }
    return newest;
}

bool isJPEG(const Bytes& data) { return data.size() > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

std::optional<Bytes> takePicture(const fs::path& folder, Error* error) {
    auto picture = newestPicture(folder);
    if (!picture) {
        *error = captureError(-11800, "The camera has no picture to take.");
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = fs::file_size(*picture, ec);
    if (ec || size > AVCaptureStillImageOutput::kMaxPictureBytes) {
        *error = captureError(-11800, "The camera's picture cannot be read.");
        return std::nullopt;
    }
    auto data = NSFileManager::contentsAtPath(*picture, error);
    if (!data) return std::nullopt;
    auto image = ImageDecoder::decodeWithin(*data, AVCaptureStillImageOutput::kMaxPicturePixels, error);
    if (!image) return std::nullopt;
    if (isJPEG(*data)) return data;
    auto jpeg = ImageEncoder::jpeg(*image, 0.9);
    if (!jpeg) *error = captureError(-11800, "The camera's picture cannot be encoded.");
    return jpeg;
}

}  // namespace

void AVCaptureStillImageOutput::captureStillImageAsynchronously(Completion completion) const {
    if (!completion) return;
    std::optional<fs::path> folder;
    if (device_) folder = device_->folder();
    DispatchQueue::global(DispatchPriority::High)->async([folder, completion = std::move(completion)] {
        Error error;
        if (!folder) {
            completion(std::nullopt, captureError(-11814, "No camera is connected."));
            return;
        }
        auto jpeg = takePicture(*folder, &error);
        completion(std::move(jpeg), error);
    });
}

}  // namespace platform
