/*
 * Gives a helper program its arguments and a byte-exact standard output. On Windows it reads the
 * wide command line and switches stdout to binary mode; on other systems it decodes argv with the
 * file-name encoding.
 */
#include "platform/programio.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace ProgramIo {

QStringList arguments(int argc, char* argv[]) {
    QStringList result;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return result;
    // Entry 0 is the program's own name, skipped as on the argv path.
    for (int i = 1; i < count; ++i)
        result << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i)
        result << QFile::decodeName(argv[i]);
#endif
    return result;
}

void rawStandardOutput() {
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

} // namespace ProgramIo
