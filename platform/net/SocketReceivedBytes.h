#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The bytes the system has received on a connected TCP socket since it was
// opened, read by the program or still waiting to be; nullopt when the
// system cannot tell (not a TCP socket, closed). Any thread.
std::optional<std::uint64_t> socketReceivedBytes(int fd);

}  // namespace platform
