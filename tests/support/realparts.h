#pragma once

#include <QString>
#include <QTest>

// Real parts a test starts itself (cupsd, chromium, LibreOffice, Xvfb, the program under
// test...). Where the README's test command and CI run, VIZA_REQUIRE_PARTS=1 and a missing part
// fails the test with its name; run by hand without it, the test is skipped and the program ends
// with CTest's SKIP_RETURN_CODE, so it is listed as Skipped and never as Passed.

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE of every test).
constexpr int kSkipReturnCode = 77;

bool realPartsRequired();
// Remembers that a part was missing, for the program's exit code.
void noteMissingPart(const QString& why);
// QTest::qExec's result, or kSkipReturnCode when nothing failed but a part was missing.
int exitCodeWithParts(int qtestResult);

// In a test function: the part named by `why` is missing.
#define VIZA_MISSING_PART(why)                                                                     \
    do {                                                                                           \
        const QString vizaWhy_ = (why);                                                            \
        noteMissingPart(vizaWhy_);                                                                 \
        if (realPartsRequired())                                                                   \
            QFAIL(qPrintable(QStringLiteral("a real part the test needs is missing "               \
                                            "(VIZA_REQUIRE_PARTS=1): ") +                          \
                             vizaWhy_));                                                           \
        QSKIP(qPrintable(vizaWhy_));                                                               \
    } while (false)

// QTEST_MAIN and QTEST_GUILESS_MAIN, ending with exitCodeWithParts.
#define VIZA_TEST_MAIN_WITH(TestObject, setup)                                                     \
    int main(int argc, char* argv[]) {                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        setup TestObject tc;                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return exitCodeWithParts(QTest::qExec(&tc, argc, argv));                                   \
    }
#define VIZA_TEST_MAIN(TestObject) VIZA_TEST_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
#define VIZA_TEST_GUILESS_MAIN(TestObject)                                                         \
    VIZA_TEST_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
