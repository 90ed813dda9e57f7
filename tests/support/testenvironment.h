#pragma once

#include "platform/environment.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

// One program instance's machine for a test: its own program folder, TEMP and settings file
// under a temporary folder, and its own computer name. The clock can be moved forward.
class TestEnvironment : public Environment {
public:
    // root: an existing folder under which this instance's folders are made.
    TestEnvironment(const QString& root, const QString& computerName);

    double secondsSinceMidnight() const override;
    QDateTime now() const override;

    // Moves this instance's clock by the given seconds (may be negative).
    void advanceClock(double seconds) { m_offset += seconds; }
    void setFixedTime(const QDateTime& at) { m_fixed = at; }

private:
    double m_offset = 0;
    std::optional<QDateTime> m_fixed;
};

// Makes XDG_RUNTIME_DIR point at a private 0700 folder, so Qt does not warn in tests, and
// names the build's reader of files from outside.
void prepareTestRuntime();

// The share path through which a desk reaches <shareRoot>/<server>/<share>: "//server/share"
// on Linux, where the desk's "ShareRoot" setting maps it; on Windows, which has no share root
// and opens \\server\share itself, the folder through the machine's administrative share
// (//localhost/C$/...; the test runner gives Wine the same).
QString testSharePath(const QString& shareRoot, const QString& serverAndShare);

// A local folder as the same machine's administrative share: C:/a/b -> //localhost/C$/a/b.
QString adminSharePath(const QString& localFolder);
