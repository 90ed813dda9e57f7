/* A test-only file-system shim, loaded with LD_PRELOAD: every file call on a path that begins
 * with $VIZA_SLOW_PREFIX takes $VIZA_SLOW_MS milliseconds (default 6000) longer while the file
 * $VIZA_SLOW_FLAG exists. It stages a network share that hangs, as SMB does in a Wi-Fi blip.
 * With VIZA_SLOW_MS=forever the first such call never returns while the flag exists (a
 * hard-mounted share whose call hangs), and every later call goes through. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Resolves libc's `access` through `RTLD_NEXT` instead of the exported `access` below.
   `maybe_slow` uses it to test the flag, and calling the wrapped `access` would recurse back into
   `maybe_slow`. */
static int real_access(const char* path, int mode) {
    static int (*fn)(const char*, int);
    if (!fn)
        fn = (int (*)(const char*, int))dlsym(RTLD_NEXT, "access");
    return fn(path, mode);
}

static void note_slowed_call(void);

static void maybe_slow(const char* path) {
    const char* prefix = getenv("VIZA_SLOW_PREFIX");
    const char* flag = getenv("VIZA_SLOW_FLAG");
    /* Slowing is off unless the prefix is set and non-empty and a flag path is set. Only the path
       string is compared; `dirfd` is never resolved, so a relative path is slowed only if it
       itself begins with the prefix. */
    if (!path || !prefix || !*prefix || !flag || strncmp(path, prefix, strlen(prefix)) != 0)
        return;
    /* The flag is checked on every call, so creating or deleting that file starts or ends the
       outage while the process keeps running. */
    if (real_access(flag, F_OK) != 0)
        return;
    /* Counted before any delay, so a call that then hangs is still counted. */
    note_slowed_call();
    const char* ms = getenv("VIZA_SLOW_MS");
    if (ms && strcmp(ms, "forever") == 0) {
        static int hanging = 0;
        /* The test-and-set returns the old value: the first caller sees 0 and hangs, while every
           later caller sees 1 and goes straight through. The flag is never reset, so once the hang
           ends, no call hangs again. */
        if (__sync_lock_test_and_set(&hanging, 1))
            return;
        struct timespec step = {0, 100000000L};
        /* Polls the flag every 100 ms and returns soon after the file is removed. */
        while (real_access(flag, F_OK) == 0)
            nanosleep(&step, NULL);
        return;
    }
    /* Unset gives 6000; "2500" gives `{2, 500000000}`. Non-numeric text parses as 0, which means
       no delay. */
    long delay = ms ? atol(ms) : 6000;
    struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
    /* `nanosleep` stores the remaining time in `t` when a signal interrupts it, so the loop sleeps
       out the full delay. */
    while (nanosleep(&t, &t) != 0) {
    }
}

/* Declares a function-local static pointer with the wrapped function's own type and resolves the
   next definition on the first call. Each wrapper has its own pointer. */
#define REAL(name) \
    static __typeof__(&name) real_##name; \
    if (!real_##name) \
        real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name);

int open(const char* path, int flags, ...) {
    REAL(open);
    mode_t mode = 0;
    /* The variadic mode is read only when `O_CREAT` or `O_TMPFILE` is set, since only then does
       the caller pass one. Otherwise 0 is forwarded. */
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    /* The delay comes before the real call, so the caller blocks as on a hanging share and the
       operation still happens afterwards. */
    maybe_slow(path);
    return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    REAL(open64);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    maybe_slow(path);
    return real_open64(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    REAL(openat);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    maybe_slow(path);
    return real_openat(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    REAL(openat64);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    maybe_slow(path);
    return real_openat64(dirfd, path, flags, mode);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buf) {
    REAL(statx);
    maybe_slow(path);
    return real_statx(dirfd, path, flags, mask, buf);
}

int stat(const char* path, struct stat* buf) {
    REAL(stat);
    maybe_slow(path);
    return real_stat(path, buf);
}

int stat64(const char* path, struct stat64* buf) {
    REAL(stat64);
    maybe_slow(path);
    return real_stat64(path, buf);
}

int lstat(const char* path, struct stat* buf) {
    REAL(lstat);
    maybe_slow(path);
    return real_lstat(path, buf);
}

int lstat64(const char* path, struct stat64* buf) {
    REAL(lstat64);
    maybe_slow(path);
    return real_lstat64(path, buf);
}

int fstatat(int dirfd, const char* path, struct stat* buf, int flags) {
    REAL(fstatat);
    maybe_slow(path);
    return real_fstatat(dirfd, path, buf, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) {
    REAL(fstatat64);
    maybe_slow(path);
    return real_fstatat64(dirfd, path, buf, flags);
}

int access(const char* path, int mode) {
    maybe_slow(path);
    return real_access(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
    REAL(faccessat);
    maybe_slow(path);
    return real_faccessat(dirfd, path, mode, flags);
}

int rename(const char* from, const char* to) {
    REAL(rename);
    /* Only the source path decides whether a rename is slowed. */
    maybe_slow(from);
    return real_rename(from, to);
}

int renameat2(int olddirfd, const char* from, int newdirfd, const char* to, unsigned int flags) {
    REAL(renameat2);
    maybe_slow(from);
    return real_renameat2(olddirfd, from, newdirfd, to, flags);
}

int unlink(const char* path) {
    REAL(unlink);
    maybe_slow(path);
    return real_unlink(path);
}

int mkdir(const char* path, mode_t mode) {
    REAL(mkdir);
    maybe_slow(path);
    return real_mkdir(path, mode);
}

int rmdir(const char* path) {
    REAL(rmdir);
    maybe_slow(path);
    return real_rmdir(path);
}

DIR* opendir(const char* path) {
    REAL(opendir);
    maybe_slow(path);
    return real_opendir(path);
}

/* Slowed calls made on the process's main thread (the window's): a test reads the count with
 * dlsym(RTLD_DEFAULT, "viza_slowshare_main_thread_calls") and expects none while the share
 * hangs. The main thread's id is the process id. */
#include <stdatomic.h>
#include <sys/syscall.h>

/* Static storage starts at zero. The counter is atomic because slowed calls can come from any
   thread. */
static atomic_long main_thread_calls;

static void note_slowed_call(void) {
    /* On Linux, only the main thread's thread id equals the process id. */
    if ((pid_t)syscall(SYS_gettid) == getpid())
        atomic_fetch_add(&main_thread_calls, 1);
}

/* Non-static and unmangled, so a test can find it by name with `dlsym`. */
long viza_slowshare_main_thread_calls(void) {
    return atomic_load(&main_thread_calls);
}
