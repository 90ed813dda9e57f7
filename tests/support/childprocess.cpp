#include "childprocess.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

void endWithTest(QProcess& process) {
#ifdef Q_OS_LINUX
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test ended between fork and prctl: no signal will come.
        if (getppid() != parent)
            _exit(127);
    });
#else
    // Windows has no parent-death signal; the tests stop their children by id as everywhere.
    (void)process;
#endif
}
