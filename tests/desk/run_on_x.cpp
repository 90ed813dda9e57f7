// Runs a test program on an X server of its own with a window manager (see XServer), so that
// message boxes take and give back the activation as on a desk computer:
//     run_on_x <test program> [arguments...]
// Where Xvfb or twm cannot start: a failure when every real part is required, otherwise
// CTest's "skipped" exit code.

#include "support/childprocess.h"
#include "support/realparts.h"
#include "support/xserver.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: run_on_x <test program> [arguments...]\n");
        return 2;
    }
    XServer x;
    if (!x.start()) {
        std::fprintf(stderr, "%s: no X server for this test: %s\n",
                     realPartsRequired() ? "FAIL" : "SKIP", qPrintable(x.errorString()));
        return realPartsRequired() ? 1 : kSkipReturnCode;
    }
    std::printf("Running on display %s with twm\n", qPrintable(x.display()));
    std::fflush(stdout);
    QProcess test;
    endWithTest(test);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = arguments.takeFirst();
    test.start(program, arguments);
    if (!test.waitForStarted(30000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return 1;
    }
    test.waitForFinished(-1);
    x.stop();
    return test.exitStatus() == QProcess::NormalExit ? test.exitCode() : 1;
}
