#pragma once

#include <QStringList>

// What a helper program the program starts (the reader of files from outside) needs to hear
// its arguments and to answer on its standard output exactly.
namespace ProgramIo {

// The program's arguments after its own name, as they were given whatever their letters: on
// Windows from the wide command line (the 8-bit argv holds only the letters of the system's
// code page, so a file name with others would not be found).
QStringList arguments(int argc, char* argv[]);

// Standard output carries bytes unchanged (on Windows it would turn "\n" into "\r\n").
void rawStandardOutput();

} // namespace ProgramIo
