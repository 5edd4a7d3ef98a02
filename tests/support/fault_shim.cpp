// Makes file system calls fail on purpose, for tests of every writer. Linked into a test (its
// symbols then come before the C library's) or loaded with LD_PRELOAD into a program the test
// starts; in the latter case VELLARO_FAULT arms it, "op:n:ERRNO:prefix" (see fault_injection.h).
// Only calls on paths under the prefix count, so the test's own output and Qt's internal pipes
// are never touched.
#include "fault_injection.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Holds the one fault in force, reached through thePlan() and touched only with planLock held.
// Arming replaces the whole struct, so counters and limits from an earlier fault do not leak into
// the next one.
struct Plan {
    VellaroFaultOp op = VELLARO_FAULT_WRITE;
    long long nth = 0;   // the call that fails first (1: the first); later ones fail as well
    long long room = -1; // with VELLARO_FAULT_ROOM: bytes that still fit
    int error = 0;
    std::string prefix;
    long long calls = 0;
    long long failures = 0;
};

// Tested before the lock is taken, so an unarmed call costs one atomic load and no lookup of its
// path.
std::atomic<bool> armed{false};
std::mutex planLock;

// Made on first use: the environment may arm the shim before the library's globals exist.
Plan& thePlan() {
    static Plan plan;
    return plan;
}

// RTLD_NEXT searches the objects after this one, so the wrappers below reach the C library's
// function; a plain lookup by name could find the wrapper itself and recurse without end.
template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Call with planLock held. It compares characters, not path components: "/tmp/a" also matches
// "/tmp/ab/x", while "/tmp/a/" keeps to that folder. An empty prefix matches nothing, which makes
// a reset plan harmless.
bool underPrefix(const std::string& path) {
    return !thePlan().prefix.empty() &&
           path.compare(0, thePlan().prefix.size(), thePlan().prefix) == 0;
}

// Asks /proc which file a descriptor refers to. Pipes and sockets give names such as "pipe:[123]",
// which cannot match a prefix that starts with a slash.
std::string pathOfFd(int fd) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t size = readlink(entry, target, sizeof target - 1);
    if (size <= 0)
        return {};
    // readlink does not terminate its result, so the length must come from its return value.
    return std::string(target, static_cast<size_t>(size));
}

// Joins text only: in /tmp/t, "a.txt" becomes "/tmp/t/a.txt", while symbolic links and ".." stay
// unresolved. The prefix must therefore be spelled the way the program reaches its files. A null
// path gives an empty text, which shouldFail lets pass.
std::string absolute(int dirfd, const char* path) {
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    std::string base;
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            base = cwd;
    } else {
        base = pathOfFd(dirfd);
    }
    return base + "/" + path;
}

// True when this call must fail; errno is then set.
bool shouldFail(VellaroFaultOp op, const std::string& path) {
    if (!armed.load(std::memory_order_acquire) || path.empty())
        return false;
    // Takes planLock itself, so no caller may hold it: the mutex is not recursive.
    const std::lock_guard<std::mutex> guard(planLock);
    if (thePlan().op != op || !underPrefix(path))
        return false;
    ++thePlan().calls;
    // With nth 3, calls 1 and 2 pass and calls 3, 4 and 5 fail, leaving calls at 5 and failures at
    // 3.
    if (thePlan().calls < thePlan().nth)
        return false;
    ++thePlan().failures;
    errno = thePlan().error;
    return true;
}

bool isWritingOpen(int flags) {
    // O_RDONLY is 0 and cannot be tested as a bit, so the access mode is masked out and compared.
    // A read-only open with O_CREAT counts too, since it may make a file.
    return (flags & O_CREAT) || (flags & O_ACCMODE) != O_RDONLY;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

int openCommon(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    if (isWritingOpen(flags) && shouldFail(VELLARO_FAULT_OPEN, absolute(dirfd, path)))
        return -1;
    // The name decides the signature, as AT_FDCWD alone does not: a program may pass it to openat,
    // which still needs the call with four arguments.
    if (dirfd == AT_FDCWD && std::strncmp(name, "openat", 6) != 0)
        return real<OpenFn>(name)(path, flags, mode);
    return real<OpenAtFn>(name)(dirfd, path, flags, mode);
}

void armFromEnvironment() {
    const char* text = std::getenv("VELLARO_FAULT");
    if (!text || !*text)
        return;
    char op[16] = {};
    long long number = 0;
    char error[16] = {};
    int consumed = 0;
    // "write:2:ENOSPC:/tmp/x" gives op "write", number 2, error "ENOSPC" and consumed 15, where
    // the prefix starts. %n is not counted in the result, hence 3. The prefix is the untouched
    // rest of the text, so it may contain colons.
    if (std::sscanf(text, "%15[a-z]:%lld:%15[A-Z]:%n", op, &number, error, &consumed) != 3)
        return;
    const char* prefix = text + consumed;
    // Stands for "EIO" and also for a name not listed below.
    int code = EIO;
    if (std::strcmp(error, "ENOSPC") == 0)
        code = ENOSPC;
    else if (std::strcmp(error, "EACCES") == 0)
        code = EACCES;
    else if (std::strcmp(error, "EROFS") == 0)
        code = EROFS;
    const std::string name = op;
    // The ERRNO field must be present for the text to parse, but its value is not used here:
    // vellaro_fault_room sets ENOSPC itself.
    if (name == "room") {
        vellaro_fault_room(number, prefix);
        return;
    }
    VellaroFaultOp which = VELLARO_FAULT_WRITE;
    if (name == "fsync")
        which = VELLARO_FAULT_FSYNC;
    else if (name == "close")
        which = VELLARO_FAULT_CLOSE;
    else if (name == "rename")
        which = VELLARO_FAULT_RENAME;
    else if (name == "open")
        which = VELLARO_FAULT_OPEN;
    vellaro_fault_arm(which, number, code, prefix);
}

// Runs when the program or library is loaded, before main, so a program started with LD_PRELOAD is
// armed without any code of its own.
__attribute__((constructor)) void initialise() {
    armFromEnvironment();
}

} // namespace

extern "C" {

void vellaro_fault_arm(VellaroFaultOp op, long long nth, int error, const char* pathPrefix) {
    const std::lock_guard<std::mutex> guard(planLock);
    thePlan() = Plan{};
    thePlan().op = op;
    thePlan().nth = nth < 1 ? 1 : nth;
    thePlan().error = error;
    thePlan().prefix = pathPrefix ? pathPrefix : "";
    // Set last, once the plan is complete. A call that sees the flag early still waits for
    // planLock before it reads the plan.
    armed.store(true, std::memory_order_release);
}

void vellaro_fault_room(long long bytes, const char* pathPrefix) {
    const std::lock_guard<std::mutex> guard(planLock);
    thePlan() = Plan{};
    thePlan().op = VELLARO_FAULT_ROOM;
    // With no room at all, the first write that is not empty already fails.
    thePlan().room = bytes < 0 ? 0 : bytes;
    thePlan().error = ENOSPC;
    thePlan().prefix = pathPrefix ? pathPrefix : "";
    armed.store(true, std::memory_order_release);
}

void vellaro_fault_disarm(void) {
    // The flag goes first, so new calls skip the plan. A call already past that test finds the
    // reset plan with its empty prefix and goes through. The counters are reset as well, so read
    // them before disarming.
    armed.store(false, std::memory_order_release);
    const std::lock_guard<std::mutex> guard(planLock);
    thePlan() = Plan{};
}

long long vellaro_fault_calls(void) {
    const std::lock_guard<std::mutex> guard(planLock);
    return thePlan().calls;
}

// With VELLARO_FAULT_ROOM only refused writes count here; the short write before them does not.
long long vellaro_fault_failures(void) {
    const std::lock_guard<std::mutex> guard(planLock);
    return thePlan().failures;
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (!armed.load(std::memory_order_acquire))
        return realWrite(fd, buffer, count);
    // Looked up before locking, so planLock is not held during the readlink.
    const std::string path = pathOfFd(fd);
    {
        const std::lock_guard<std::mutex> guard(planLock);
        // The lock is kept across the real write, so two threads cannot both spend the same
        // remaining bytes. With room 10, a write of 8 leaves 2, a write of 5 returns 2, and the
        // next one fails: calls is then 3 and failures 1.
        if (thePlan().op == VELLARO_FAULT_ROOM && underPrefix(path)) {
            ++thePlan().calls;
            // A full disk takes what fits, then refuses: a short write, then ENOSPC.
            if (thePlan().room <= 0 && count > 0) {
                ++thePlan().failures;
                errno = ENOSPC;
                return -1;
            }
            const size_t fits = count > static_cast<size_t>(thePlan().room)
                                    ? static_cast<size_t>(thePlan().room)
                                    : count;
            const ssize_t written = realWrite(fd, buffer, fits);
            // Only bytes really written use up room; an error of the real write leaves it
            // unchanged.
            if (written > 0)
                thePlan().room -= written;
            return written;
        }
    }
    // Outside the block above because shouldFail locks planLock again.
    if (shouldFail(VELLARO_FAULT_WRITE, path))
        return -1;
    return realWrite(fd, buffer, count);
}

int fsync(int fd) {
    static const auto realFsync = real<int (*)(int)>("fsync");
    // A failing call skips the real sync but leaves the written data in place. fdatasync shares
    // this counter: with nth 2, an fsync followed by an fdatasync fails at the second.
    if (armed.load(std::memory_order_acquire) && shouldFail(VELLARO_FAULT_FSYNC, pathOfFd(fd)))
        return -1;
    return realFsync(fd);
}

int fdatasync(int fd) {
    static const auto realFdatasync = real<int (*)(int)>("fdatasync");
    if (armed.load(std::memory_order_acquire) && shouldFail(VELLARO_FAULT_FSYNC, pathOfFd(fd)))
        return -1;
    return realFdatasync(fd);
}

// For an invalid descriptor fcntl returns -1, which passes the access test, but its path is empty,
// so the real close runs and reports the error.
int close(int fd) {
    static const auto realClose = real<int (*)(int)>("close");
    // Only files open for writing count: reading a folder or a file never fails to close.
    if (armed.load(std::memory_order_acquire) && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY &&
        shouldFail(VELLARO_FAULT_CLOSE, pathOfFd(fd))) {
        // The descriptor is gone either way, as after a real failed close.
        const int error = errno;
        realClose(fd);
        // The real close may change errno, so the injected value is put back for the caller.
        errno = error;
        return -1;
    }
    return realClose(fd);
}

// A failing rename moves nothing: the source keeps its name and an existing target its content. A
// move out of the prefix is not counted, as only the target is looked at.
int rename(const char* from, const char* to) {
    static const auto realRename = real<int (*)(const char*, const char*)>("rename");
    if (armed.load(std::memory_order_acquire) &&
        shouldFail(VELLARO_FAULT_RENAME, absolute(AT_FDCWD, to)))
        return -1;
    return realRename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto realRenameat = real<int (*)(int, const char*, int, const char*)>("renameat");
    if (armed.load(std::memory_order_acquire) &&
        shouldFail(VELLARO_FAULT_RENAME, absolute(toDir, to)))
        return -1;
    return realRenameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto realRenameat2 =
        real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    // A relative target is resolved against toDir, not the current folder. All three rename
    // functions advance the same counter.
    if (armed.load(std::memory_order_acquire) &&
        shouldFail(VELLARO_FAULT_RENAME, absolute(toDir, to)))
        return -1;
    return realRenameat2(fromDir, from, toDir, to, flags);
}

// The mode that follows the flags of an open that may create a file.
#define VELLARO_MODE_ARGUMENT(flags, mode)                                                         \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                         \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode = static_cast<mode_t>(va_arg(arguments, int));                                        \
        va_end(arguments);                                                                         \
    }

int open(const char* path, int flags, ...) {
    // Declares mode for the call below: the extra argument if flags has a bit of O_CREAT or
    // O_TMPFILE, otherwise 0. Reading an argument that was not passed would be undefined.
    VELLARO_MODE_ARGUMENT(flags, mode)
    return openCommon("open", AT_FDCWD, path, flags, mode);
}

// A symbol of its own, which programs built for large files may call instead of open; without this
// wrapper their opens would go uncounted.
int open64(const char* path, int flags, ...) {
    VELLARO_MODE_ARGUMENT(flags, mode)
    return openCommon("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    VELLARO_MODE_ARGUMENT(flags, mode)
    return openCommon("openat", dirfd, path, flags, mode);
}

// Passes its own name on, so openCommon picks the signature with a folder descriptor and looks up
// the matching real function.
int openat64(int dirfd, const char* path, int flags, ...) {
    VELLARO_MODE_ARGUMENT(flags, mode)
    return openCommon("openat64", dirfd, path, flags, mode);
}

} // extern "C"
