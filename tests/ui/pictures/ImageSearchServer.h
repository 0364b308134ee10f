/*
 * Plays the web search and the picture hosts for tests over real HTTP on the local machine. Tests
 * register answers in a shared state, and the handlers the HTTP server creates look them up by
 * request path, record what was asked and send a copy back. One mutex guards that state, since
 * tests and handlers use it from different threads. Constructing the object starts the server and
 * then writes its address into the app's settings, so it has to exist before the app sends a
 * request. Destroying it releases held pictures and stops the server but leaves the settings, so
 * later requests fail to connect.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/GoogleUtil.h"
#include "platform/backend/BackendCloudFunction.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/HTTPServer.h"

namespace kestrin::test {

// The search service and the picture hosts on a loopback port: the backend's
// "searchImages" answers a fixture per search text, the paged interface a
// fixture per start offset, and "/pictures/<name>" the bytes given. Requests
// are recorded in order. The device's settings point the app at it.
class ImageSearchServer {
public:
    // Tests fill this by position, as in {200, body}, so the order of the fields matters.
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        int delayMilliseconds = 0;
    };

    ImageSearchServer() {
        // The handler factory captures the shared state and not this object, so a handler never
        // depends on the server object's lifetime.
        auto state = state_;
        platform::HTTPServer::Options options;
        options.maxConnections = 32;
        server_ = std::make_unique<platform::HTTPServer>([state] { return std::make_unique<Handler>(state); }, options);
        platform::Error error;
        // A failed start is only remembered here; the fixture asserts on started() before a test
        // runs.
        started_ = server_->start(&error);
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        // Written after the start because base() contains the port the running server reports.
        defaults->setObject(platform::Value(base()), platform::BackendCloudFunction::kServerURLKey);
        defaults->setObject(platform::Value(base() + "/ajax/services/search/images"), GoogleUtil::kSearchURLKey);
    }
    ~ImageSearchServer() {
        // Must come before the stop: a handler holding back a picture would otherwise sit in its
        // wait for up to a minute.
        releasePictures();
        server_->stop();
    }

    bool started() const { return started_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }
    std::string pictureURL(const std::string& name) const { return base() + "/pictures/" + name; }

    // The backend's answer to a search text ("*" for any other text).
    void answerSearch(const std::string& text, Answer answer) {
        std::lock_guard lock(state_->mutex);
        // A second answer for the same text replaces the first, so a test can change the service's
        // mind between two searches.
        state_->searches[text] = std::move(answer);
    }
    // {"result": <result>} for the text.
    void answerSearchWithResult(const std::string& text, const nlohmann::json& result, int delay = 0) {
        answerSearch(text, {200, nlohmann::json{{"result", result}}.dump(), "application/json", delay});
    }
    // The paged interface's answer at a start offset.
    void answerPage(long start, Answer answer) {
        std::lock_guard lock(state_->mutex);
        state_->pages[start] = std::move(answer);
    }
    void servePicture(const std::string& name, const platform::Bytes& bytes, const std::string& type = "image/png") {
        std::lock_guard lock(state_->mutex);
        // The string serves as a byte container, so zero bytes inside a picture are kept.
        state_->pictures[name] = {200, std::string(bytes.begin(), bytes.end()), type, 0};
    }

    // Answers to pictures wait until releasePictures (at most a minute), so
    // that a screen can be seen while its picture is still loading.
    void holdPictures() {
        std::lock_guard lock(state_->mutex);
        state_->picturesHeld = true;
    }
    void releasePictures() {
        {
            // The lock ends with this inner block, before the waiting handlers are woken, so they
            // can take it at once.
            std::lock_guard lock(state_->mutex);
            state_->picturesHeld = false;
        }
        state_->released.notify_all();
    }

    // What was asked, in order: "search:<text>", "page:<start>", "picture:<name>".
    std::vector<std::string> requests() const {
        // Returns a copy made under the lock, so a test can walk through it while handlers go on
        // recording.
        std::lock_guard lock(state_->mutex);
        return state_->requests;
    }
    // The JSON bodies posted to the backend, in order.
    std::vector<nlohmann::json> postedParameters() const {
        std::lock_guard lock(state_->mutex);
        return state_->posted;
    }

    // A result item of the search service whose addresses are on this server.
    nlohmann::json item(const std::string& name, int width = 200, int height = 100) const {
        // The full picture and the preview share one address. Width and height are only what the
        // item claims; the picture served may have another size. Nothing is served under "/page/",
        // so the page address is there just to be valid.
        return {{"link", pictureURL(name)},
                {"mime", "image/png"},
                {"image",
                 {{"contextLink", base() + "/page/" + name},
                  {"thumbnailLink", pictureURL(name)},
                  {"width", width},
                  {"height", height}}}};
    }

private:
    // Shared by the server object and its handlers, and alive until the last of them is gone. The
    // mutex guards all the other fields, and `released` signals the end of `picturesHeld`.
    struct State {
        mutable std::mutex mutex;
        std::map<std::string, Answer> searches;
        std::map<long, Answer> pages;
        std::map<std::string, Answer> pictures;
        std::vector<std::string> requests;
        std::vector<nlohmann::json> posted;
        bool picturesHeld = false;
        std::condition_variable released;
    };

    class Handler : public platform::HTTPConnectionHandler {
    public:
        explicit Handler(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool supportsMethod(const std::string& method, const std::string&) override {
            return method == "GET" || method == "POST";
        }
        // A body may arrive in several pieces, so they are gathered here and parsed only in
        // responseFor.
        void processBodyData(std::string_view chunk) override { body_.append(chunk); }
        std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override {
            std::optional<Answer> answer;
            {
                // The picture branch waits on a condition variable, which has to unlock this while
                // it sleeps; other handlers and the test can then go on using the state.
                std::unique_lock lock(state_->mutex);
                if (head.path == "/functions/searchImages") {
                    // With exceptions turned off, a malformed body gives a discarded value. It is
                    // still recorded, and the search text counts as empty.
                    auto parameters = nlohmann::json::parse(body_, nullptr, false);
                    state_->posted.push_back(parameters);
                    const std::string text =
                        parameters.is_object() && parameters.contains("searchString") &&
                                parameters["searchString"].is_string()
                            ? parameters["searchString"].get<std::string>()
                            : "";
                    state_->requests.push_back("search:" + text);
                    auto found = state_->searches.find(text);
                    // "*" is tried only after the exact text has failed, so a specific answer wins
                    // over the general one.
                    if (found == state_->searches.end()) found = state_->searches.find("*");
                    if (found != state_->searches.end()) answer = found->second;
                } else if (head.path == "/ajax/services/search/images") {
                    const auto at = head.target.find("&start=");
                    // Skips the 7 characters of "&start=" and reads digits up to the next sign:
                    // "&start=16&tbs=iar:s" gives 16. An address without a start is recorded as
                    // -1.
                    const long start = at == std::string::npos ? -1 : std::atol(head.target.c_str() + at + 7);
                    state_->requests.push_back("page:" + std::to_string(start));
                    if (auto found = state_->pages.find(start); found != state_->pages.end()) answer = found->second;
                } else if (head.path.rfind("/pictures/", 0) == 0) {
                    const std::string name = head.path.substr(10);
                    // Recorded before the wait, so a test can see that a picture was asked for
                    // while it is still held back.
                    state_->requests.push_back("picture:" + name);
                    // Passes straight through when nothing is held. After a minute it goes on
                    // regardless. The picture is looked up only afterwards, so one registered
                    // during the wait is still found.
                    state_->released.wait_for(lock, std::chrono::minutes(1), [&] { return !state_->picturesHeld; });
                    if (auto found = state_->pictures.find(name); found != state_->pictures.end()) answer = found->second;
                }
            }
            // Done before either return, so that a further request to the same handler does not
            // start with the old body.
            body_.clear();
            if (!answer) return std::nullopt;
            // The lock is already released and the answer copied, so a slow reply delays neither
            // other requests nor the test.
            if (answer->delayMilliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(answer->delayMilliseconds));
            return platform::HTTPResponse::data(answer->status, answer->body, answer->contentType);
        }

    private:
        std::shared_ptr<State> state_;
        std::string body_;
    };

    // Declared before the server, so it is ready when the constructor copies it and is destroyed
    // after the server.
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<platform::HTTPServer> server_;
    bool started_ = false;
};

}  // namespace kestrin::test
