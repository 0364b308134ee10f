/*
 * Quotes and runs shell command lines, reads and rewrites texts, and compares a run's output with
 * an expected file. runAndCompare ties the helpers together: it captures the output, checks the
 * exit status first, and compares the texts only after a status of 0.
 */
#include "tests/support/ScriptRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace kestrin::test {

std::string ScriptRun::shellQuoted(const std::string& text) {
    std::string out = "'";
    // A single quote closes the quoting, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int ScriptRun::runCommandLine(const std::string& command, std::string* output) {
    // The deleter closes the pipe if append throws; release below gives the pointer up, so pclose
    // runs once.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) return -1;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        if (output) output->append(buffer, read);
    }
    const int status = pclose(pipe.release());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty text.
std::string ScriptRun::readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ScriptRun::replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty text is found at every position, so the loop below would not end.
    if (from.empty()) return text;
    // The search goes on after the inserted text, so what was put in is not replaced again: "a" to
    // "aa" turns "aa" into "aaaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool ScriptRun::runAndCompare(const std::string& kestrin, const std::filesystem::path& script,
                              const std::filesystem::path& expected, const std::string& arguments,
                              const TextChange& rewrite, const TextChange& normalise) {
    std::string printed;
    const int status = runCommandLine(
        shellQuoted(kestrin) + " --script " + shellQuoted(script.string()) + (arguments.empty() ? "" : " " + arguments),
        &printed);
    const std::string actual = rewrite ? rewrite(printed) : printed;
    if (status != 0) {
        std::cerr << "kestrin ended with status " << status << " on " << script << "\n" << actual;
        return false;
    }
    const auto same = [&](const std::string& text) { return normalise ? normalise(text) : text; };
    if (same(actual) != same(readText(expected))) {
        const std::filesystem::path out = expected.stem().string() + ".actual";
        // The text is saved rewritten but not normalised.
        std::ofstream(out, std::ios::binary) << actual;
        std::cerr << "the printed screens differ from " << expected << "; see " << std::filesystem::absolute(out)
                  << "\n";
        return false;
    }
    return true;
}

}  // namespace kestrin::test
