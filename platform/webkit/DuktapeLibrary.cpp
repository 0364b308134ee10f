/*
 * Binds the Duktape functions the script context uses at run time instead of at link time. load
 * opens a library by name and fills a table of function pointers; shared answers the process-wide
 * table for the library name fixed at build time. DOMScriptContext::create asks for it with a
 * reason before anything calls through it.
 */
#include "platform/webkit/DuktapeLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace platform {

namespace {

// The library's interface version, read from the installed library at
// configuration: the headers the app is built with describe this one.
constexpr const char* kDuktapeSoname = KESTRIN_DUKTAPE_SONAME;

}  // namespace

std::optional<DuktapeLibrary> DuktapeLibrary::load(const std::string& soname, std::string* reasonOut) {
    // Collects what the resolve calls report; it is judged once, after the last of them.
    std::string reason;
    void* handle = openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    DuktapeLibrary d;
    // The string and the member must name the same function, since the member's type comes from
    // that function's declaration in duktape.h. Using a further function takes both a member in
    // the header and a line here; without the line its pointer stays nullptr.
    resolveDynamicFunction(handle, "duk_create_heap", d.duk_create_heap, reason);
    resolveDynamicFunction(handle, "duk_def_prop", d.duk_def_prop, reason);
    resolveDynamicFunction(handle, "duk_destroy_heap", d.duk_destroy_heap, reason);
    // duk_eval is a macro with no symbol to look up, so the function beneath it is resolved and
    // DuktapeLibrary::eval supplies the flags.
    resolveDynamicFunction(handle, "duk_eval_raw", d.duk_eval_raw, reason);
    resolveDynamicFunction(handle, "duk_get_lstring", d.duk_get_lstring, reason);
    resolveDynamicFunction(handle, "duk_get_pointer", d.duk_get_pointer, reason);
    resolveDynamicFunction(handle, "duk_get_prop_string", d.duk_get_prop_string, reason);
    resolveDynamicFunction(handle, "duk_get_type_mask", d.duk_get_type_mask, reason);
    resolveDynamicFunction(handle, "duk_is_object", d.duk_is_object, reason);
    resolveDynamicFunction(handle, "duk_pop", d.duk_pop, reason);
    resolveDynamicFunction(handle, "duk_pop_2", d.duk_pop_2, reason);
    resolveDynamicFunction(handle, "duk_push_array", d.duk_push_array, reason);
    resolveDynamicFunction(handle, "duk_push_boolean", d.duk_push_boolean, reason);
    resolveDynamicFunction(handle, "duk_push_c_function", d.duk_push_c_function, reason);
    resolveDynamicFunction(handle, "duk_push_global_object", d.duk_push_global_object, reason);
    resolveDynamicFunction(handle, "duk_push_global_stash", d.duk_push_global_stash, reason);
    resolveDynamicFunction(handle, "duk_push_int", d.duk_push_int, reason);
    resolveDynamicFunction(handle, "duk_push_lstring", d.duk_push_lstring, reason);
    resolveDynamicFunction(handle, "duk_push_null", d.duk_push_null, reason);
    resolveDynamicFunction(handle, "duk_push_object", d.duk_push_object, reason);
    resolveDynamicFunction(handle, "duk_push_pointer", d.duk_push_pointer, reason);
    resolveDynamicFunction(handle, "duk_push_string", d.duk_push_string, reason);
    resolveDynamicFunction(handle, "duk_push_this", d.duk_push_this, reason);
    resolveDynamicFunction(handle, "duk_put_prop_index", d.duk_put_prop_index, reason);
    resolveDynamicFunction(handle, "duk_put_prop_string", d.duk_put_prop_string, reason);
    resolveDynamicFunction(handle, "duk_safe_call", d.duk_safe_call, reason);
    resolveDynamicFunction(handle, "duk_safe_to_lstring", d.duk_safe_to_lstring, reason);
    resolveDynamicFunction(handle, "duk_set_prototype", d.duk_set_prototype, reason);
    resolveDynamicFunction(handle, "duk_to_string", d.duk_to_string, reason);
    // A table is handed out only when complete, so callers need not test single members.
    if (!dynamicLibraryResolved(reason, soname, reasonOut)) return std::nullopt;
    return d;
}

const DuktapeLibrary* DuktapeLibrary::shared(std::string* reason) {
    return sharedDynamicLibrary<DuktapeLibrary>(kDuktapeSoname, reason);
}

}  // namespace platform
