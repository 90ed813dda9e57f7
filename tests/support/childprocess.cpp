#include "childprocess.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#else
#include "platform/processlimits.h"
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
    // A job object of its own with no limits but its end: the system closes it when the test
    // process ends, however it ends, and so ends the child and all it started.
    ProcessLimits::apply(process, ProcessLimits::Limits());
#endif
}
