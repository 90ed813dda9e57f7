#pragma once

#include <QFileInfo>
#include <QList>

// The order in which drop files were made. A drop's name is its computer's name, the time of
// day in ten-millionths of a second and its extension ("PC1.290000000000.trans"): the number
// gains a digit at 02:46:40 and starts again at midnight, so names alone do not sort in the
// order the files were made.

// One computer's drops: the time each file was written, then the number's length, then the
// number (whatever the kind of change), then the name.
bool madeBefore(const QFileInfo& a, const QFileInfo& b);

// The server's numbering order of the files in RW: by computer, compared without regard to case
// (as the names were compared before), and each computer's drops in the order it made them.
void sortDrops(QList<QFileInfo>& files);
