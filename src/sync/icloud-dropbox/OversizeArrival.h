#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/foundation/Date.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"

namespace kestrin {

// A file from another device (the container's copy, a Dropbox revision)
// over the bound of its kind (OutsideFileBound) never reaches the store: the
// store's file stays as it was, the arriving content is kept in the
// conflicts folder, and the refusal is reported (recorded and logged under
// kErrorContext, never an alert) once: a content kept already is refused
// again quietly, at later passes and launches. Blocks while the content is
// kept. Safe on any thread.
class OversizeArrival {
public:
    static constexpr const char* kErrorContext = "refusedOutsideFile";

    explicit OversizeArrival(ConflictsFolder conflicts) : conflicts_(std::move(conflicts)) {}

    // Whether the file of `size` bytes bound for `storeFile`, written on
    // `date` by `source`, is refused; `fetch` puts its content where it is
    // kept (a hard link or a download; it need not be a copy).
    bool refuse(const std::filesystem::path& storeFile, uint64_t size, const platform::Date& date,
                const std::string& source, const ConflictsFolder::Fetch& fetch) const;

private:
    ConflictsFolder conflicts_;
};

}  // namespace kestrin
