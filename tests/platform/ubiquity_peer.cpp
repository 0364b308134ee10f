// A second device for the cloud document container's tests: runs a sync agent
// in its own process, on its own device folder and the shared cloud folder,
// driven by one command a line on standard input, answering one line each on
// standard output. PATH is relative to the container; waits are bounded.
//
//   ubiquity_peer DEVICE_FOLDER CLOUD_FOLDER
//   write PATH TEXT          -> "written PATH"      (atomically, TEXT is the rest of the line)
//   remove PATH              -> "removed PATH"
//   uploaded PATH            -> "uploaded PATH" once the service holds the local copy | "timeout PATH"
//   content PATH TEXT        -> "content PATH" once the local copy reads TEXT | "timeout PATH"
//   versions PATH N          -> "versions PATH N" once N unresolved conflict versions lie beside it | "timeout PATH"
//   network on|off           -> "network on" | "network off"
//   ping                     -> "pong"
//   quit
#include <atomic>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSFileVersion.h"
#include "platform/ubiquity/UbiquityLocalScan.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/SettleUntil.h"

namespace {

using kestrin::test::settleUntil;
namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    const auto bytes = platform::NSFileManager::contentsAtPath(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("\x01missing");
}

bool isUploaded(const platform::UbiquitySyncAgent& agent, const std::string& path) {
    const auto known = agent.knownFiles();
    const auto found = known->find(path);
    if (found == known->end()) return false;
    const auto& entry = found->second.entry;
    platform::UbiquityLocalScan::LocalFile file;
    return entry.version > 0 && entry.localVersion == entry.version &&
           platform::UbiquityLocalScan::stat(agent.containerURL() / path, file) &&
           file.sameAs(entry.localModifiedNs, entry.localSize, entry.localInode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ubiquity_peer DEVICE_FOLDER CLOUD_FOLDER\n";
        return 2;
    }
    platform::MainRunLoop::makeCurrentThreadMain();
    auto network = std::make_shared<std::atomic<bool>>(true);
    platform::Error error;
    auto agent = platform::UbiquitySyncAgent::start(kestrin::test::ubiquityConfiguration(argv[1], argv[2], network), &error);
    if (!agent) {
        std::cout << "start error " << error.code << std::endl;
        return 1;
    }
    const fs::path root = agent->containerURL();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, path;
        words >> command >> path;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (command == "write") {
            platform::NSFileManager::createDirectoryAtPath((root / path).parent_path());
            platform::NSFileManager::writeAtomically(root / path, platform::Bytes(rest.begin(), rest.end()));
            std::cout << "written " << path << std::endl;
        } else if (command == "remove") {
            std::error_code ignored;
            fs::remove(root / path, ignored);
            std::cout << "removed " << path << std::endl;
        } else if (command == "uploaded") {
            const bool done = settleUntil([&] { return isUploaded(*agent, path); });
            std::cout << (done ? "uploaded " : "timeout ") << path << std::endl;
        } else if (command == "content") {
            const bool done = settleUntil([&] { return readText(root / path) == rest; });
            std::cout << (done ? "content " : "timeout ") << path << std::endl;
        } else if (command == "versions") {
            const size_t wanted = std::stoul(rest);
            const bool done = settleUntil(
                [&] { return platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(root / path).size() == wanted; });
            std::cout << (done ? "versions " + path + " " + rest : "timeout " + path) << std::endl;
        } else if (command == "network") {
            network->store(path == "on");
            std::cout << "network " << path << std::endl;
        } else if (command == "ping") {
            std::cout << "pong" << std::endl;
        } else if (command == "quit") {
            break;
        }
    }
    agent->stop();
    return 0;
}
