#include "store/DeviceKeyRecord.h"

namespace kestrin {}  // namespace kestrin
