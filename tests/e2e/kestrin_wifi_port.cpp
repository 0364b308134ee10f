// Runs a command while a free loopback port is held for the Wi-Fi transfer
// site of the device in KESTRIN_HOME: the port is stored in the device's port
// setting, as the backup options would store it, and handed to the command
// in UPLOAD_PORT. The hold lasts until the command ends, so that no other
// process takes the port meanwhile; the site binds it all the same. The run
// thus never depends on the default port, which another program may hold.
// With --taken, the port is listened on for the whole run, as by another
// program: the site cannot start on it.
static const char* const kUsage =
    "Usage: kestrin_wifi_port [--taken] COMMAND [ARGUMENT...]\n"
    "  runs COMMAND with the device's Wi-Fi port set to a free loopback port,\n"
    "  named in UPLOAD_PORT; with --taken, that port is listened on meanwhile;\n"
    "  answers the command's status\n";

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "backup/http/WifiServer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "tests/support/ReservedLoopbackPort.h"

extern char** environ;

namespace {

// A socket listening on the held port, closed when it goes.
struct Listener {
    explicit Listener(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0;
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int fd = -1;
    bool listening = false;
};

}  // namespace

int main(int argc, char** argv) {
    const bool taken = argc > 1 && std::string(argv[1]) == "--taken";
    char** command = argv + (taken ? 2 : 1);
    if (!*command) {
        std::cerr << kUsage;
        return 2;
    }
    const kestrin::test::ReservedLoopbackPort reserved;
    if (reserved.port() == 0) {
        std::cerr << "kestrin_wifi_port: no loopback port could be held\n";
        return 1;
    }
    std::optional<Listener> other;
    if (taken && !other.emplace(reserved.port()).listening) {
        std::cerr << "kestrin_wifi_port: the held port could not be listened on\n";
        return 1;
    }
    const std::string port = std::to_string(reserved.port());
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (!defaults->setObject(platform::Value(port), kestrin::kHTTPPortKey) || !defaults->synchronize()) {
        std::cerr << "kestrin_wifi_port: the port setting could not be written\n";
        return 1;
    }
    if (::setenv("UPLOAD_PORT", port.c_str(), 1) != 0) {
        std::cerr << "kestrin_wifi_port: UPLOAD_PORT could not be set\n";
        return 1;
    }
    pid_t child = 0;
    if (const int failed = ::posix_spawnp(&child, command[0], nullptr, nullptr, command, environ); failed != 0) {
        std::cerr << "kestrin_wifi_port: " << command[0] << " could not be started: " << std::strerror(failed) << "\n";
        return 1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "kestrin_wifi_port: the command was lost: " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
