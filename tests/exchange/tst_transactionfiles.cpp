/*
 * Checks the on-disk transaction format that CompetitionDatabase writes and reads, and two
 * Exchange helpers: one that names outgoing files and one that appends log lines. A transaction is
 * a list of fields joined by tabs, stored as UTF-16 behind a byte-order mark, and closed by a
 * "*END" field on its first line. The reader returns 0 for a complete file and -1 otherwise. Every
 * slot works in one temporary folder that lives as long as the test object, and the hostile-file
 * table fixes which byte layouts must be refused and which must be taken.
 */
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "exchangetestutil.h"
#include "recordingview.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace testutil;

class TstTransactionFiles : public QObject {
    Q_OBJECT
    const QString tab = QStringLiteral("\t");
    QTemporaryDir tmp;

private slots:
    void writtenBytesAreExactFormat() {
        const QString path = tmp.filePath(QStringLiteral("del.trans"));
        const QStringList fields{QStringLiteral("del"),
                                 QStringLiteral("SELECT * FROM Viza WHERE StartNr=12 AND StigID=1"),
                                 QStringLiteral("*END")};
        CompetitionDatabase db;
        QCOMPARE(db.writeTransFile(path, tab, fields), 0L);
        // Nothing follows "*END": no line end and no trailing tab.
        const QByteArray expected =
            utf16(QStringLiteral("del\tSELECT * FROM Viza WHERE StartNr=12 AND StigID=1\t*END"));
        QCOMPARE(readBytes(path), expected);

        QStringList back;
        QCOMPARE(db.readTransFile(path, tab, back), 0L);
        QCOMPARE(back, fields);
    }

    void roundTripKeepsEmptyFieldsAndOverwrites() {
        const QString path = tmp.filePath(QStringLiteral("score.trans"));
        CompetitionDatabase db;
        QCOMPARE(db.writeTransFile(path, tab,
                                   {QStringLiteral("old"), QStringLiteral("x").repeated(500),
                                    QStringLiteral("*END")}),
                 0L);
        // The earlier file holds 500 extra characters, so the size check below shows that the
        // writer truncates rather than writing over the start. The empty TidUt value must come
        // back as its own empty field, or every later column/value pair would shift by one.
        const QStringList fields{
            QStringLiteral("new"),   QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
            QStringLiteral("TidUt"), QString(),
            QStringLiteral("Namn"),  QStringLiteral("Åsa Öberg"),
            QStringLiteral("*END")};
        QCOMPARE(db.writeTransFile(path, tab, fields), 0L);
        QStringList back;
        QCOMPARE(db.readTransFile(path, tab, back), 0L);
        QCOMPARE(back, fields);
        QCOMPARE(back[3], QString());
        QCOMPARE(readBytes(path).size(), utf16(fields.join(tab)).size());
    }

    void lineEndAfterEndStillComplete() {
        const QString path = tmp.filePath(QStringLiteral("crlf.trans"));
        // The reader stops at the line end, so the fields after CRLF are never returned.
        writeBytes(path, utf16(QStringLiteral("7\t123\t2.1.150\t*END\r\nmore\tstuff")));
        QStringList back;
        QCOMPARE(CompetitionDatabase().readTransFile(path, tab, back), 0L);
        QCOMPARE(back, (QStringList{"7", "123", "2.1.150", "*END"}));
    }

    void writeIntoMissingFolderGivesErrorNumber() {
        CompetitionDatabase db;
        const long r = db.writeTransFile(tmp.filePath(QStringLiteral("nope/x.trans")), tab,
                                         {QStringLiteral("1"), QStringLiteral("*END")});
        // Error contract: a nonzero return equals lastError().number, and a description comes with
        // it.
        QVERIFY(r != 0);
        QCOMPARE(db.lastError().number, r);
        QVERIFY(!db.lastError().description.isEmpty());
    }

    // Files that must never be taken as a transaction, and layouts that must be.
    void hostileFiles_data() {
        // expected is the reader's return value: -1 for a refused file, 0 for a taken one.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<long>("expected");
        const auto u = [](const char* s) { return utf16(QString::fromUtf8(s)); };
        QTest::newRow("empty") << QByteArray() << -1L;
        QTest::newRow("mark only") << QByteArray("\xFF\xFE", 2) << -1L;
        QTest::newRow("no *END") << u("upd\tSELECT * FROM Stig WHERE StigID=1") << -1L;
        QTest::newRow("*END on second line") << u("new\tx\r\n*END") << -1L;
        QTest::newRow("plain 8-bit text")
            << QByteArray("new\tSELECT * FROM Viza WHERE 1=0\tNamn\tA\t*END") << -1L;
        QTest::newRow("UTF-16 without mark") << utf16(QStringLiteral("1\t*END"), false) << -1L;
        QTest::newRow("UTF-16 big endian") << QByteArray("\xFE\xFF\0"
                                                         "1\0\t\0*\0E\0N\0D",
                                                         14)
                                           << -1L;
        // A valid mark followed by 4096 bytes that vary with i; the mark alone does not make a
        // file readable.
        QByteArray binary("\xFF\xFE", 2);
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919) & 0xFF));
        QTest::newRow("binary") << binary << -1L;
        // A lone byte after "*END", half a UTF-16 unit, does not spoil a file that is already
        // complete.
        QByteArray odd = u("1\t*END");
        odd.append('\x41');
        QTest::newRow("odd byte after *END") << odd << 0L;
        // A first line longer than the reader takes, ending in *END all the same.
        QTest::newRow("enormous") << u(("new\tSELECT * FROM Viza WHERE 1=0\tNamn\t" +
                                        std::string(600000, 'a') + "\t*END")
                                           .c_str())
                                  << -1L;
        // After the statement, new and upd need whole column/value pairs. One column with no
        // value, or three fields, is refused, while zero pairs is taken.
        QTest::newRow("new with half a pair")
            << u("new\tSELECT * FROM Viza WHERE 1=0\tNamn\t*END") << -1L;
        QTest::newRow("upd with value and no column")
            << u("upd\tSELECT * FROM Stig WHERE StigID=1\tMargV\t1\tMargH\t*END") << -1L;
        QTest::newRow("new without statement") << u("new\t*END") << -1L;
        QTest::newRow("new with pairs")
            << u("new\tSELECT * FROM Viza WHERE 1=0\tNamn\tA\t*END") << 0L;
        QTest::newRow("new without pairs") << u("new\tSELECT * FROM Viza WHERE 1=0\t*END") << 0L;
        QTest::newRow("del") << u("del\tSELECT * FROM Viza WHERE StartNr=1 AND StigID=1\t*END")
                             << 0L;
        // These layouts carry no statement at all and are still taken.
        QTest::newRow("req") << u("req\tDESK1\t2\t*END") << 0L;
        QTest::newRow("current.nr") << u("17\t*END") << 0L;
        QTest::newRow("current.trans") << u("0\t4711\t2.1.150\t*END") << 0L;
    }
    void hostileFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(long, expected);
        const QString path = tmp.filePath(QStringLiteral("hostile.trans"));
        writeBytes(path, bytes);
        // Seeded with a marker so that a refused read can be seen to leave the caller's list as it
        // was. A taken read replaces it with fields ending in "*END".
        QStringList fields{QStringLiteral("untouched")};
        QCOMPARE(CompetitionDatabase().readTransFile(path, tab, fields), expected);
        if (expected != 0)
            QCOMPARE(fields, QStringList{QStringLiteral("untouched")});
        else
            QCOMPARE(fields.last(), QStringLiteral("*END"));
    }

    void missingFileReportsFileNotFound() {
        CompetitionDatabase db;
        QStringList fields;
        // A missing file returns -1 like a broken one; only lastError().number tells the two
        // apart.
        QCOMPARE(db.readTransFile(tmp.filePath(QStringLiteral("gone.trans")), tab, fields), -1L);
        QCOMPARE(db.lastError().number, 53L);
    }

    void tempFileNamesAreUniqueAndWellFormed() {
        TestEnvironment env(tmp.path(), QStringLiteral("DESK1"));
        ScriptedPrompts prompts;
        RecordingView view;
        Exchange ex(env, prompts, view);
        // DBPath is set directly, and dbFile resolves names beneath it. RW is created first
        // because TempFile places its names there.
        ex.DBPath = tmp.filePath(QStringLiteral("db"));
        QDir().mkpath(ex.dbFile(QStringLiteral("RW")));

        const QString first = ex.TempFile(QStringLiteral(".trans"));
        // The second name is asked for while the first file exists on disk, and the two must still
        // differ.
        writeFields(first, {QStringLiteral("del"), QStringLiteral("x"), QStringLiteral("*END")});
        const QString second = ex.TempFile(QStringLiteral(".del"));
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        // Desk name, a number, then the extension that was asked for.
        const QRegularExpression shape(QStringLiteral("^DESK1\\.\\d+\\.(trans|del)$"));
        QVERIFY(shape.match(QFileInfo(first).fileName()).hasMatch());
        QVERIFY(shape.match(QFileInfo(second).fileName()).hasMatch());
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(ex.dbFile("RW")).absoluteFilePath());
        QVERIFY(!QFile::exists(second)); // made, not written
    }

    void saveLogAppendsUtf16Lines() {
        TestEnvironment env(tmp.path(), QStringLiteral("PC7"));
        ScriptedPrompts prompts;
        RecordingView view;
        Exchange ex(env, prompts, view);
        ex.DBPath = tmp.filePath(QStringLiteral("logdb"));
        // Without a Logs folder the line is dropped, and the folder is not created.
        ex.SaveLog(QStringLiteral("lost, no Logs folder"));
        QVERIFY(!QFile::exists(ex.dbFile(QStringLiteral("Logs"))));

        QDir().mkpath(ex.dbFile(QStringLiteral("Logs")));
        // A fixed clock makes the time prefix predictable.
        env.setFixedTime(QDateTime(QDate(2024, 5, 12), QTime(9, 5, 7)));
        ex.SaveLog(QStringLiteral("Första raden [subLoadDB]"));
        ex.SaveLog(QStringLiteral(" andra"));
        const QString log = ex.dbFile(QStringLiteral("Logs/PC7.log"));
        // Each call appends a timestamp, one space, the message as given and CRLF. The leading
        // space of " andra" therefore gives two spaces. The whole file is a single UTF-16 text, so
        // the second call adds no second byte-order mark.
        QCOMPARE(readBytes(log),
                 utf16(QStringLiteral("2024-05-12 09:05:07 Första raden [subLoadDB]\r\n"
                                      "2024-05-12 09:05:07  andra\r\n")));
    }
};

QTEST_GUILESS_MAIN(TstTransactionFiles)
#include "tst_transactionfiles.moc"
