// EncFileManagement: the log file that the standard error stream is sent to.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeptLogLines = 20000;

}  // namespace

fs::path EncFileManagement::pathForLog() { return platform::DeviceFolder::documents() / kLogFileName; }

bool EncFileManagement::redirectNSLogToDocumentsFromStart(bool fromStart) {
    const fs::path path = pathForLog();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::fflush(stderr);
    // Descriptor 2 itself is replaced, so every writer of standard error
    // (this process's log lines included) lands in the file, in order.
    bool ok = ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    if (!ok) return false;
    std::fputs(fromStart ? "\n\n\n\n<<<<<<<< NEW KESTRIN RUN >>>>>>>>\n" : "\nLog file cleared after support email.\n",
               stderr);
    std::fflush(stderr);
    return true;
}

void EncFileManagement::clearLogs() {
    std::fflush(stderr);
    std::error_code ignored;
    fs::remove(pathForLog(), ignored);
    redirectNSLogToDocumentsFromStart(false);
}

void EncFileManagement::emptyLogFileIfNecessary() {
    const fs::path path = pathForLog();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    // Only the last lines are held, so a huge log costs no more memory than what is kept.
    std::deque<std::string> lines;
    std::size_t total = 0;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(std::move(line));
        ++total;
        if (lines.size() > kKeptLogLines) lines.pop_front();
    }
    if (total <= kKeptLogLines) return;
    std::string kept;
    for (const auto& line : lines) kept += line + "\n";
    // Rewritten in place, not renamed over: the standard error stream keeps
    // appending to this same file afterwards.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return;
    const char* data = kept.data();
    std::size_t left = kept.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace kestrin
