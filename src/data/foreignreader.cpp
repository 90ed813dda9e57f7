/*
 * Runs the reader program on one file as a child process and turns what it leaves behind into a
 * Result. read starts it with row and time arguments, sends both outputs to files in a temporary
 * folder, applies ProcessLimits and polls every 100 ms, killing it when either file grows past
 * outputBytes or the deadline passes. Afterwards causes are tried in order: a stop made here, a
 * limit or crash, a nonzero exit code, an oversized or malformed reply, then a refusal in the
 * reply; only past all of them is the result ok.
 */
#include "data/foreignreader.h"

#include "platform/processlimits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace ForeignReader {

namespace {

// Function-local static holding the path set by setProgram; empty means the program beside the
// application.
QString& programOverride() {
    static QString path;
    return path;
}

// The first lines of the reader's error output, for the log.
QString errorHead(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Only the first 400 bytes and their first two lines are used, control characters become
    // spaces and each line is cut to 200 characters: "a\tb\n\nc" gives "a b", the blank second
    // line being dropped.
    QStringList lines = QString::fromUtf8(f.read(400)).split(QLatin1Char('\n'));
    lines = lines.mid(0, 2);
    for (QString& line : lines) {
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        line = line.trimmed().left(200);
    }
    lines.removeAll(QString());
    return lines.join(QStringLiteral(" / "));
}

// Why the reader ended otherwise than with exit code 0, when a limit or a crash ended it.
QString stopText(const QProcess& reader) {
    switch (ProcessLimits::stoppedBy(reader)) {
    case ProcessLimits::Stop::Time:
        return QStringLiteral("läsningen tog för lång tid");
    case ProcessLimits::Stop::Output:
        return QStringLiteral("läsningen gav för mycket data");
    case ProcessLimits::Stop::Memory:
        return QStringLiteral("läsningen avbröts (minnet tog slut eller filen är skadad)");
    case ProcessLimits::Stop::None:
        break;
    }
    if (reader.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("läsningen avbröts (%1)").arg(ProcessLimits::crashName(reader));
    // Empty when neither a limit nor a crash explains the end, so read falls through to the
    // exit-code message.
    return QString();
}

QString refusalText(const ForeignExchange::Reply& reply, const Limits& limits) {
    const QString& table = reply.refusedTable;
    const QString row = QString::number(reply.refusedRow);
    switch (reply.refusal) {
    case ForeignExchange::Refusal::TooManyRows:
        return QStringLiteral("tabellen %1 har fler än %2 rader").arg(table).arg(limits.maxRows);
    case ForeignExchange::Refusal::BadDate:
        return QStringLiteral("tabellen %1 har ett ogiltigt datum på rad %2").arg(table, row);
    case ForeignExchange::Refusal::BadNumber:
        return QStringLiteral("tabellen %1 har ett ogiltigt tal på rad %2").arg(table, row);
    case ForeignExchange::Refusal::NotATable:
        return QStringLiteral("%1 är ingen vanlig tabell").arg(table);
    case ForeignExchange::Refusal::TooSlow:
        return QStringLiteral("läsningen av tabellen %1 tog för lång tid").arg(table);
    case ForeignExchange::Refusal::TooLarge:
        return QStringLiteral("tabellen %1 har ett för långt värde på rad %2").arg(table, row);
    case ForeignExchange::Refusal::None:
        break;
    }
    return QString();
}

Result failed(const QString& failure, const QString& detail = QString()) {
    Result r;
    r.failure = failure;
    r.detail = detail;
    return r;
}

} // namespace

QString program() {
    if (!programOverride().isEmpty())
        return programOverride();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("viza-read-foreign.exe");
#else
    const QString name = QStringLiteral("viza-read-foreign");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void setProgram(const QString& path) {
    programOverride() = path;
}

Result read(const QString& file, const QStringList& tables, const Limits& limits) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return failed(QStringLiteral("ingen tillfällig mapp (%1)").arg(dir.errorString()));
    const QString outPath = dir.filePath(QStringLiteral("out"));
    const QString errPath = dir.filePath(QStringLiteral("err"));

    QProcess reader;
    reader.setProgram(program());
    // The reader is told half the wall-clock seconds, at least 1: with the default 30 it gets 15,
    // with 1 it still gets 1, keeping its own limit below the deadline kept here.
    reader.setArguments(QStringList{QStringLiteral("--max-rows"), QString::number(limits.maxRows),
                                    QStringLiteral("--seconds"),
                                    QString::number(qMax(1, limits.seconds / 2)), file} +
                        tables);
    // No input is given and both outputs go to files in the temporary folder, which is removed
    // with dir when read returns.
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(outPath);
    reader.setStandardErrorFile(errPath);
    ProcessLimits::apply(reader, {limits.cpuSeconds, limits.memoryBytes, limits.outputBytes});
    reader.start();
    if (!reader.waitForStarted(10000))
        return failed(QStringLiteral("läsprogrammet kan inte startas"),
                      reader.program() + QStringLiteral(": ") + reader.errorString());

    // Waits for the reader in short steps, watching the clock and the size of what it writes
    // (where the system cannot limit it).
    const QDeadlineTimer deadline(qint64(limits.seconds) * 1000);
    QString stopped;
    // Each step waits at most 100 ms, so a stop is noticed within about that time; the second
    // state test catches a reader that ended during the wait.
    while (reader.state() != QProcess::NotRunning && !reader.waitForFinished(100)) {
        if (reader.state() == QProcess::NotRunning)
            break;
        if (QFileInfo(outPath).size() > limits.outputBytes ||
            QFileInfo(errPath).size() > limits.outputBytes)
            stopped = QStringLiteral("läsningen gav för mycket data");
        else if (deadline.hasExpired())
            stopped = QStringLiteral("läsningen tog mer än %1 sekunder").arg(limits.seconds);
        if (!stopped.isEmpty()) {
            reader.kill();
            reader.waitForFinished(5000);
            break;
        }
    }
    // The error output head goes into detail for every outcome except a malformed reply, where the
    // parse reason takes its place.
    const QString detail = errorHead(errPath);
    if (!stopped.isEmpty())
        return failed(stopped, detail);
    // Limits and crashes are reported before the exit code, so a reader stopped by ProcessLimits
    // gets its limit text rather than a bare error number.
    if (reader.exitStatus() == QProcess::CrashExit || reader.exitCode() != 0) {
        const QString stop = stopText(reader);
        if (!stop.isEmpty())
            return failed(stop, detail);
    }
    if (reader.exitCode() != 0)
        return failed(QStringLiteral("läsprogrammet slutade med fel %1").arg(reader.exitCode()),
                      detail);

    QFile out(outPath);
    // The size is checked again before readAll, so no more than outputBytes is loaded into memory.
    if (!out.open(QIODevice::ReadOnly) || out.size() > limits.outputBytes)
        return failed(QStringLiteral("läsningen gav för mycket data"), detail);
    Result result;
    QString why;
    if (!ForeignExchange::parse(out.readAll(), tables, limits.maxRows, result.reply, why))
        return failed(QStringLiteral("läsprogrammets svar är felaktigt"), why);
    // A well-formed refusal is still a failure, reported with the Swedish text naming the table
    // and the row or maxRows.
    if (result.reply.refusal != ForeignExchange::Refusal::None)
        return failed(refusalText(result.reply, limits), detail);
    result.ok = true;
    result.detail = detail;
    return result;
}

} // namespace ForeignReader
