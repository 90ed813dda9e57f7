#include "competition.h"
#include "exchange/locallog.h"
#include "exchange/transactionfile.h"
#include "platform/filereplace.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testutil;

namespace {

// The numbered files and counters of a folder as a server left them, and what a crash, a broken
// counter, a special file or an undeletable request can do to them.
QString backupOf(const Instance& in) {
    return in.env->programDir() + QStringLiteral("/Viza.MDB.1.backup.mdb");
}

// Runs `work` on its own thread. When it has not returned after a few seconds it is blocked in
// a special file: every FIFO in `folder` (and below) gets a writer and a reader for a moment so
// the work can go on and the test can fail instead of hanging.
bool returnsWithoutBlocking(const QString& folder, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool inTime = done;
#ifdef Q_OS_WIN
    // Nothing on Windows can hold a reader: a late worker is waited for.
    Q_UNUSED(folder);
#else
    while (!done) {
        QDirIterator it(folder, QDir::System | QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st;
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
                if (fd >= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    char buf[4096];
                    while (::read(fd, buf, sizeof buf) > 0) {
                    }
                    ::close(fd);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#endif
    worker.join();
    return inTime;
}

// Something that is not a regular file where the exchange expects one: a FIFO on Linux; on
// Windows, which has none in its file systems, a folder of that name.
bool makeSpecialFile(const QString& path) {
    QFile::remove(path);
#ifdef Q_OS_WIN
    return QDir().mkdir(path);
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
#endif
}

#ifdef Q_OS_WIN
void removeSpecial(const QString& path) {
    QDir().rmdir(path);
}
#endif

// A file that the server cannot delete: on Windows one that another handle holds open without
// sharing its deletion; on Linux immutable where the file system allows it (root), else in a
// folder without write permission. Undone when the guard goes.
struct Undeletable {
    QString path;
    bool immutable = false;
#ifdef Q_OS_WIN
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit Undeletable(const QString& file) : path(file) {
        handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    void release() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
#else
    explicit Undeletable(const QString& file) : path(file) {
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        if (!immutable)
            QFile::setPermissions(QFileInfo(path).absolutePath(),
                                  QFile::ReadOwner | QFile::ExeOwner);
    }
    void release() {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        else
            QFile::setPermissions(QFileInfo(path).absolutePath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        immutable = false;
    }
#endif
    ~Undeletable() {
        release();
    }
};

} // namespace

class TstFolderSafety : public QObject {
    Q_OBJECT
    ServerAndDesk sd;

    QString folder(const QString& name) const { return sd.comp->serverFolder + "/" + name; }
    void tick(int rounds = 1) {
        for (int i = 0; i < rounds; ++i)
            for (Instance* in : {sd.srv.get(), sd.desk.get()}) {
                in->ex->onApplyTick();
                in->ex->onStartNumberTick();
            }
    }
    static bool logHas(const Instance& in, const QString& part) {
        for (const QString& line : in.log())
            if (line.contains(part))
                return true;
        return false;
    }
    static int logCount(const Instance& in, const QString& part) {
        int n = 0;
        for (const QString& line : in.log())
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() { prepareTestRuntime(); }
    void init() { QVERIFY(sd.loadServerAndDesk()); }
    void cleanup() {
        TransactionFile::setInterruptedWriteForTest(QString());
        FileReplace::refuseForTest(QString(), 0);
    }

    // Files the desks read are replaced through a rename that a share refuses while another
    // computer holds the file open: a short refusal is waited out; a lasting one is shown as
    // lost contact, and the new content (counter, answer) is written once it clears.
    void refusedReplaceIsRetriedNeverLost() {
        auto counter = [&] { return fieldsOf(folder("current.trans")).value(0).toLong(); };
        QVERIFY(sd.desk->drop(newShooter(1, 1, "Anna")));
        sd.desk->ex->NyttNr(); // an answer to replace later
        sd.desk->ex->shareIo().drain();
        FileReplace::refuseForTest(QStringLiteral("current.trans"), 3);
        tick();
        const long c0 = counter();
        QCOMPARE(c0, sd.srv->ex->currentTransNumber);
        QVERIFY(!sd.srv->ex->lostContact);

        // Held open for good: the counter and the answer wait, the server shows it.
        QVERIFY(sd.desk->drop(newShooter(2, 1, "Bo")));
        sd.desk->ex->lastCheckedInNumber = fieldsOf(folder("DESK1.nr")).value(0).toLong();
        QFile::remove(folder("RW/DESK1.req"));
        sd.desk->ex->NyttNr();
        sd.desk->ex->shareIo().drain();
        const QByteArray answerBefore = readBytes(folder("DESK1.nr"));
        FileReplace::refuseForTest(QStringLiteral("DESK1.nr"), 1000);
        sd.srv->ex->checkServerData();
        QCOMPARE(counter(), c0 + 1);
        QCOMPARE(readBytes(folder("DESK1.nr")), answerBefore);
        QVERIFY(QFileInfo::exists(folder("RW/DESK1.req"))); // kept until it is answered
        QVERIFY(sd.srv->ex->lostContact);
        QVERIFY2(sd.srv->view.status.contains(QStringLiteral("Kunde inte ersätta '")),
                 qPrintable(sd.srv->view.status));
        QVERIFY(logHas(*sd.srv, "Kunde inte skapa nr-fil, fel 75 (Filen hålls öppen"));

        // Now the counter is held open: the answer goes out, the counter waits.
        QVERIFY(sd.desk->drop(newShooter(3, 1, "Cilla")));
        sd.desk->ex->shareIo().drain();
        FileReplace::refuseForTest(QStringLiteral("current.trans"), 1000);
        sd.srv->ex->checkServerData();
        QVERIFY(readBytes(folder("DESK1.nr")) != answerBefore);
        QVERIFY(!QFileInfo::exists(folder("RW/DESK1.req")));
        QCOMPARE(counter(), c0 + 1);
        QCOMPARE(sd.srv->ex->currentTransNumber, c0 + 2);
        QVERIFY(logHas(*sd.srv, "Kunde inte skapa 'current.trans', fel 75 (Filen hålls öppen"));

        FileReplace::refuseForTest(QString(), 0);
        sd.srv->ex->onStartNumberTick(); // a quick look: contact back
        QVERIFY(!sd.srv->ex->lostContact);
        tick(2);
        QCOMPARE(counter(), c0 + 2);
        QCOMPARE(sd.desk->rows().size(), 3);
        QCOMPARE(sd.srv->rows(), sd.desk->rows());
        // Replaced files stay readable for the share's readers.
        for (const char* name : {"current.trans", "current.nr", "DESK1.nr"})
            QVERIFY2(QFile::permissions(folder(QLatin1String(name))) & QFileDevice::ReadOther,
                     name);
    }

    // A FIFO under a computer's log name never holds the log writer, on the server nor on a
    // desk (whose lines wait in its program folder instead).
    void fifoLogNeverBlocks() {
        for (Instance* in : {sd.srv.get(), sd.desk.get()}) {
            const QString log = folder("Logs/" + in->ex->thisComputer + ".log");
            QFile::remove(log);
            QVERIFY(makeSpecialFile(log));
            QElapsedTimer spent;
            spent.start();
            in->ex->SaveLog(QStringLiteral("En rad"));
            in->ex->shareIo().drain();
            QVERIFY(spent.elapsed() < 2000);
            QVERIFY(!QFileInfo(log).isFile());
        }
        QVERIFY(LocalLog::pending(sd.desk->env->programDir() + "/DESK1.log"));
    }

    // A server that dies while it rewrites a counter or an answer leaves the old complete line,
    // and after a restart it keeps the competition's identity: nobody rebuilds.
    void interruptedRewriteKeepsOldLine() {
        QVERIFY(sd.desk->drop(newShooter(1, 1, "Anna")));
        sd.desk->ex->NyttNr();
        tick(2);
        QCOMPARE(sd.desk->rows().size(), 1);
        const long id = sd.srv->ex->uniqueNumber;

        int n = 0;
        for (const QString name : {"DESK1.nr", "current.nr", "current.trans"}) {
            // A change to number and a request to answer, so every counter moves in this pass.
            QVERIFY(sd.desk->drop(newShooter(2, 1, QStringLiteral("Bo %1").arg(++n))));
            QFile::remove(folder("RW/DESK1.req"));
            sd.desk->ex->lastCheckedInNumber = fieldsOf(folder("DESK1.nr")).value(0).toLong();
            sd.desk->ex->NyttNr();
            QVERIFY(QFileInfo::exists(folder("RW/DESK1.req")));
            const QByteArray before = readBytes(folder(name));
            QVERIFY(before.endsWith(utf16("*END", false)));
            TransactionFile::setInterruptedWriteForTest(name);
            sd.srv->ex->checkServerData();
            TransactionFile::setInterruptedWriteForTest(QString());
            QCOMPARE(readBytes(folder(name)), before);
        }
        QCOMPARE(fieldsOf(folder("current.trans")).value(0), QStringLiteral("3"));
        QVERIFY(logHas(*sd.srv, "Kunde inte skapa 'current.trans', fel "));
        QVERIFY(logHas(*sd.srv, "Kunde inte skapa 'current.nr', fel "));
        QVERIFY(logHas(*sd.srv, "Kunde inte skapa nr-fil, fel "));

        // The server restarts after the crash: same identity, numbering goes on after the files
        // that lie there, and neither it nor the desk moves its database aside.
        sd.srv.reset();
        sd.srv = sd.comp->server();
        sd.srv->ex->loadDatabaseFolder();
        QVERIFY(sd.srv->ex->databaseOk);
        QCOMPARE(sd.srv->ex->uniqueNumber, id);
        QCOMPARE(sd.srv->ex->currentTransNumber, 4L);
        tick(2);
        QCOMPARE(fieldsOf(folder("current.trans")).value(0), QStringLiteral("4"));
        QCOMPARE(sd.desk->rows().size(), 2); // the three drops all update start number 2
        QCOMPARE(sd.srv->rows(), sd.desk->rows());
        QVERIFY(!QFileInfo::exists(backupOf(*sd.srv)));
        QVERIFY(!QFileInfo::exists(backupOf(*sd.desk)));
        QVERIFY(!logHas(*sd.desk, "Skapar nu en ny MDB-fil"));
    }

    // A counter or identity beyond 32 bits makes the file unreadable for that tick: logged,
    // and no database is moved aside.
    void outOfRangeCountersChangeNothing() {
        QVERIFY(sd.desk->drop(newShooter(1, 1, "Anna")));
        tick(2);
        const QString id = QString::number(sd.srv->ex->uniqueNumber);
        const QStringList broken[] = {
            {"0", "2147483648", "2.1.150", "*END"},              // identity: looks like a reset
            {"0", "99999999999999999999999", "2.1.150", "*END"}, // beyond 64 bits
            {"2147483648", id, "2.1.150", "*END"},               // counter
            {"-5", id, "2.1.150", "*END"},                       // a counter is never negative
        };
        for (const QStringList& fields : broken) {
            writeFields(folder("current.trans"), fields);
            sd.desk->ex->onApplyTick();
            QVERIFY2(sd.desk->ex->databaseOk, qPrintable(fields.join(' ')));
            QVERIFY(QFileInfo::exists(sd.desk->ex->JaktDB));
            QVERIFY(!QFileInfo::exists(backupOf(*sd.desk)));
            QCOMPARE(sd.desk->localCounter(), 1L);
        }
        QVERIFY(logHas(*sd.desk, "utanför"));

        // An answer beyond 32 bits is no start number.
        writeFields(folder("DESK1.nr"), {"2147483648", "*END"});
        sd.desk->view.setStartNrText("-");
        sd.desk->ex->onStartNumberTick();
        QCOMPARE(sd.desk->view.startNrText(), QStringLiteral("-"));

        // A server starting on such a folder takes it as unreadable: it gets a database.
        writeFields(folder("current.trans"), {"1", "4294967296", "2.1.150", "*END"});
        writeFields(folder("current.nr"), {"2147483648", "*END"});
        sd.srv.reset();
        sd.srv = sd.comp->server();
        sd.srv->ex->loadDatabaseFolder();
        QVERIFY(sd.srv->ex->databaseOk);
        QVERIFY(sd.srv->ex->uniqueNumber >= 0 && sd.srv->ex->uniqueNumber <= 2147483647L);
        QCOMPARE(sd.srv->ex->nextStartNumber, 1L);
        QVERIFY(logHas(*sd.srv, "'current.trans'"));
        QVERIFY(logHas(*sd.srv, "'current.nr'"));
        tick(2);
        QCOMPARE(sd.srv->rows().size(), 1); // replayed from 0.trans
    }

    // FIFOs where the exchange expects files: every pass and tick returns, the files are left.
    void specialFilesNeverBlock() {
        const QString rw = folder("RW");
        QVERIFY(makeSpecialFile(rw + "/PC9.1.trans"));
        QVERIFY(makeSpecialFile(rw + "/PC9.req"));
        QVERIFY(sd.desk->drop(newShooter(1, 1, "Anna")));
        QVERIFY(returnsWithoutBlocking(sd.comp->root, [&] { sd.srv->ex->checkServerData(); }));
        QVERIFY(QFileInfo::exists(folder("0.trans")));
        QVERIFY(!QFileInfo::exists(folder("1.trans")));
        QVERIFY(QFileInfo(rw + "/PC9.1.trans").exists());

        // The next numbered file, an answer and the counter file itself.
        writeFields(folder("current.trans"),
                    {"2", QString::number(sd.srv->ex->uniqueNumber), "2.1.150", "*END"});
        QVERIFY(makeSpecialFile(folder("1.trans")));
        QVERIFY(makeSpecialFile(folder("DESK1.nr")));
        sd.desk->view.setStartNrText("-");
        QVERIFY(returnsWithoutBlocking(sd.comp->root, [&] {
            sd.desk->ex->onApplyTick();
            sd.desk->ex->lostContact = false;
            sd.desk->ex->onStartNumberTick();
            sd.desk->ex->NyttNr();
        }));
        QCOMPARE(sd.desk->localCounter(), 1L); // 0.trans applied, the FIFO not
        QCOMPARE(sd.desk->view.startNrText(), QStringLiteral("-"));

        QVERIFY(makeSpecialFile(folder("current.trans")));
        QVERIFY(returnsWithoutBlocking(sd.comp->root, [&] {
            sd.desk->ex->lostContact = false;
            sd.desk->ex->onApplyTick();
            sd.desk->ex->loadDatabaseFolder();
        }));
        QVERIFY(!sd.desk->ex->databaseOk); // no counter file: the desk waits for the server
        // The server writing its answer and counters replaces the FIFOs by files. (A folder is
        // never replaced by a file: on Windows they go first.)
#ifdef Q_OS_WIN
        removeSpecial(folder("DESK1.nr"));
        removeSpecial(folder("current.trans"));
#endif
        sd.desk->ex->lostContact = false;
        QFile::remove(rw + "/DESK1.req");
        sd.desk->ex->lastCheckedInNumber = 0;
        QVERIFY(returnsWithoutBlocking(sd.comp->root, [&] {
            sd.desk->ex->NyttNr();
            sd.srv->ex->writesTransFiles = true;
            sd.srv->ex->checkServerData();
        }));
        QVERIFY(QFileInfo(folder("DESK1.nr")).isFile());
        QVERIFY(QFileInfo(folder("current.trans")).isFile());
    }

    // A folder ~testRW.tmp left by a crash does not stop the server; one with content is not
    // touched.
    void leftoverTestFolderIsRemoved() {
        const QString left = folder("RW/~testRW.tmp");
        QVERIFY(QDir().mkpath(left));
        sd.srv.reset();
        sd.srv = sd.comp->server();
        sd.srv->ex->loadDatabaseFolder();
        QVERIFY(sd.srv->ex->databaseOk);
        QVERIFY(!QFileInfo::exists(left));

        QVERIFY(QDir().mkpath(left));
        writeBytes(left + "/keep.txt", "keep");
        QCOMPARE(sd.srv->ex->testReadWrite(folder("RW")), -1L);
        QCOMPARE(readBytes(left + "/keep.txt"), QByteArray("keep"));
    }

    // A request the server cannot delete is answered once, and the failed delete logged once.
    void undeletableRequestIsAnsweredOnce() {
        sd.desk->ex->NyttNr();
        const QString request = folder("RW/DESK1.req");
        QVERIFY(QFileInfo::exists(request));
        const long first = sd.srv->ex->nextStartNumber;
        {
            Undeletable guard(request);
            for (int i = 0; i < 4; ++i)
                sd.srv->ex->checkServerData();
            if (!QFileInfo::exists(request)) {
                guard.release();
                QSKIP("no way to make a file undeletable here");
            }
            QCOMPARE(sd.srv->ex->nextStartNumber, first + 1);
            QCOMPARE(fieldsOf(folder("current.nr")).value(0), QString::number(first + 1));
            QCOMPARE(logCount(*sd.srv, "DESK1.req"), 1);
        }
        // Once it is gone a new request is answered again.
        QVERIFY(QFile::remove(request));
        sd.srv->ex->checkServerData();
        sd.desk->ex->lastCheckedInNumber = first;
        sd.desk->ex->NyttNr();
        sd.srv->ex->checkServerData();
        QCOMPARE(sd.srv->ex->nextStartNumber, first + 2);
    }
};

QTEST_GUILESS_MAIN(TstFolderSafety)
#include "tst_foldersafety.moc"
