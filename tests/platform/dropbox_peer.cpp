// A second device for the cloud-storage client's tests: links the account of
// a user name with its own credential, on its own device folder and the
// shared cloud folder, and runs one command a line from standard input,
// answering one line each on standard output.
//
//   dropbox_peer DEVICE_FOLDER CLOUD_FOLDER APP_KEY USER_NAME
//   write PATH TEXT   -> "written PATH REVISION" | "error PATH CODE"   (creates or updates)
//   remove PATH       -> "removed PATH" | "error PATH CODE"
//   ping              -> "pong"
//   quit
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: dropbox_peer DEVICE_FOLDER CLOUD_FOLDER APP_KEY USER_NAME\n";
        return 2;
    }
    platform::MainRunLoop::makeCurrentThreadMain();
    platform::DeviceFolder::setHome(argv[1]);
    platform::DeviceFolder::setCloud(argv[2]);
    auto accounts = platform::DropboxAccounts::open(argv[2]);
    auto granted = accounts ? accounts->authorize(argv[4]) : std::nullopt;
    if (!granted) {
        std::cout << "start error" << std::endl;
        return 1;
    }
    auto account = std::make_shared<platform::DropboxAccount>(
        granted->first.userID, platform::DropboxAccount::Info{}, granted->second, nullptr);
    auto fileSystem = platform::DropboxFileSystem::make(account, argv[3]);
    if (!fileSystem) {
        std::cout << "start error" << std::endl;
        return 1;
    }
    std::cout << "ready " << account->userID() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, text;
        words >> command >> text;
        const auto path = platform::DropboxPath::fromString(text);
        if (command == "quit") break;
        if (command == "ping") {
            std::cout << "pong" << std::endl;
        } else if (command == "write" && path) {
            std::string content;
            std::getline(words, content);
            const auto local = platform::DeviceFolder::tmp() / "peer-upload";
            std::ofstream(local, std::ios::trunc) << content.substr(content.empty() ? 0 : 1);
            platform::Error error;
            auto file = fileSystem->openFile(*path, &error);
            if (!file && error.code == platform::kDropboxErrorNotFound) file = fileSystem->createFile(*path, &error);
            auto written = file ? file->writeContentsOfFile(local, &error) : std::nullopt;
            if (written) std::cout << "written " << text << " " << written->revision << std::endl;
            else std::cout << "error " << text << " " << error.code << std::endl;
        } else if (command == "remove" && path) {
            platform::Error error;
            if (fileSystem->deletePath(*path, &error)) std::cout << "removed " << text << std::endl;
            else std::cout << "error " << text << " " << error.code << std::endl;
        } else {
            std::cout << "unknown" << std::endl;
        }
    }
    fileSystem->stop();
    return 0;
}
