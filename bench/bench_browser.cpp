// The private browser's page load and fill: a 2 MiB login page fetched from a
// local server, parsed, given a script heap, and filled at the login's and
// the password's paths. The floor is the same page fetched with libcurl and
// parsed with libxml2's HTML parser alone, run in turn with the load and
// fill. The load and fill should stay within 1.5x the floor ("x_floor", the
// median of the per-round ratios).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <string>

#include <curl/curl.h>
#include <libxml/HTMLparser.h>
#include <microhttpd.h>

#include "BenchDeviceFolder.h"
#include "BenchAlternated.h"
#include "BenchFloors.h"
#include "browser/WebFormScripts.h"
#include "platform/webkit/DOMScriptContext.h"
#include "platform/webkit/HTMLDocument.h"
#include "platform/webkit/WebPageEngine.h"

namespace {

using kestrin::bench::BenchFloors;

constexpr std::size_t kPageBytes = 2u << 20;

// A sign-in page of about 2 MiB: a form near the top, then articles.
const std::string& loginPage() {
    static const std::string page = [] {
        std::string html = "<html><head><title>Sign in</title></head><body><div id=login><form method=post>"
                           "<input name=user><input type=password name=pw><input type=submit value=Go></form></div>";
        for (int n = 0; html.size() < kPageBytes; ++n) {
            html += "<div class=article><h2>News " + std::to_string(n) + "</h2><p>Items stay encrypted on the "
                    "device; <a href=/more>read more</a> about <b>backups</b> and sync.</p><ul><li>one</li>"
                    "<li>two</li></ul></div>";
        }
        return html + "</body></html>";
    }();
    return page;
}

MHD_Result servePage(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*, size_t*,
                     void**) {
    const std::string& page = loginPage();
    MHD_Response* response =
        MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, "Content-Type", "text/html");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

// A bare server of the page on 127.0.0.1, for the whole run.
struct PageServer {
    MHD_Daemon* daemon = nullptr;
    std::string url;
    PageServer() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &servePage, nullptr,
                                  MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_END);
        const MHD_DaemonInfo* info = daemon ? MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
        url = "http://127.0.0.1:" + std::to_string(info ? info->port : 0) + "/login";
    }
    ~PageServer() {
        if (daemon) MHD_stop_daemon(daemon);
    }
};

PageServer& server() {
    static PageServer shared;
    return shared;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The floor's round: the page fetched with libcurl and parsed with libxml2.
double fetchAndParseAlone(const std::string& url) {
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    xmlDoc* doc = htmlReadMemory(body.data(), static_cast<int>(body.size()), url.c_str(), nullptr,
                                 HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
    return BenchFloors::since(start);
}

// The measure's round: the page loaded, parsed, given a script heap and
// filled; an error's text, or empty.
std::string loadAndFill(const std::string& url, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    platform::WebRequest request;
    request.url = url;
    platform::WebResponse response;
    platform::Error error;
    std::atomic<bool> cancelled{false};
    if (!platform::WebPageEngine::loadNow(request, cancelled, &response, &error))
        return error.localizedDescription();
    auto document = platform::HTMLDocument::parse(
        std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()), response.url, {},
        &error);
    auto scripts = document ? platform::DOMScriptContext::create(*document) : nullptr;
    if (!scripts) return "the page did not parse";
    scripts->evaluate(kestrin::WebFormScripts::fillScript("ann", "id(\"login\")/form[1]/input[1]"));
    scripts->evaluate(kestrin::WebFormScripts::fillScript("p'w\\\n", "id(\"login\")/form[1]/input[2]"));
    benchmark::DoNotOptimize(document->value(document->elementsByTagName("input")[1]));
    seconds = BenchFloors::since(start);
    return {};
}

// The load and fill and the floor's fetch and parse, in turn.
void BM_BrowserLoadAndFillBesideFloor(benchmark::State& state) {
    kestrin::bench::BenchDeviceFolder device("browser");
    const std::string url = server().url;
    std::string failure;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)), [&] { return fetchAndParseAlone(url); },
            [&] {
                double seconds = 0;
                const std::string error = loadAndFill(url, seconds);
                if (!error.empty() && failure.empty()) failure = error;
                return seconds;
            });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    state.counters["page_KiB"] = static_cast<double>(loginPage().size()) / 1024;
    if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_BrowserLoadAndFillBesideFloor)
    ->Arg(21)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
