#pragma once

// Thread-safety annotations: clang checks them (-Wthread-safety), other
// compilers see nothing. A member marked KESTRIN_GUARDED_BY(mutex_) is read
// and written only with mutex_ held; a function marked KESTRIN_REQUIRES(mutex_)
// is called with it held, one marked KESTRIN_EXCLUDES(mutex_) without.

#if defined(__clang__)
#define KESTRIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KESTRIN_THREAD_ANNOTATION(x)
#endif

#define KESTRIN_CAPABILITY(name) KESTRIN_THREAD_ANNOTATION(capability(name))
#define KESTRIN_SCOPED_CAPABILITY KESTRIN_THREAD_ANNOTATION(scoped_lockable)
#define KESTRIN_GUARDED_BY(x) KESTRIN_THREAD_ANNOTATION(guarded_by(x))
#define KESTRIN_PT_GUARDED_BY(x) KESTRIN_THREAD_ANNOTATION(pt_guarded_by(x))
#define KESTRIN_REQUIRES(...) KESTRIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define KESTRIN_ACQUIRE(...) KESTRIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KESTRIN_RELEASE(...) KESTRIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define KESTRIN_TRY_ACQUIRE(...) KESTRIN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define KESTRIN_EXCLUDES(...) KESTRIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define KESTRIN_ASSERT_CAPABILITY(x) KESTRIN_THREAD_ANNOTATION(assert_capability(x))
#define KESTRIN_RETURN_CAPABILITY(x) KESTRIN_THREAD_ANNOTATION(lock_returned(x))
#define KESTRIN_NO_THREAD_SAFETY_ANALYSIS KESTRIN_THREAD_ANNOTATION(no_thread_safety_analysis)
