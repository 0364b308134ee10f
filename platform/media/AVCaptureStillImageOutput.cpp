/*
 * Answers a capture request with JPEG bytes taken from the camera's folder. The calling thread
 * only notes the folder path; a high-priority worker then picks the next file, checks its size,
 * decodes it and re-encodes it where needed, with the capturing flag raised around that work. The
 * place reached in each folder is shared by all outputs of the process under one mutex, while the
 * flag and the observers belong to a single output and its own mutex.
 */
#include "platform/media/AVCaptureStillImageOutput.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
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

std::mutex& sequenceMutex() {
    static std::mutex m;
    return m;
}

// The name of the last picture taken from each camera folder.
std::map<fs::path, std::string>& lastTaken() {
    static std::map<fs::path, std::string> names;
    return names;
}

// The picture after the one taken last from the folder, in name order,
// starting again at the first; nothing when the folder has none.
std::optional<fs::path> nextPicture(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        const std::string name = it->path().filename();
        if (!it->is_regular_file(statError) || name.starts_with(".")) continue;
        names.push_back(name);
    }
    if (names.empty()) return std::nullopt;
    std::sort(names.begin(), names.end());
    std::lock_guard lock(sequenceMutex());
    // A folder seen for the first time gets an empty name here, which the test below turns into a
    // start at the first picture.
    auto& last = lastTaken()[folder];
    // The search is by name, not by index, so files may come and go between captures: after
    // "b.jpg", a folder holding "a.jpg" and "c.jpg" gives "c.jpg", and then wraps to "a.jpg".
    auto next = std::upper_bound(names.begin(), names.end(), last);
    if (last.empty() || next == names.end()) next = names.begin();
    last = *next;
    return folder / *next;
}

bool isJPEG(const Bytes& data) { return data.size() > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

std::optional<Bytes> takePicture(const fs::path& folder, Error* error) {
    auto picture = nextPicture(folder);
    if (!picture) {
        *error = captureError(-11800, "The camera has no picture to take.");
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = fs::file_size(*picture, ec);
    // Checked before the file is read, so an oversized picture is not loaded into memory. A file
    // of exactly 32 MiB still passes.
    if (ec || size > AVCaptureStillImageOutput::kMaxPictureBytes) {
        *error = captureError(-11800, "The camera's picture cannot be read.");
        return std::nullopt;
    }
    auto data = NSFileManager::contentsAtPath(*picture, error);
    if (!data) return std::nullopt;
    // A JPEG is decoded too, only to prove that it decodes; its original bytes are then returned
    // unchanged.
    auto image = ImageDecoder::decodeWithin(*data, AVCaptureStillImageOutput::kMaxPicturePixels, error);
    if (!image) return std::nullopt;
    if (isJPEG(*data)) return data;
    auto jpeg = ImageEncoder::jpeg(*image, 0.9);
    if (!jpeg) *error = captureError(-11800, "The camera's picture cannot be encoded.");
    return jpeg;
}

}  // namespace

void AVCaptureStillImageOutput::resetPictureSequences() {
    std::lock_guard lock(sequenceMutex());
    lastTaken().clear();
}

bool AVCaptureStillImageOutput::isCapturingStillImage() const {
    MutexLock lock(mutex_);
    return capturing_;
}

void AVCaptureStillImageOutput::addObserver(const void* owner, const std::string& keyPath, Observer observer) {
    if (keyPath != kCapturingStillImageKey || !observer) return;
    MutexLock lock(mutex_);
    observers_[owner] = std::move(observer);
}

bool AVCaptureStillImageOutput::removeObserver(const void* owner, const std::string& keyPath) {
    if (keyPath != kCapturingStillImageKey) return false;
    MutexLock lock(mutex_);
    return observers_.erase(owner) > 0;
}

void AVCaptureStillImageOutput::setCapturing(bool capturing) {
    // The observers are copied under the lock and called after it is released, so one of them can
    // read the flag or add and remove observers without meeting a mutex this thread already holds.
    std::vector<Observer> observers;
    {
        MutexLock lock(mutex_);
        if (capturing_ == capturing) return;
        capturing_ = capturing;
        for (const auto& [owner, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(capturing);
}

void AVCaptureStillImageOutput::captureStillImageAsynchronously(Completion completion) {
    if (!completion) return;
    // The folder is copied now, so a later setDevice does not affect a capture already queued.
    std::optional<fs::path> folder;
    if (device_) folder = device_->folder();
    std::weak_ptr<AVCaptureStillImageOutput> weak = weak_from_this();
    DispatchQueue::global(DispatchPriority::High)->async([weak, folder, completion = std::move(completion)] {
        Error error;
        if (!folder) {
            completion(std::nullopt, captureError(-11814, "No camera is connected."));
            return;
        }
        // The output is held only while the flag changes. If it is destroyed during the capture,
        // the notifications stop but the completion still runs.
        if (auto me = weak.lock()) me->setCapturing(true);
        auto jpeg = takePicture(*folder, &error);
        if (auto me = weak.lock()) me->setCapturing(false);
        completion(std::move(jpeg), error);
    });
}

}  // namespace platform
