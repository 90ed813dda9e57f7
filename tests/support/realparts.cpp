/*
 * Tracks whether any external part was missing, so a passing run exits with CTest's skip code
 * unless VIZA_REQUIRE_PARTS is exactly 1.
 */
#include "realparts.h"

#include <cstdio>

namespace {
bool partMissing = false;
}

bool realPartsRequired() {
    return qEnvironmentVariable("VIZA_REQUIRE_PARTS") == QLatin1String("1");
}

void noteMissingPart(const QString& why) {
    partMissing = true;
    std::fprintf(stderr, "missing real part: %s\n", qPrintable(why));
}

int exitCodeWithParts(int qtestResult) {
    if (qtestResult == 0 && partMissing && !realPartsRequired())
        return kSkipReturnCode;
    return qtestResult;
}
