#include "huge_page_heap.h"

// Included first: it is what defines __GLIBC__.
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellaro {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

const char* const Tunables = "GLIBC_TUNABLES";
const char* const HugePageTunable = "glibc.malloc.hugetlb";
// Set for the restarted program only; holds what GLIBC_TUNABLES was before.
const char* const RestartMark = "VELLARO_HUGE_PAGE_RESTART";

// "always" needs no request and "never" refuses it; only "madvise" gains from asking.
bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

bool namesLargeFile(char** argv) {
    for (char** argument = argv + 1; *argument; ++argument) {
        struct stat status {};
        if (::stat(*argument, &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_size >= LargeInputBytes)
            return true;
    }
    return false;
}

} // namespace

void RestartWithHugePageHeap(char** argv) {
    // After the restart: the tunable has been read, and the programs this one starts (the FTP
    // client, a browser) get the environment as it was.
    if (const char* original = std::getenv(RestartMark)) {
        if (*original == '=')
            setenv(Tunables, original + 1, 1);
        else
            unsetenv(Tunables);
        unsetenv(RestartMark);
        return;
    }
    const char* before = std::getenv(Tunables);
    // The user set the tunable, one way or the other.
    if ((before && std::strstr(before, HugePageTunable)) || !argv || !argv[0] ||
        !namesLargeFile(argv))
        return;
    if (!hugePagesOnRequest())
        return;
    const std::string previous = before ? before : "";
    const std::string value =
        (previous.empty() ? std::string() : previous + ":") + HugePageTunable + "=1";
    // "=" and the value when there was one, so that an empty value is told from none.
    const std::string mark = before ? "=" + previous : "-";
    if (setenv(RestartMark, mark.c_str(), 1) != 0 || setenv(Tunables, value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed, so nothing changes.
    unsetenv(RestartMark);
    if (before)
        setenv(Tunables, previous.c_str(), 1);
    else
        unsetenv(Tunables);
}

#else

void RestartWithHugePageHeap(char**) {}

#endif

} // namespace vellaro
