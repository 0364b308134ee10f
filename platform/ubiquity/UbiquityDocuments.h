#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

// The app's folder of the cloud drive (the container's "Documents" folder),
// as the system's document picker shows it on every device of the account:
// its files, also those that another device put there and that this device
// has not downloaded yet.
class UbiquityDocuments {
public:
    // The time a fetch waits for its download, in seconds.
    static constexpr double kFetchSeconds = 120;

    // The names of the files directly in the folder, sorted; empty when no
    // account is signed in.
    static std::vector<std::string> names();
    // Whether `url` names a file directly in the folder of this device's copy.
    static bool contains(const std::filesystem::path& url);
    // Copies `file` into the folder under `name` (replacing a file of that
    // name), to be uploaded; the path of the copy, or nullopt with the error
    // when signed out or the copy fails.
    static std::optional<std::filesystem::path> put(const std::filesystem::path& file, const std::string& name,
                                                    Error* error = nullptr);
    // Brings the latest version of the file `name` onto this device;
    // `completion` runs once on the main queue with its local path, or with
    // an error when the file is unknown, signed out, or the download does not
    // end within `seconds`.
    using FetchCompletion = std::function<void(std::optional<std::filesystem::path>, std::optional<Error>)>;
    static void fetch(const std::string& name, FetchCompletion completion, double seconds = kFetchSeconds);
};

}  // namespace platform
