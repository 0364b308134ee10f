#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// The saved-photos album of the simulated device: a folder of pictures,
// "Media/PhotoLibrary" in the device folder, beside the cameras' folders.
// Saving writes the picture's bytes as they are under a new name
// ("IMG_0001.JPG", "IMG_0002.PNG", ...): the file is written atomically and
// owner-only (0600, the folder 0700) and never replaces another picture, even
// one saved at the same moment by another process. Names starting with a dot
// are work files of a save, not pictures. Any thread.
class PhotoLibrary {
public:
    static constexpr const char* kErrorDomain = "PhotoLibraryErrorDomain";
    // The bytes are neither a JPEG nor a PNG picture.
    static constexpr long kErrorNotAPicture = 1;
    // The largest picture saved.
    static constexpr std::size_t kMaxPictureBytes = 64u << 20;

    // The album's folder (present or not).
    static std::filesystem::path folder();
    // Saves JPEG or PNG bytes into the album; answers the new file, or nothing
    // with the error (bytes of another kind or too large, a folder or file that
    // cannot be written), in which case no picture was added.
    static std::optional<std::filesystem::path> saveImageData(const Bytes& data, Error* error = nullptr);
};

}  // namespace platform
