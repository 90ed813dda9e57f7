#include "childprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endWithTest(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test ended between fork and prctl: no signal will come.
        if (getppid() != parent)
            _exit(127);
    });
}
