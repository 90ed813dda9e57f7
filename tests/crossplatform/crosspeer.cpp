// One side of the Linux/Windows test: built for both, run by tst_crossplatform on Linux
// directly and under Wine. Each mode prints what it found as UTF-8 lines.
//   crosspeer serve <root> <folder> <first nr> <count> <total>
//   crosspeer desk <root> <db path> <computer> <first nr> <count> <total>
//       a server (or desk) instance over the folder drops <count> shooters numbered from
//       <first nr>, and works until its local database holds <total>; prints those rows
//   crosspeer write <folder>   the exchange's files made by this platform's writers
//   crosspeer read <folder>    those files as this platform's readers take them

#include "cardlayout/startkortfile.h"
#include "exchange/competition.h"
#include "exchange/transactionfile.h"
#include "platform/codepage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const QString kSep = QStringLiteral("\t");

void print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString shooterName(long nr) {
    return QStringLiteral("Åsa Öberg-Älv %1").arg(nr);
}

int work(Instance& in, long first, long count, long total) {
    // A desk may come up before the server has made the folder's counters: it tries again.
    QElapsedTimer loading;
    loading.start();
    in.ex->loadDatabaseFolder();
    while (!in.ex->databaseOk && loading.elapsed() < 60000) {
        QThread::msleep(500);
        in.ex->loadDatabaseFolder();
    }
    if (!in.ex->databaseOk) {
        print(QStringLiteral("error: the database folder did not load"));
        return 2;
    }
    for (long nr = first; nr < first + count; ++nr)
        if (!in.drop(newShooter(nr, 1, shooterName(nr), QStringLiteral("Jaktklubben Ådalen")))) {
            print(QStringLiteral("error: drop %1 failed").arg(nr));
            return 2;
        }
    QElapsedTimer t;
    t.start();
    while (in.rows().size() < total && t.elapsed() < 180000) {
        in.ex->onApplyTick();
        in.ex->onStartNumberTick();
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    for (const QString& row : in.rows())
        print(row);
    return in.rows().size() == total ? 0 : 1;
}

bool writeFiles(const QString& folder) {
    using namespace TransactionFile;
    const QString trans = folder + QStringLiteral("/DESK1.123456789.trans");
    const QString counter = folder + QStringLiteral("/current.trans");
    bool ok = !writeFile(trans, encode(newShooter(7, 2, shooterName(7)), kSep)).isError();
    ok = ok && !writeFile(counter, encode({"1", "42", "2.1.150", "*END"}, kSep)).isError();
    // Rewritten in place: the second write replaces the first.
    ok = ok && !writeFile(counter, encode({"2", "42", "2.1.150", "*END"}, kSep)).isError();
    ok = ok && StartkortFile::writeDefault(StartkortFile::pathIn(folder),
                                           QStringLiteral("www.jaktstig.se"));
    QFile export1252(folder + QStringLiteral("/Export.txt"));
    ok = ok && export1252.open(QIODevice::WriteOnly) &&
         export1252.write(encodeWindows1252(QStringLiteral("Åsa Öberg\tÄlgbanan\t€ 10\r\n"))) > 0;
    return ok;
}

void readFiles(const QString& folder) {
    using namespace TransactionFile;
    for (const char* name : {"DESK1.123456789.trans", "current.trans"}) {
        const FirstLine line = readFirstLine(folder + QLatin1Char('/') + QLatin1String(name));
        print(QLatin1String(name) + QStringLiteral(": ") +
              (line.complete ? line.line : "<incomplete>"));
    }
    const auto lines = StartkortFile::readLines(StartkortFile::pathIn(folder));
    print(QStringLiteral("Startkort.INI: ") +
          (lines ? lines->join(QStringLiteral(" | ")) : "<none>"));
    QFile export1252(folder + QStringLiteral("/Export.txt"));
    print(QStringLiteral("Export.txt: ") + (export1252.open(QIODevice::ReadOnly)
                                                ? decodeWindows1252(export1252.readAll())
                                                : QStringLiteral("<none>")));
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // The lines go out as they are, with no CR added.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    if (mode == QLatin1String("serve") && a.size() == 7) {
        Instance srv(a[2], QStringLiteral("SRV"), a[3]);
        return work(srv, a[4].toLong(), a[5].toLong(), a[6].toLong());
    }
    if (mode == QLatin1String("desk") && a.size() == 8) {
        Instance desk(a[2], a[4], a[3]);
        return work(desk, a[5].toLong(), a[6].toLong(), a[7].toLong());
    }
    if (mode == QLatin1String("write") && a.size() == 3)
        return writeFiles(a[2]) ? 0 : 1;
    if (mode == QLatin1String("read") && a.size() == 3) {
        readFiles(a[2]);
        return 0;
    }
    print(QStringLiteral("usage: crosspeer serve|desk|write|read ..."));
    return 2;
}
