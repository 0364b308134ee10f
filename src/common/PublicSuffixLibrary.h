#pragma once

#include <optional>
#include <string>

#include <libpsl.h>

// The public suffix library, loaded by the first look-up of a domain instead
// of at every start of the app (with the text libraries it brings along it
// is a sizeable part of what a start would load). The functions are resolved
// once and kept for the life of the process. Safe on any thread.
struct PublicSuffixLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const PublicSuffixLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<PublicSuffixLibrary> load(const std::string& soname, std::string* reason);

    decltype(&::psl_builtin) psl_builtin = nullptr;
    decltype(&::psl_free) psl_free = nullptr;
    decltype(&::psl_is_public_suffix2) psl_is_public_suffix2 = nullptr;
    decltype(&::psl_latest) psl_latest = nullptr;
    decltype(&::psl_registrable_domain) psl_registrable_domain = nullptr;
};
