// A second device for the record store's tests: runs a record store in its
// own process, on its own device folder and the shared cloud folder, driven
// by one command a line on standard input, answering one line per event on
// standard output.
//
//   cloud_record_peer DEVICE_FOLDER CLOUD_FOLDER
//   init                      -> "init ok" | "init error CODE"
//   save IDENTIFIER           -> "saved RECORD_NAME" | "save error CODE"  (an ITEM whose ITEM_ID is IDENTIFIER)
//   touch RECORD_NAME VALUE   -> fetches the record, sets its ITEM_ID, saves: "touched" | "touch error CODE"
//   fetch                     -> "initblock", "update ITEM_ID", "delete RECORD_NAME" ..., "fetched ok" | "fetched error CODE"
//   deletedata                -> "deleted 1" | "deleted 0"
//   watch                     -> "watching", then "push ZONE" for each push that reaches this device
//   ping                      -> "pong" (every earlier command's lines came before)
//   quit
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKPushReceiver.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sync/cloudkit/AAPLCloudManager.h"

namespace {

using kestrin::AAPLCloudManager;

std::mutex outputMutex;

void say(const std::string& line) {
    std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

std::string codeOf(const std::optional<platform::Error>& error) { return error ? std::to_string(error->code) : "0"; }

struct Peer {
    std::shared_ptr<AAPLCloudManager> manager;
    std::shared_ptr<platform::CKPushReceiver> pushes;
    bool quit = false;

    void handle(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "init") {
            manager->initCloudKitWithCompletion([](bool ok, std::optional<platform::Error> error) {
                say(ok ? "init ok" : "init error " + codeOf(error));
            });
        } else if (command == "save") {
            std::string identifier;
            words >> identifier;
            auto record = manager->recordWithType("ITEM");
            if (!record) return say("save error nozone");
            record->setObjectForKey("ITEM_ID", platform::CKRecordValue(identifier));
            manager->saveRecord(record, [](std::shared_ptr<platform::CKRecord> saved, std::optional<platform::Error> error) {
                say(saved ? "saved " + saved->recordID().recordName() : "save error " + codeOf(error));
            });
        } else if (command == "touch") {
            std::string name, value;
            words >> name >> value;
            auto self = manager;
            manager->fetchRecordWithID(name, [self, value](std::shared_ptr<platform::CKRecord> record,
                                                           std::optional<platform::Error> error) {
                if (!record) return say("touch error " + codeOf(error));
                record->setObjectForKey("ITEM_ID", platform::CKRecordValue(value));
                self->saveRecord(record, [](std::shared_ptr<platform::CKRecord> saved, std::optional<platform::Error> error) {
                    say(saved ? "touched" : "touch error " + codeOf(error));
                });
            });
        } else if (command == "fetch") {
            manager->fetchAllRecordSinceLastTokenWithInitBlock(
                [] { say("initblock"); },
                [](std::shared_ptr<platform::CKRecord> record) {
                    const auto* identifier = record->objectForKey("ITEM_ID");
                    say("update " + (identifier && identifier->string() ? *identifier->string() : std::string("?")));
                },
                [](platform::CKRecordID recordID) { say("delete " + recordID.recordName()); },
                [](std::optional<platform::Error> error) { say(error ? "fetched error " + codeOf(error) : "fetched ok"); });
        } else if (command == "deletedata") {
            manager->deleteCloudKitDataWithCompletion([](bool ok) { say(ok ? "deleted 1" : "deleted 0"); });
        } else if (command == "watch") {
            platform::Error error;
            pushes = platform::CKPushReceiver::start(
                AAPLCloudManager::kCloudKitContainerIdentifier,
                [](const platform::Value& payload) { say("push " + payload["ck"]["fet"]["zid"].stringOr("?")); },
                &error);
            say(pushes ? "watching" : "watch error " + std::to_string(error.code));
        } else if (command == "ping") {
            say("pong");
        } else if (command == "quit") {
            quit = true;
        } else {
            say("unknown " + command);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cloud_record_peer DEVICE_FOLDER CLOUD_FOLDER\n";
        return 2;
    }
    platform::DeviceFolder::setHome(argv[1]);
    platform::DeviceFolder::setCloud(argv[2]);
    platform::MainRunLoop::makeCurrentThreadMain();
    Peer peer;
    auto services = AAPLCloudManager::appServices();
    services.showAlert = [](const std::string& title, const std::string&) { say("alert " + title); };
    peer.manager = std::make_shared<AAPLCloudManager>(std::move(services));
    peer.manager->setTokenURL(platform::DeviceFolder::library() / AAPLCloudManager::kTokenFileName);

    // Commands are read on their own thread and handled on the main queue,
    // as the app's own work is.
    std::thread reader([&peer] {
        std::string line;
        while (std::getline(std::cin, line)) {
            platform::DispatchQueue::main()->async([&peer, line] { peer.handle(line); });
            if (line == "quit") return;
        }
        platform::DispatchQueue::main()->async([&peer] { peer.quit = true; });
    });
    platform::MainRunLoop::runUntil([&peer] { return peer.quit; }, 600);
    peer.pushes.reset();
    reader.join();
    return 0;
}
