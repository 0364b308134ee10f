// kestrin-backend: the sharing backend on this machine. Records and files
// live under the cloud folder (KESTRIN_CLOUD, default
// $XDG_DATA_HOME/kestrin/cloud), mails go to its outbox. Prints
// "listening http://<address>:<port>" once it answers, and runs until
// SIGINT or SIGTERM (or, with --control, "quit" or the end of its input).

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "backend-server/BackendService.h"

namespace {

const char* kUsage =
    "Usage: kestrin-backend [--address ADDRESS] [--port PORT] [--cloud DIR] [--max-store-bytes N]\n"
    "                       [--mails-per-hour N] [--control]\n"
    "\n"
    "  --address ADDRESS  numeric address to listen on (default 127.0.0.1)\n"
    "  --port PORT        port to listen on (default 0: any free port)\n"
    "  --cloud DIR        the cloud folder (default KESTRIN_CLOUD, else\n"
    "                     $XDG_DATA_HOME/kestrin/cloud)\n"
    "  --max-store-bytes N\n"
    "                     the bound on the stored files and records, in bytes\n"
    "                     (default 8589934592: 8 GiB)\n"
    "  --mails-per-hour N the most share mails sent in an hour (default 100)\n"
    "  --control          read commands from the standard input, one a line:\n"
    "                     \"advance SECONDS\" moves the service's clock on,\n"
    "                     \"quit\" (or the end of the input) stops it\n";

// The first variable that is set and not empty wins: KESTRIN_CLOUD is taken as it stands,
// XDG_DATA_HOME gets kestrin/cloud appended. With neither, a HOME of /home/a gives
// /home/a/.local/share/kestrin/cloud, and without HOME the path is relative to the working
// directory.
std::filesystem::path defaultCloud() {
    if (const char* cloud = std::getenv("KESTRIN_CLOUD"); cloud && *cloud) return cloud;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "kestrin/cloud";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local/share/kestrin/cloud";
}

// Commands from the standard input until "quit" or its end.
void runControl(kestrin::backend::BackendService& service) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        // rfind with position 0 matches at the start of the line only, so this is a prefix test.
        if (line.rfind("advance ", 0) == 0) {
            char* end = nullptr;
            // 8 is the length of "advance " with its space: for "advance 90" the parse starts at
            // "90".
            const double seconds = std::strtod(line.c_str() + 8, &end);
            // The number must reach the end of the line; "advance 5x" stops at the "x" and is
            // answered as an unknown command.
            if (end && *end == '\0') {
                service.clock().advance(seconds);
                // std::endl flushes, so a program driving this one through a pipe gets the answer
                // before it sends the next command.
                std::cout << "advanced " << line.substr(8) << std::endl;
                continue;
            }
        }
        std::cout << "unknown command" << std::endl;
    }
}

// A whole number of bytes, digits only; nullopt for anything else.
std::optional<std::uint64_t> byteCount(const std::string& text) {
    // Nineteen digits are at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so strtoull cannot overflow. A longer text is refused even when its
    // extra digits are leading zeros.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    long port = 0;
    std::filesystem::path cloud = defaultCloud();
    bool control = false;
    kestrin::backend::BackendService::Options options;
    long mailsPerHour = kestrin::backend::BackendFunctions::kDefaultMailsPerHour;
    bool mailsPerHourValid = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value but comes last matches none of its branches and ends in the
        // usage text with exit code 2.
        const bool hasValue = i + 1 < argc;
        if (argument == "--address" && hasValue) address = argv[++i];
        else if (argument == "--port" && hasValue) port = std::strtol(argv[++i], nullptr, 10);
        else if (argument == "--cloud" && hasValue) cloud = argv[++i];
        else if (argument == "--max-store-bytes" && hasValue) {
            const auto bytes = byteCount(argv[++i]);
            if (!bytes) {
                std::fputs("kestrin-backend: --max-store-bytes takes a number of bytes\n", stderr);
                return 2;
            }
            options.maxStoreBytes = *bytes;
        } else if (argument == "--mails-per-hour" && hasValue) {
            char* end = nullptr;
            const char* text = argv[++i];
            mailsPerHour = std::strtol(text, &end, 10);
            // Only the form is noted here; the range is checked after the loop, so the last
            // --mails-per-hour given decides. The test for an empty text is needed because strtol
            // would leave end on its terminator and the value would pass as 0. "12x" fails, since
            // end stops at the "x".
            mailsPerHourValid = *text != '\0' && end && *end == '\0';
        } else if (argument == "--control") control = true;
        else {
            std::fputs(kUsage, argument == "--help" ? stdout : stderr);
            return argument == "--help" ? 0 : 2;
        }
    }
    if (port < 0 || port > 65535) {
        std::fputs("kestrin-backend: the port must be 0 to 65535\n", stderr);
        return 2;
    }
    // A number too large for a long comes back from strtol as LONG_MAX or LONG_MIN and is refused
    // by this range as well. The range also lets the later cast to int keep the value.
    if (!mailsPerHourValid || mailsPerHour < 0 || mailsPerHour > 1000000) {
        std::fputs("kestrin-backend: --mails-per-hour must be 0 to 1000000\n", stderr);
        return 2;
    }
    // The signals that stop the service are taken by sigwait, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals are blocked before the service is made, because threads inherit the mask of the
    // thread that starts them; a signal then stays pending until sigwait takes it. With --control
    // they keep their usual effect, since the main thread waits on the standard input instead.
    if (!control) pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; with the
    // signal ignored the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    kestrin::backend::BackendService service(options);
    service.setMailsPerHour(static_cast<int>(mailsPerHour));
    std::string message;
    if (!service.start(cloud, address, static_cast<std::uint16_t>(port), &message)) {
        std::fprintf(stderr, "kestrin-backend: %s\n", message.c_str());
        return 1;
    }
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port: "::1"
    // becomes "[::1]".
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    // The port is asked of the service, since port 0 leaves the choice to the system; the flush
    // lets a waiting parent process read the line at once.
    std::cout << "listening http://" << host << ":" << service.port() << std::endl;
    if (control) {
        runControl(service);
    } else {
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    service.stop();
    return 0;
}
