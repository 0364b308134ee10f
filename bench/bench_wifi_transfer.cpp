// A 1 GiB backup moved over loopback through the Wi-Fi transfer sites
// (download: GET of the last backup; upload: a multipart POST stored by the
// upload site), beside the floor: the same transfer through a bare server
// written here on the same POSIX sockets (read the head, then sendfile the
// file out, or read the body into a file), with the same client. The peak
// resident memory of each run shows that the app's memory stays flat in the
// file size. KESTRIN_BENCH_WIFI_MIB changes the size (MiB).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backup/http/MyHTTPConnection.h"
#include "backup/http/MyHTTPUploadConnection.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchMemory.h"
#include "platform/net/HTTPServer.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t fileBytes() {
    const char* mib = std::getenv("KESTRIN_BENCH_WIFI_MIB");
    return (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
}

// The device folder and the backup, made once.
struct Fixture {
    kestrin::bench::BenchDeviceFolder device{"wifi"};
    fs::path backupFolder = device.root / "BACKUP";
    fs::path uploadFolder = device.root / "upload";
    fs::path floorFolder = device.root / "floor";
    fs::path backup = backupFolder / "Backup.vqbx";
    std::uint64_t size = fileBytes();

    Fixture() {
        fs::create_directories(backupFolder);
        fs::create_directories(floorFolder);
        std::ofstream out(backup, std::ios::binary);
        std::vector<std::uint64_t> block(1 << 17);
        std::uint64_t state = 88172645463325252ULL;
        for (std::uint64_t written = 0; written < size;) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            const auto bytes = static_cast<std::streamsize>(std::min<std::uint64_t>(block.size() * 8, size - written));
            out.write(reinterpret_cast<const char*>(block.data()), bytes);
            written += static_cast<std::uint64_t>(bytes);
        }
        // Written back now, so that the first run timed does not pay for it.
        out.close();
        ::sync();
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads everything until the server closes; answers the bytes after the head.
std::uint64_t drain(int fd) {
    std::vector<char> buffer(1 << 18);
    std::uint64_t total = 0;
    std::uint64_t head = 0;
    std::string start;
    for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        if (head == 0 && start.size() < 4096) {
            start.append(buffer.data(), static_cast<std::size_t>(n));
            const auto end = start.find("\r\n\r\n");
            if (end != std::string::npos) head = end + 4;
        }
        total += static_cast<std::uint64_t>(n);
    }
    return total - head;
}

// The client of both downloads: GET, then read to the end.
std::uint64_t download(std::uint16_t port) {
    const int fd = connectTo(port);
    if (fd < 0) return 0;
    sendAll(fd, "GET /BACKUP/Backup.vqbx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const auto got = drain(fd);
    ::close(fd);
    return got;
}

// The client of both uploads: a multipart form whose file part is sent from
// the file with sendfile, then the answer.
bool upload(std::uint16_t port, const fs::path& file, std::uint64_t size) {
    const std::string partHead = "--bench\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Up.vqbx\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n";
    const std::string partEnd = "\r\n--bench--\r\n";
    const std::uint64_t length = partHead.size() + size + partEnd.size();
    const int fd = connectTo(port);
    if (fd < 0) return false;
    bool ok = sendAll(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: multipart/form-data; boundary=bench\r\nContent-Length: " +
                              std::to_string(length) + "\r\n\r\n" + partHead);
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    off_t offset = 0;
    while (ok && static_cast<std::uint64_t>(offset) < size) {
        if (::sendfile(fd, in, &offset, size - static_cast<std::uint64_t>(offset)) <= 0) ok = false;
    }
    ::close(in);
    ok = ok && sendAll(fd, partEnd);
    std::string answer(64, '\0');
    const ssize_t n = ::recv(fd, answer.data(), answer.size(), MSG_WAITALL);
    ::close(fd);
    return ok && n > 12 && answer.compare(0, 12, "HTTP/1.1 200") == 0;
}

// The floor: one connection at a time, no parsing beyond finding the end of
// the head and the Content-Length.
class BareServer {
public:
    explicit BareServer(bool receives) : receives_(receives) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~BareServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }

private:
    void serve() {
        for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            std::string head;
            std::vector<char> buffer(1 << 18);
            std::size_t end = std::string::npos;
            while (end == std::string::npos) {
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                head.append(buffer.data(), static_cast<std::size_t>(n));
                end = head.find("\r\n\r\n");
            }
            if (end != std::string::npos) receives_ ? receive(client, head, end + 4, buffer) : sendBackup(client);
            ::close(client);
        }
    }
    static void sendBackup(int client) {
        const auto& f = fixture();
        const int in = ::open(f.backup.c_str(), O_RDONLY | O_CLOEXEC);
        sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(f.size) + "\r\n\r\n");
        off_t offset = 0;
        while (static_cast<std::uint64_t>(offset) < f.size) {
            if (::sendfile(client, in, &offset, f.size - static_cast<std::uint64_t>(offset)) <= 0) break;
        }
        ::close(in);
    }
    static void receive(int client, const std::string& head, std::size_t bodyStart, std::vector<char>& buffer) {
        const auto at = head.find("Content-Length: ");
        std::uint64_t left = std::strtoull(head.c_str() + at + 16, nullptr, 10);
        const int out = ::open((fixture().floorFolder / "Up.vqbx").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::size_t already = head.size() - bodyStart;
        (void)!::write(out, head.data() + bodyStart, already);
        left -= already;
        while (left > 0) {
            const ssize_t n = ::recv(client, buffer.data(), std::min<std::uint64_t>(left, buffer.size()), 0);
            if (n <= 0) break;
            (void)!::write(out, buffer.data(), static_cast<std::size_t>(n));
            left -= static_cast<std::uint64_t>(n);
        }
        ::fsync(out);
        ::close(out);
        sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    }

    bool receives_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

void report(benchmark::State& state, std::uint64_t bytes, long baselineKiB) {
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * static_cast<int64_t>(state.iterations()));
    state.counters["peak_rss_growth_KiB"] =
        static_cast<double>(kestrin::bench::peakResidentSinceResetKiB() - baselineKiB);
}

void BM_WifiDownload(benchmark::State& state) {
    auto& f = fixture();
    platform::HTTPServer server([&] { return std::make_unique<kestrin::MyHTTPConnection>(f.backupFolder, "Backup.vqbx"); },
                                {});
    server.start();
    kestrin::bench::resetPeakResident();
    const long baseline = kestrin::bench::currentResidentKiB();
    for (auto _ : state) {
        if (download(server.port()) != f.size) state.SkipWithError("short download");
    }
    report(state, f.size, baseline);
}

void BM_FloorDownload(benchmark::State& state) {
    auto& f = fixture();
    BareServer server(false);
    kestrin::bench::resetPeakResident();
    const long baseline = kestrin::bench::currentResidentKiB();
    for (auto _ : state) {
        if (download(server.port()) != f.size) state.SkipWithError("short download");
    }
    report(state, f.size, baseline);
}

void BM_WifiUpload(benchmark::State& state) {
    auto& f = fixture();
    platform::HTTPServer server([&] { return std::make_unique<kestrin::MyHTTPUploadConnection>(f.uploadFolder); }, {});
    server.start();
    kestrin::bench::resetPeakResident();
    const long baseline = kestrin::bench::currentResidentKiB();
    for (auto _ : state) {
        if (!upload(server.port(), f.backup, f.size)) state.SkipWithError("upload refused");
        state.PauseTiming();
        fs::remove(f.uploadFolder / "Up.vqbx");
        state.ResumeTiming();
    }
    report(state, f.size, baseline);
}

void BM_FloorUpload(benchmark::State& state) {
    auto& f = fixture();
    BareServer server(true);
    kestrin::bench::resetPeakResident();
    const long baseline = kestrin::bench::currentResidentKiB();
    for (auto _ : state) {
        if (!upload(server.port(), f.backup, f.size)) state.SkipWithError("upload refused");
        state.PauseTiming();
        fs::remove(f.floorFolder / "Up.vqbx");
        state.ResumeTiming();
    }
    report(state, f.size, baseline);
}

BENCHMARK(BM_WifiDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FloorDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WifiUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FloorUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
