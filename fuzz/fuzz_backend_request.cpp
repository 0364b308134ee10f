// Requests to the sharing backend: the route of a method and path, the JSON
// body, the times it is handed, and the outbox message made of a record;
// and, on the client side, the records and file values the service answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "backend-server/BackendJSONBody.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRoute.h"
#include "backend-server/BackendServerClock.h"
#include "platform/backend/BackendFile.h"
#include "platform/backend/BackendObject.h"
#include "platform/backend/BackendRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = kestrin::fuzz::textOf(data, size);
    // "<method> <path>\n<body>"
    const size_t lineEnd = input.find('\n');
    const std::string line = input.substr(0, lineEnd);
    const std::string body = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    const size_t space = line.find(' ');
    const std::string method = line.substr(0, space);
    const std::string path = space == std::string::npos ? std::string() : line.substr(space + 1);

    if (const auto route = kestrin::backend::BackendRoute::parse(method, path)) {
        for (const std::string* segment : {&route->name, &route->id}) {
            if (segment->find('/') != std::string::npos || *segment == "." || *segment == "..") __builtin_trap();
        }
    }
    (void)kestrin::backend::BackendServerClock::parse(line);
    if (const auto object = kestrin::backend::BackendJSONBody::parseObject(body)) {
        if (!object->is_object()) __builtin_trap();
        const std::string message = kestrin::backend::BackendOutbox::message(*object, path, line);
        // Every header stays on its line: the head ends at the first empty line only.
        const size_t headEnd = message.find("\r\n\r\n");
        if (headEnd == std::string::npos) __builtin_trap();
        for (size_t i = 0; i < headEnd; ++i) {
            if ((message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) ||
                (message[i] == '\r' && message[i + 1] != '\n')) __builtin_trap();
        }
        const auto record = platform::BackendObject::fromService("SenderRequest", *object);
        if (record) {
            if (!platform::BackendRequest::isPlainSegment(record->objectId())) __builtin_trap();
            for (const auto& [key, value] : object->items()) {
                if (const auto file = record->fileForKey(key); file && !platform::BackendRequest::isPlainSegment(file->url()))
                    __builtin_trap();
            }
        }
    }
    nlohmann::json result;
    platform::Error error;
    (void)platform::BackendRequest::parseAnswer(body, 200, &result, &error);
    return 0;
}
