#include "store/SyncStatus.h"

namespace kestrin {}  // namespace kestrin
