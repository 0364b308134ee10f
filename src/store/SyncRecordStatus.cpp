#include "store/SyncRecordStatus.h"

namespace kestrin {}  // namespace kestrin
