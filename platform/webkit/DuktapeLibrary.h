#pragma once

#include <optional>
#include <string>

#include <duktape.h>

namespace platform {

// The script engine, loaded by the first script context made instead of at
// every start of the app. The functions the page scripts' context calls are
// resolved once and kept for the life of the process; the header's macros
// over them are the members below of the same meaning. Safe on any thread.
struct DuktapeLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const DuktapeLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<DuktapeLibrary> load(const std::string& soname, std::string* reason);

    // duk_eval: evaluates the source on top of the stack, replacing it with the result.
    void eval(duk_context* ctx) const {
        duk_eval_raw(ctx, nullptr, 0, 1 /* arguments */ | DUK_COMPILE_EVAL | DUK_COMPILE_NOFILENAME);
    }
    // duk_is_null_or_undefined.
    bool isNullOrUndefined(duk_context* ctx, duk_idx_t index) const {
        return (duk_get_type_mask(ctx, index) & (DUK_TYPE_MASK_NULL | DUK_TYPE_MASK_UNDEFINED)) != 0;
    }
    // duk_safe_to_string.
    const char* safeToString(duk_context* ctx, duk_idx_t index) const {
        return duk_safe_to_lstring(ctx, index, nullptr);
    }

    decltype(&::duk_create_heap) duk_create_heap = nullptr;
    decltype(&::duk_def_prop) duk_def_prop = nullptr;
    decltype(&::duk_destroy_heap) duk_destroy_heap = nullptr;
    decltype(&::duk_eval_raw) duk_eval_raw = nullptr;
    decltype(&::duk_get_lstring) duk_get_lstring = nullptr;
    decltype(&::duk_get_pointer) duk_get_pointer = nullptr;
    decltype(&::duk_get_prop_string) duk_get_prop_string = nullptr;
    decltype(&::duk_get_type_mask) duk_get_type_mask = nullptr;
    decltype(&::duk_is_object) duk_is_object = nullptr;
    decltype(&::duk_pop) duk_pop = nullptr;
    decltype(&::duk_pop_2) duk_pop_2 = nullptr;
    decltype(&::duk_push_array) duk_push_array = nullptr;
    decltype(&::duk_push_boolean) duk_push_boolean = nullptr;
    decltype(&::duk_push_c_function) duk_push_c_function = nullptr;
    decltype(&::duk_push_global_object) duk_push_global_object = nullptr;
    decltype(&::duk_push_global_stash) duk_push_global_stash = nullptr;
    decltype(&::duk_push_int) duk_push_int = nullptr;
    decltype(&::duk_push_lstring) duk_push_lstring = nullptr;
    decltype(&::duk_push_null) duk_push_null = nullptr;
    decltype(&::duk_push_object) duk_push_object = nullptr;
    decltype(&::duk_push_pointer) duk_push_pointer = nullptr;
    decltype(&::duk_push_string) duk_push_string = nullptr;
    decltype(&::duk_push_this) duk_push_this = nullptr;
    decltype(&::duk_put_prop_index) duk_put_prop_index = nullptr;
    decltype(&::duk_put_prop_string) duk_put_prop_string = nullptr;
    decltype(&::duk_safe_call) duk_safe_call = nullptr;
    decltype(&::duk_safe_to_lstring) duk_safe_to_lstring = nullptr;
    decltype(&::duk_set_prototype) duk_set_prototype = nullptr;
    decltype(&::duk_to_string) duk_to_string = nullptr;
};

}  // namespace platform
