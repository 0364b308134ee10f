/*
 * Fills a table of ICU function pointers at run time. load() opens the common library, resolves
 * its functions, then does the same for the internationalization library, and answers a table only
 * when both steps succeed. shared() hands load() to the process-wide helper with the names built
 * from the header version, and loadInBackground() merely calls shared() early on another thread.
 */
#include "platform/foundation/UnicodeLibrary.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/DynamicLibrary.h"

namespace platform {

namespace {

// The exported name of a function: the headers turn each name into the
// versioned one (u_charType into u_charType_72), so the name is spelt after
// that expansion.
#define KESTRIN_UNICODE_NAME_TEXT(name) #name
// The extra level lets the argument expand before # turns it into text: with version 72 headers,
// U_ICU_VERSION_MAJOR_NUM becomes "72" and not its own name.
#define KESTRIN_UNICODE_NAME(name) KESTRIN_UNICODE_NAME_TEXT(name)
#define KESTRIN_UNICODE_RESOLVE(handle, library, function, reason) \
    resolveDynamicFunction(handle, KESTRIN_UNICODE_NAME(function), library.function, reason)

// The libraries of the version the headers describe.
constexpr const char* kCommonSoname = "libicuuc.so." KESTRIN_UNICODE_NAME(U_ICU_VERSION_MAJOR_NUM);
constexpr const char* kI18nSoname = "libicui18n.so." KESTRIN_UNICODE_NAME(U_ICU_VERSION_MAJOR_NUM);

// A function added to the struct needs a line here or in resolveI18n, by the library that exports
// it; otherwise its pointer stays null although load() succeeds.
void resolveCommon(void* handle, UnicodeLibrary& u, std::string& reason) {
    KESTRIN_UNICODE_RESOLVE(handle, u, u_charType, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_foldCase, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_getIntPropertyValue, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_isdigit, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_strFoldCase, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_strFromUTF8WithSub, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_strToLower, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, u_strToUpper, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, unorm2_getDecomposition, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, unorm2_getNFCInstance, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, unorm2_getNFDInstance, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, unorm2_getNFKDInstance, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, unorm2_normalize, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ubrk_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ubrk_first, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ubrk_next, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ubrk_open, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ubrk_setUText, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, utext_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, utext_openUTF8, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucnv_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucnv_open, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucnv_toUChars, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uloc_getDefault, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uloc_getDisplayCountry, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uloc_getDisplayName, reason);
}

// Calendars, date formats and regular expressions are exported by the second library, so they are
// looked up through its own handle.
void resolveI18n(void* handle, UnicodeLibrary& u, std::string& reason) {
    KESTRIN_UNICODE_RESOLVE(handle, u, ucal_add, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucal_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucal_get, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucal_open, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, ucal_setMillis, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, udat_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, udat_format, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, udat_open, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uregex_close, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uregex_matches, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uregex_open, reason);
    KESTRIN_UNICODE_RESOLVE(handle, u, uregex_setText, reason);
}

#undef KESTRIN_UNICODE_RESOLVE
#undef KESTRIN_UNICODE_NAME
#undef KESTRIN_UNICODE_NAME_TEXT

}  // namespace

std::optional<UnicodeLibrary> UnicodeLibrary::load(const std::string& commonSoname, const std::string& i18nSoname,
                                                   std::string* reasonOut) {
    UnicodeLibrary u;
    // Gathers the outcome of the lookups, judged once after each library's whole list; the
    // caller's reasonOut may be null.
    std::string reason;
    void* common = openDynamicLibrary(commonSoname, reasonOut);
    if (!common) return std::nullopt;
    resolveCommon(common, u, reason);
    // Leaves before the second library is opened. The handle is not closed here, nor is it on
    // success, where the pointers in the table depend on it.
    if (!dynamicLibraryResolved(reason, commonSoname, reasonOut)) return std::nullopt;
    void* i18n = openDynamicLibrary(i18nSoname, reasonOut);
    if (!i18n) return std::nullopt;
    resolveI18n(i18n, u, reason);
    if (!dynamicLibraryResolved(reason, i18nSoname, reasonOut)) return std::nullopt;
    return u;
}

const UnicodeLibrary* UnicodeLibrary::shared(std::string* reason) {
    return sharedDynamicLibraryOf<UnicodeLibrary>(
        [](std::string* loadReason) { return load(kCommonSoname, kI18nSoname, loadReason); }, reason);
}

void UnicodeLibrary::loadInBackground() {
    static std::once_flag started;
    // The catch sits inside the callable so that a failed thread start still counts as done; an
    // exception leaving call_once would make the next call try again.
    std::call_once(started, [] {
        try {
            // Detached because nothing joins it, and destroying a joinable std::thread ends the
            // process. The result is dropped: only the loading matters.
            std::thread([] { (void)shared(); }).detach();
        } catch (const std::system_error&) {
            // Loaded at the first use instead.
        }
    });
}

}  // namespace platform
