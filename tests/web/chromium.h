#pragma once

// Debian's chromium, headless, as a real browser for the results page: loads a page, lets its
// script run for a while of virtual time and hands back the rendered DOM. Its own profile
// folder; stopped by its process id. A browser that is installed but crashes, hangs or gives
// no page is a failure of the test, never a skip.

#include "support/childprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

struct Chromium {
    QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QString error;

    bool available() const { return !program.isEmpty(); }

    // The DOM after the page has run for budgetMs of virtual time (network waits pause it);
    // `whileRunning` is called on this thread until the browser ends.
    QString dumpDom(const QString& url, int budgetMs,
                    const std::function<void()>& whileRunning = {}) {
        QTemporaryDir profile;
        QProcess p;
        endWithTest(p);
        p.setProgram(program);
        p.setArguments(
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + profile.path(),
             QStringLiteral("--virtual-time-budget=") + QString::number(budgetMs),
             QStringLiteral("--dump-dom"), url});
        p.start();
        if (!p.waitForStarted(10000)) {
            error = QStringLiteral("chromium did not start: ") + p.errorString();
            return QString();
        }
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 90000) {
            p.waitForFinished(50);
            QCoreApplication::processEvents();
            if (whileRunning)
                whileRunning();
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill(); // by its process id
            p.waitForFinished(5000);
            error = QStringLiteral("chromium did not finish");
            return QString();
        }
        const QString dom = QString::fromUtf8(p.readAllStandardOutput());
        if (dom.isEmpty())
            error = QStringLiteral("chromium gave no page: ") +
                    QString::fromLocal8Bit(p.readAllStandardError()).left(400);
        return dom;
    }
};
