#pragma once

#include <cstdint>
#include <string>

#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/Date.h"

namespace platform {

// What the service tells of one path: its path (in lower case, as the
// service reports it), whether it is a folder, the modified time (whole
// milliseconds), the size in bytes and the revision (which grows with every
// change of the app folder).
struct DropboxEntry {
    DropboxPath path;
    bool isFolder = false;
    Date modifiedTime;
    int64_t size = 0;
    int64_t revision = 0;
};

}  // namespace platform
