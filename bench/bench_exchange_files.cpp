// Writes and reads back 20,000 transaction files through CompetitionDatabase, next to the same
// bytes written and read with plain file calls.
#include "data/competitiondatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kFiles = 20000;

// Builds the 13 fields of one transaction for start number i: a leading keyword, a select naming
// the row, five name/value pairs and the end marker, so a readback that keeps every field yields
// exactly 13 items.
QStringList fieldsFor(int i) {
    return {QStringLiteral("new"),
            QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(i),
            QStringLiteral("StartNr"),
            QString::number(i),
            QStringLiteral("Klass"),
            QStringLiteral("3"),
            QStringLiteral("Namn"),
            QStringLiteral("Skytt Nummer %1").arg(i),
            QStringLiteral("Jaktklubb"),
            QStringLiteral("Östra Jaktklubben"),
            QStringLiteral("TidIn"),
            QStringLiteral("09:15"),
            QStringLiteral("*END")};
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString tab = QStringLiteral("\t");
    // All field lists are built before any timer starts, so string formatting stays out of the
    // measured loops.
    std::vector<QStringList> all;
    for (int i = 0; i < kFiles; ++i)
        all.push_back(fieldsFor(i));

    CompetitionDatabase db;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFiles; ++i)
        db.writeTransFile(dir.filePath(QString::number(i) + ".trans"), tab, all[size_t(i)]);
    const double writeMs = t.nsecsElapsed() / 1e6;

    t.restart();
    long bad = 0;
    // A file counts as bad when the read returns non-zero or gives back a field count other than
    // the 13 written; bad alone decides the exit code.
    for (int i = 0; i < kFiles; ++i) {
        QStringList f;
        if (db.readTransFile(dir.filePath(QString::number(i) + ".trans"), tab, f) != 0 ||
            f.size() != 13)
            ++bad;
    }
    const double readMs = t.nsecsElapsed() / 1e6;

    // Baseline: the same bytes with plain file calls and Qt's own UTF-16 decoding.
    QByteArray sample;
    t.restart();
    for (int i = 0; i < kFiles; ++i) {
        QFile f(dir.filePath(QString::number(i) + ".plain"));
        f.open(QIODevice::WriteOnly);
        const QString line = all[size_t(i)].join(tab);
        // The two bytes FF FE are the UTF-16 little-endian byte order mark; the joined line
        // follows as raw UTF-16 code units, two bytes each.
        f.write("\xFF\xFE", 2);
        f.write(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    }
    const double plainWriteMs = t.nsecsElapsed() / 1e6;
    t.restart();
    long plainBad = 0;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(dir.filePath(QString::number(i) + ".plain"));
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        // Skips the two-byte mark and halves the remaining byte count to get the number of code
        // units.
        const QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                                             (b.size() - 2) / 2);
        if (s.split(tab).size() != 13)
            ++plainBad;
    }
    const double plainReadMs = t.nsecsElapsed() / 1e6;

    std::printf("transaction files: %d\n", kFiles);
    std::printf("fncWriteTrans: %8.1f ms  %8.0f files/s\n", writeMs, kFiles / writeMs * 1000);
    std::printf("fncReadTrans:  %8.1f ms  %8.0f files/s  (unreadable: %ld)\n", readMs,
                kFiles / readMs * 1000, bad);
    std::printf("plain write:   %8.1f ms  %8.0f files/s\n", plainWriteMs,
                kFiles / plainWriteMs * 1000);
    std::printf("plain read:    %8.1f ms  %8.0f files/s  (unreadable: %ld)\n", plainReadMs,
                kFiles / plainReadMs * 1000, plainBad);
    // A ratio above 1 means the CompetitionDatabase path took longer than the plain file calls.
    std::printf("ratio write %.2f, read %.2f (clsDB / plain)\n", writeMs / plainWriteMs,
                readMs / plainReadMs);
    // Only the CompetitionDatabase read failures set the exit code; plainBad is printed but not
    // checked.
    return bad == 0 ? 0 : 1;
}
