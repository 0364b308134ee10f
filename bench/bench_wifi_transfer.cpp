// A 1 GiB backup moved over loopback through the Wi-Fi transfer sites
// (download: GET of the last backup; upload: a multipart POST stored by the
// upload site), beside the floor: the same transfer through a bare server of
// the same HTTP server library, written here with the same threading and
// buffer size (a file response from the backup's descriptor, or an upload
// handler that writes the body's pieces to a file), with the same client. The peak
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
#include <microhttpd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backup/http/MyHTTPConnection.h"
#include "backup/http/MyHTTPUploadConnection.h"
#include "backup/http/UploadSpaceReservations.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchMemory.h"
#include "platform/net/HTTPServer.h"

namespace {

namespace fs = std::filesystem;

// The count of MiB becomes bytes by a shift of 20, so the default 1024 gives 1073741824. strtoull
// answers 0 for text with no leading number, which makes an empty backup.
std::uint64_t fileBytes() {
    const char* mib = std::getenv("KESTRIN_BENCH_WIFI_MIB");
    return (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
}

// The device folder and the backup, made once.
struct Fixture {
    // Members are initialised in the order they are declared, so the folder comes first: the paths
    // below are built from its root, and the constructor's body then finds the paths and the size
    // ready.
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
        // 131072 words of 8 bytes, so the file is written in blocks of 1 MiB.
        std::vector<std::uint64_t> block(1 << 17);
        // The generator must start from a value other than zero, since its shifts and XORs would
        // turn zero into zero for good. A fixed start gives the same bytes in each run.
        std::uint64_t state = 88172645463325252ULL;
        for (std::uint64_t written = 0; written < size;) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            // The last write is cut to what is left, so the file's length is exactly `size`, the
            // number the downloads are checked against.
            const auto bytes = static_cast<std::streamsize>(std::min<std::uint64_t>(block.size() * 8, size - written));
            out.write(reinterpret_cast<const char*>(block.data()), bytes);
            written += static_cast<std::uint64_t>(bytes);
        }
        // Written back now, so that the first run timed does not pay for it.
        out.close();
        ::sync();
    }
};

// Built on the first call. Each benchmark calls this before it starts its server and resets the
// memory peak, so making the backup falls outside both measurements, and the floor's connection
// threads find it ready.
Fixture& fixture() {
    static Fixture made;
    return made;
}

// Answers a connected socket that the caller must close, or -1 when nothing accepts on the port.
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
        // send may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the server into an error here instead of a
        // SIGPIPE that would end the process.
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
        // The head may arrive split over several reads, so the first bytes are gathered until its
        // blank line is found. If 150 bytes of head come with the first piece of the body, `head`
        // becomes 150 and is taken off the total at the end. Once it is found, later pieces are
        // only counted, not kept.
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
    // "Connection: close" is what ends drain, which reads until the server closes. A request that
    // could not be sent shows up as a wrong byte count.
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
    // Content-Length has to match the bytes sent exactly, or the server would wait for more or cut
    // the form short. For 1 GiB it is 116 + 1073741824 + 13 = 1073741953.
    const std::uint64_t length = partHead.size() + size + partEnd.size();
    const int fd = connectTo(port);
    if (fd < 0) return false;
    bool ok = sendAll(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: multipart/form-data; boundary=bench\r\nContent-Length: " +
                              std::to_string(length) + "\r\n\r\n" + partHead);
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    off_t offset = 0;
    // sendfile moves `offset` on by itself and may send less than asked, so it is called until the
    // whole file is out. An answer of 0 counts as a failure, so a file shorter than `size` cannot
    // loop forever.
    while (ok && static_cast<std::uint64_t>(offset) < size) {
        if (::sendfile(fd, in, &offset, size - static_cast<std::uint64_t>(offset)) <= 0) ok = false;
    }
    ::close(in);
    ok = ok && sendAll(fd, partEnd);
    std::string answer(64, '\0');
    // MSG_WAITALL gathers up to 64 bytes even if the answer comes in pieces; a shorter answer ends
    // the wait when the server closes. The first 12 characters are enough to hold the status.
    const ssize_t n = ::recv(fd, answer.data(), answer.size(), MSG_WAITALL);
    ::close(fd);
    return ok && n > 12 && answer.compare(0, 12, "HTTP/1.1 200") == 0;
}

// The floor: a bare server of the library, one request at a time (the
// client is sequential), with the embedded server's threading and per-connection memory.
class BareServer {
public:
    explicit BareServer(bool receives) : receives_(receives) {
        const platform::HTTPServer::Options defaults;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which is then asked of the daemon. If the start
        // fails, port_ stays 0, the client gets no transfer through and the benchmark reports an
        // error.
        daemon_ = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, 0,
                                   nullptr, nullptr, &BareServer::access, this, MHD_OPTION_SOCK_ADDR,
                                   reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                                   defaults.connectionMemory, MHD_OPTION_END);
        const auto* info = daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
        port_ = info ? info->port : 0;
    }
    ~BareServer() {
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    std::uint16_t port() const { return port_; }

private:
    // The library calls this several times for one request: first with the head alone, then with
    // each piece of the body, and last with a size of 0, when the answer is due.
    static MHD_Result access(void* cls, MHD_Connection* connection, const char*, const char*, const char*,
                             const char* data, std::size_t* size, void** mark) {
        auto* self = static_cast<BareServer*>(cls);
        // `*mark` is null only on a request's first call. Any other pointer will do as the sign
        // that the request has begun, and the file is opened just once.
        if (*mark == nullptr) {
            *mark = self;
            if (self->receives_) {
                self->out_ = ::open((fixture().floorFolder / "Up.vqbx").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                    0600);
            }
            return MHD_YES;
        }
        if (*size > 0) {
            (void)!::write(self->out_, data, *size);
            *size = 0;
            return MHD_YES;
        }
        MHD_Response* response = nullptr;
        if (self->receives_) {
            ::fsync(self->out_);
            ::close(self->out_);
            self->out_ = -1;
            response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        } else {
            const auto& f = fixture();
            // The response takes over the descriptor and closes it when it is destroyed, so each
            // download opens the backup anew.
            response = MHD_create_response_from_fd64(f.size, ::open(f.backup.c_str(), O_RDONLY | O_CLOEXEC));
        }
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        // The queued response holds its own reference, so this gives up only the one made here.
        MHD_destroy_response(response);
        return queued;
    }

    bool receives_;
    int out_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
};

void report(benchmark::State& state, std::uint64_t bytes, long baselineKiB) {
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * static_cast<int64_t>(state.iterations()));
    // Client and server share the process, so the growth includes the client's buffers as well as
    // the server's.
    state.counters["peak_rss_growth_KiB"] =
        static_cast<double>(kestrin::bench::peakResidentSinceResetKiB() - baselineKiB);
}

void BM_WifiDownload(benchmark::State& state) {
    auto& f = fixture();
    platform::HTTPServer server([&] { return std::make_unique<kestrin::MyHTTPConnection>(f.backupFolder, "Backup.vqbx"); },
                                {});
    server.start();
    // Reset once the server is up, so that the growth counts the transfers and not the setup.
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
    auto reservations = std::make_shared<kestrin::UploadSpaceReservations>();
    platform::HTTPServer server(
        [&] { return std::make_unique<kestrin::MyHTTPUploadConnection>(f.uploadFolder, reservations); }, {});
    server.start();
    kestrin::bench::resetPeakResident();
    const long baseline = kestrin::bench::currentResidentKiB();
    for (auto _ : state) {
        if (!upload(server.port(), f.backup, f.size)) state.SkipWithError("upload refused");
        // The stored file is removed off the clock, so each upload begins without a file of that
        // name and the deletion is not timed.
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
        // Without this the next open would truncate the earlier upload, and freeing its blocks
        // would be timed.
        state.PauseTiming();
        fs::remove(f.floorFolder / "Up.vqbx");
        state.ResumeTiming();
    }
    report(state, f.size, baseline);
}

// Real time is used because much of the work runs on the server's threads, which the benchmark
// thread's CPU time would miss. The fixed count of 3 keeps a run at 3 GiB by default.
BENCHMARK(BM_WifiDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FloorDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WifiUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FloorUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
