#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/media/PHAsset.h"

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

    // ---- Creation requests: a new asset from a file ----
    // The user denied (or a policy restricts) the access to the library.
    static constexpr long kErrorAccessDenied = 2;
    // The file is not of the asked media type (a picture: JPEG or PNG).
    static constexpr long kErrorUnsupportedFile = 3;
    // The size of one read of a copy: a large video never sits in memory whole.
    static constexpr std::size_t kCopyChunkBytes = 1u << 20;

    // One creation request as the library received it: its source file and
    // kind, the asset it added (none when refused) and the refusal's code.
    struct CreationRequest {
        std::filesystem::path source;
        PHAssetMediaType mediaType = PHAssetMediaType::Unknown;
        std::optional<std::filesystem::path> asset;
        long errorCode = 0;
    };

    // Adds the file as a new asset of the library (an image: JPEG or PNG; a
    // video: a file whose extension names a video), under the next free
    // "IMG_<n>.<EXT>" name, copied in reads of kCopyChunkBytes into a hidden
    // work file and then linked to its name: the library gains the whole
    // file or nothing (a partly copied work file is removed). Refused while
    // the access is denied or restricted. Every request is recorded.
    static std::optional<std::filesystem::path> createAssetFromFile(const std::filesystem::path& file,
                                                                    PHAssetMediaType mediaType, Error* error = nullptr);
    // The requests received since the start or the last reset (tests, the terminal).
    static std::vector<CreationRequest> creationRequests();
    static void resetCreationRequests();

    // Copies `from` to a new owner-only file `to` (never replacing one) in
    // reads of at most kCopyChunkBytes, the last read answering 0 bytes;
    // `reads` gets the number of reads. On failure `to` is removed.
    static bool copyInChunks(const std::filesystem::path& from, const std::filesystem::path& to, Error* error = nullptr,
                             std::size_t* reads = nullptr);

private:
    static std::optional<std::filesystem::path> addAsset(const std::filesystem::path& file, PHAssetMediaType mediaType,
                                                         Error* error);
};

}  // namespace platform
