// Clang's thread-safety attributes, for the locks the compiler checks: a
// member marked ZK_GUARDED_BY(lock_) may be read or written only with lock_
// held, a function marked ZK_REQUIRES(lock_) only be called so. Clang with
// -Wthread-safety reports every access that breaks this at compile time;
// other compilers see nothing. The locks themselves are platform/mutex.h's.
#pragma once

#if defined(__clang__)
#define ZK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZK_THREAD_ANNOTATION(x)
#endif

#define ZK_CAPABILITY(name) ZK_THREAD_ANNOTATION(capability(name))
#define ZK_SCOPED_CAPABILITY ZK_THREAD_ANNOTATION(scoped_lockable)
#define ZK_GUARDED_BY(lock) ZK_THREAD_ANNOTATION(guarded_by(lock))
#define ZK_PT_GUARDED_BY(lock) ZK_THREAD_ANNOTATION(pt_guarded_by(lock))
#define ZK_REQUIRES(...) ZK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ZK_EXCLUDES(...) ZK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ZK_ACQUIRE(...) ZK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ZK_RELEASE(...) ZK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ZK_TRY_ACQUIRE(...) ZK_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ZK_RETURN_CAPABILITY(lock) ZK_THREAD_ANNOTATION(lock_returned(lock))
#define ZK_NO_THREAD_SAFETY_ANALYSIS ZK_THREAD_ANNOTATION(no_thread_safety_analysis)
