#pragma once

#include <QProcess>

// Every child a test starts (the program under test, cupsd, Xvfb, twm, a browser...) gets
// SIGTERM from the kernel when the test process ends, also when it is aborted (qFatal, a crash,
// CTest's timeout) before its fixtures can stop the child by its id. SIGTERM, so Xvfb and cupsd
// still remove their own sockets and lock files.
//
// Linux sends the signal when the thread that started the child ends: start children from the
// thread that lives as long as they do (the test's main thread). On Windows the child is ended
// outright (a job object closed with the test), with everything it started.
void endWithTest(QProcess& process);
