#pragma once

#include "backup/SingleFlight.h"

namespace kestrin {

// The one run at a time of everything that empties and fills the app's
// archive folders ("BACKUP", "RESTORE" and the sharing package folders): the
// backup writer, the backup restore, and the sharing package writer and
// reader. Each takes it before touching a folder and ends it when its
// completion is delivered; a start while another runs is refused.
SingleFlight& archiveFolderFlight();

}  // namespace kestrin
