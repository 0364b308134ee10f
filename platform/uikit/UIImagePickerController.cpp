/*
 * Turns the files of the simulated back camera folder into pictures and movies, one for each press
 * of the shutter. A take lists the folder from just after the last file used, walks that list
 * until a file passes the size, type and decoding checks, remembers its name and hands the result
 * to the delegate. The remembered name is static, so every picker in the process continues the
 * same sequence, and a mutex guards each access to it. Both "Take" buttons end in takePicture(),
 * and the cancel button in cancel().
 */
#include "platform/uikit/UIImagePickerController.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationItem.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The back camera's folder of the simulated device, where the camera stand-in keeps its pictures.
fs::path backCameraFolder() { return DeviceFolder::home() / "Media" / "Camera" / "back"; }

std::mutex& sequenceMutex() {
    static std::mutex m;
    return m;
}

std::string& lastTaken() {
    static std::string name;
    return name;
}

// Compares the extension in lower case, so "CLIP.MOV" counts as a movie. The lambda takes an
// unsigned char because tolower is undefined for negative char values.
bool isMovie(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mov" || extension == ".mp4" || extension == ".m4v";
}

// The files of the folder after the one taken last, in name order, wrapping round.
std::vector<fs::path> filesFromNext(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the list holds what was read so far, possibly nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        const std::string name = it->path().filename();
        if (!it->is_regular_file(statError) || name.starts_with(".")) continue;
        names.push_back(name);
    }
    // Directory iteration has no defined order, and upper_bound below needs sorted names.
    std::sort(names.begin(), names.end());
    std::lock_guard lock(sequenceMutex());
    // With a, b and c in the folder and b taken last, this points at c and the order becomes c, a,
    // b. The search is by name, so it still lands on c if b has since been deleted. The file taken
    // last comes at the end, which lets a folder with a single file give it again each time.
    auto next = std::upper_bound(names.begin(), names.end(), lastTaken());
    std::vector<fs::path> order;
    for (auto it = next; it != names.end(); ++it) order.push_back(folder / *it);
    for (auto it = names.begin(); it != next; ++it) order.push_back(folder / *it);
    return order;
}

void remember(const fs::path& file) {
    std::lock_guard lock(sequenceMutex());
    lastTaken() = file.filename().string();
}

// A copy of the movie in the temporary folder under a name of its own, owner-only.
std::optional<fs::path> copyMovie(const fs::path& source) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = DeviceFolder::tmp();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The counter separates copies within a process and the process id those of different
    // processes: the first copy made by process 4242 from a ".mov" file is "capture-1-4242.mov".
    const fs::path destination =
        folder / ("capture-" + std::to_string(++counter) + "-" + std::to_string(::getpid()) + source.extension().string());
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) return std::nullopt;
    fs::permissions(destination, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return destination;
}

}  // namespace

// Only the camera depends on the disk; the other sources are reported as available without a
// check. An error while looking at the folder counts as unavailable.
bool UIImagePickerController::isSourceTypeAvailable(SourceType type) {
    if (type != SourceType::Camera) return true;
    std::error_code ec;
    return fs::is_directory(backCameraFolder(), ec);
}

std::vector<std::string> UIImagePickerController::availableMediaTypesForSourceType(SourceType) {
    return {kUTTypeImage, kUTTypeMovie};
}

void UIImagePickerController::resetSequence() {
    std::lock_guard lock(sequenceMutex());
    lastTaken().clear();
}

void UIImagePickerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(std::string("Camera"));
    // The button actions capture a weak pointer, since a strong one would let the picker's own
    // buttons keep it alive. Each action does nothing once the picker is gone.
    std::weak_ptr<UIImagePickerController> weak = sharedAs<UIImagePickerController>();
    auto take = std::make_shared<UIBarButtonItem>(std::string("Take"), UIBarButtonItemStyle::Plain);
    take->setTargetAction(weak, "takePicture", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->takePicture();
    });
    auto cancelItem = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel);
    cancelItem->setTargetAction(weak, "cancel", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancel();
    });
    navigationItem()->setLeftBarButtonItem(cancelItem);
    navigationItem()->setRightBarButtonItem(take);
    auto shutter = std::make_shared<UIButton>(UIButtonType::System);
    shutter->setTitle(std::string("Take"), UIControlStateNormal);
    const auto bounds = view()->bounds();
    // Centres an 80 by 44 button near the bottom edge: in a 320 by 568 view its origin is (120,
    // 448), leaving 76 points below it.
    shutter->setFrame(CGRect{{bounds.size.width / 2 - 40, bounds.size.height - 120}, {80, 44}});
    shutter->addTarget(
        weak, "takePicture",
        [weak](UIControl&) {
            if (auto me = weak.lock()) me->takePicture();
        },
        UIControlEventTouchUpInside);
    view()->setBackgroundColor(UIColor::blackColor());
    view()->addSubview(shutter);
}

bool UIImagePickerController::takePicture() {
    const auto folder = backCameraFolder();
    const bool movies = std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeMovie) != mediaTypes_.end();
    const bool photos = std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeImage) != mediaTypes_.end();
    for (const auto& file : filesFromNext(folder)) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        // The size is checked before anything is read or copied, so an oversized file costs no
        // memory. A file of exactly kMaxMediaBytes still passes.
        if (ec || size > kMaxMediaBytes) continue;
        UIImagePickerResult result;
        if (isMovie(file)) {
            if (!movies) continue;
            result.mediaType = kUTTypeMovie;
            result.mediaURL = copyMovie(file);
            if (!result.mediaURL) continue;
        } else {
            if (!photos) continue;
            auto data = NSFileManager::contentsAtPath(file);
            auto pixels = data ? ImageDecoder::decodeWithin(*data, kMaxPicturePixels) : nullptr;
            if (!pixels) continue;
            result.mediaType = kUTTypeImage;
            result.originalImage = UIImage::imageWithCGImage(pixels);
        }
        // Only a file that gave a result moves the sequence on; skipped ones are tried again when
        // their turn comes. This happens before the delegate is called, so a delegate that takes
        // another picture from its callback gets the following file. The return value is true even
        // when no delegate is left.
        remember(file);
        if (auto d = delegate_.lock()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, result);
        return true;
    }
    return false;
}

void UIImagePickerController::cancel() {
    if (auto d = delegate_.lock()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace platform
