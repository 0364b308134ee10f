#pragma once

#include <optional>
#include <string>

namespace kestrin::backend {

// What a request asks of the backend, from its method and decoded path:
//   POST /classes/<class>            create a record
//   POST /classes/<class>/<id>       replace a record's values
//   GET  /classes/<class>/<id>       fetch a record
//   POST /files/<name>               upload a file
//   GET  /files/<url>                download a file
//   POST /functions/<name>           call a cloud function
//   GET  /connectivity               a small page that says the service is reached
// Every segment is plain (letters, digits, ".", "_", "-"; not "." or "..")
// and at most kMaxSegmentLength long. Pure: the parser of the request line.
struct BackendRoute {
    enum class Kind { CreateRecord, UpdateRecord, GetRecord, UploadFile, DownloadFile, CallFunction, Connectivity };
    static constexpr std::size_t kMaxSegmentLength = 128;

    Kind kind;
    std::string name;  // the class, the file's name or url, the function
    std::string id;    // the record's identifier

    static std::optional<BackendRoute> parse(const std::string& method, const std::string& path);
    // Whether the request sends a file body (else a JSON body or none).
    bool takesFile() const { return kind == Kind::UploadFile; }
    bool takesJSON() const { return kind == Kind::CreateRecord || kind == Kind::UpdateRecord || kind == Kind::CallFunction; }
};

}  // namespace kestrin::backend
