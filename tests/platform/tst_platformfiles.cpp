#include "platform/filereplace.h"
#include "platform/files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

#ifdef Q_OS_WIN
// Another process's hold on a file, as Qt's own QFile and most programs open it: reading and
// writing shared, deleting (and so replacing) not.
struct Hold {
    HANDLE handle;
    explicit Hold(const QString& path)
        : handle(CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    void release() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    ~Hold() { release(); }
};
#endif

} // namespace

// The file operations that differ by platform, on real files.
class TstPlatformFiles : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void openOnlyRegularFiles() {
        const QString file = tmp.filePath("a.trans");
        writeAll(file, "abc");
        QFile f;
        QCOMPARE(PlatformFiles::openRegularForReading(f, file), PlatformFiles::OpenResult::Opened);
        QCOMPARE(f.readAll(), QByteArray("abc"));
        f.close();

        QFile missing;
        QCOMPARE(PlatformFiles::openRegularForReading(missing, tmp.filePath("none.trans")),
                 PlatformFiles::OpenResult::NotFound);
        QFile inMissingFolder;
        QCOMPARE(PlatformFiles::openRegularForReading(inMissingFolder, tmp.filePath("no/x.trans")),
                 PlatformFiles::OpenResult::NotFound);
        QVERIFY(QDir().mkdir(tmp.filePath("folder.trans")));
        QFile folder;
        QCOMPARE(PlatformFiles::openRegularForReading(folder, tmp.filePath("folder.trans")),
                 PlatformFiles::OpenResult::NotRegular);
#ifdef Q_OS_WIN
        // Device names open the device in any folder: never read (refused as not regular, or
        // failing where the device cannot be opened, as CON without a console).
        for (const char* device : {"CON", "NUL", "nul.trans"}) {
            QFile d;
            const auto r = PlatformFiles::openRegularForReading(d, tmp.filePath(device));
            QVERIFY2(r == PlatformFiles::OpenResult::NotRegular ||
                         r == PlatformFiles::OpenResult::Failed,
                     device);
        }
#endif
    }

    // A log is written at its end, made when missing; a folder under its name is never opened.
    void appendOnlyToRegularFiles() {
        const QString log = tmp.filePath("DESK1.log");
        for (const QByteArray& line : {QByteArray("one\n"), QByteArray("two\n")}) {
            QFile f;
            QVERIFY(PlatformFiles::openRegularForAppend(f, log));
            QCOMPARE(f.write(line), line.size());
        }
        QCOMPARE(readAll(log), QByteArray("one\ntwo\n"));
        QVERIFY(QDir().mkdir(tmp.filePath("folder.log")));
        QFile folder;
        QVERIFY(!PlatformFiles::openRegularForAppend(folder, tmp.filePath("folder.log")));
    }

    // A reader (which holds a file for a moment) does not stop its replacing: on Linux it never
    // stands in the way, on Windows the replace waits until it has let go.
    void replaceWhileOurReaderHasItOpen() {
        const QString target = tmp.filePath("current.nr");
        writeAll(target, "old");
        QFile reader;
        QCOMPARE(PlatformFiles::openRegularForReading(reader, target),
                 PlatformFiles::OpenResult::Opened);
        QByteArray read;
        std::thread readsAndLetsGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            read = reader.readAll();
            reader.close();
        });
        const FileReplace::Result r = FileReplace::replace(target, "new");
        readsAndLetsGo.join();
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(read, QByteArray("old")); // the reader keeps what it opened
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(QDir(tmp.path()).entryList({"current.nr.*"}, QDir::Files), QStringList());
    }

    // The new content written, the rename never coming (the file held open all the while):
    // the old content stays, and no temporary file is left beside it.
    void refusedRenameLeavesOldContent() {
        const QString target = tmp.filePath("DESK1.nr");
        writeAll(target, "old");
        FileReplace::refuseForTest(QStringLiteral("DESK1.nr"), 1000);
        const FileReplace::Result r = FileReplace::replace(target, "new", 100);
        FileReplace::refuseForTest(QString(), 0);
        QVERIFY(!r.ok && r.refused);
        QVERIFY(r.tries > 1);
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(QDir(tmp.path()).entryList({"DESK1.nr.*"}, QDir::Files), QStringList());
    }

    void sameFileIdentityUntilReplaced() {
        const QString target = tmp.filePath("Viza.MDB");
        writeAll(target, "one");
        unsigned long long d1 = 0, i1 = 0, d2 = 0, i2 = 0;
        QVERIFY(PlatformFiles::fileIdentity(target, d1, i1));
        QVERIFY(PlatformFiles::fileIdentity(target, d2, i2));
        QVERIFY(d1 == d2 && i1 == i2);
        const QString other = tmp.filePath("other");
        writeAll(other, "two");
        QVERIFY(FileReplace::rename(other, target).ok);
        QVERIFY(PlatformFiles::fileIdentity(target, d2, i2));
        QVERIFY(!(d1 == d2 && i1 == i2));
        QVERIFY(!PlatformFiles::fileIdentity(tmp.filePath("gone"), d2, i2));
    }

#ifdef Q_OS_WIN
    // Windows refuses to replace a file that another program holds open: tried again for a
    // short while, then refused with both files still there; a hold let go meanwhile is
    // waited out.
    void heldTargetIsBusyThenClears() {
        const QString target = tmp.filePath("held.nr");
        const QString source = tmp.filePath("held.new");
        writeAll(target, "old");
        writeAll(source, "new");
        {
            Hold hold(target);
            QVERIFY(hold.handle != INVALID_HANDLE_VALUE);
            QElapsedTimer t;
            t.start();
            const FileReplace::Result refused = FileReplace::rename(source, target);
            QVERIFY(!refused.ok && refused.refused);
            QVERIFY(t.elapsed() >= FileReplace::kRetryMs);
            QCOMPARE(readAll(source), QByteArray("new"));

            std::thread letGo([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                hold.release();
            });
            const FileReplace::Result renamed = FileReplace::rename(source, target);
            letGo.join();
            QVERIFY2(renamed.ok, qPrintable(renamed.error));
        }
        QCOMPARE(readAll(target), QByteArray("new"));
        QVERIFY(!QFile::exists(source));
    }

    void heldTargetOfRewriteKeepsOldContent() {
        const QString target = tmp.filePath("current.trans");
        writeAll(target, "old");
        Hold hold(target);
        const FileReplace::Result r = FileReplace::replace(target, "new");
        QVERIFY(!r.ok && r.refused);
        hold.release();
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(QDir(tmp.path()).entryList({"current.trans.*"}, QDir::Files), QStringList());
    }
#endif
};

QTEST_GUILESS_MAIN(TstPlatformFiles)
#include "tst_platformfiles.moc"
