#include "exchange/outbox.h"
#include "exchange/transactionfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Delivery from a desk's outbox into RW: in order, and exactly once whatever step a crash cut
// off.
class TstOutbox : public QObject {
    Q_OBJECT

    static QByteArray change(const QString& name) {
        return TransactionFile::encode(
            {"new", "SELECT * FROM Viza WHERE 1=0", "Namn", name, "*END"}, "\t");
    }
    static void touch(const QString& path, const QByteArray& bytes = {}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // The state a crash can leave one file in, and what reaches RW afterwards.
    void crashStates_data() {
        QTest::addColumn<bool>("marked"); // the staged copy was noted as complete
        QTest::addColumn<bool>("staged"); // a copy lies in the staging folder
        QTest::addColumn<bool>("inRw");   // the file lies in RW already
        QTest::addColumn<bool>("taken");  // the server has numbered it already
        QTest::newRow("written, never sent") << false << false << false << false;
        QTest::newRow("copy cut off before its mark") << false << true << false << false;
        QTest::newRow("copied and marked, not renamed") << true << true << false << false;
        QTest::newRow("renamed, outbox copy left") << true << false << true << false;
        QTest::newRow("renamed and numbered, outbox copy left") << true << false << false << true;
        QTest::newRow("found in RW and in the outbox") << false << false << true << false;
    }
    void crashStates() {
        QFETCH(bool, marked);
        QFETCH(bool, staged);
        QFETCH(bool, inRw);
        QFETCH(bool, taken);
        QTemporaryDir tmp;
        const QString rw = tmp.filePath("RW");
        const QString stage = rw + "/PC2.sending";
        QDir().mkpath(stage);
        Outbox box(tmp.filePath("Outbox"));
        const QString name = "PC2.300000000.trans";
        const QByteArray bytes = change("Anna");
        QVERIFY(!box.write(name, bytes).isError());
        if (marked)
            touch(box.folder() + "/" + name + ".staged");
        if (staged)
            touch(stage + "/" + name, marked ? bytes : bytes.left(7));
        if (inRw)
            touch(rw + "/" + name, bytes);
        Q_UNUSED(taken); // numbered: gone from RW and from staging, as in the state above

        const Outbox::Delivery d = box.deliver(rw, stage);
        QVERIFY(d.complete);
        QVERIFY(box.waiting().isEmpty());
        QVERIFY(QDir(box.folder()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(stage).entryList(QDir::Files).isEmpty());
        // Sent once: in RW unless the server had taken it already.
        const bool expectInRw = !(marked && !staged && !inRw);
        QCOMPARE(QFile::exists(rw + "/" + name), expectInRw);
        if (expectInRw) {
            QFile f(rw + "/" + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
    }

    // Files go out in the order they were written; RW missing keeps them all, in order.
    void orderAndMissingRw() {
        QTemporaryDir tmp;
        Outbox box(tmp.filePath("Outbox"));
        const QStringList names{"PC2.99990000000.trans", "PC2.100000000000.trans", "PC2.req",
                                "PC2.100000000001.trans"};
        // Distinct file times, a second apart, set rather than waited for.
        const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(!box.write(names.at(i), change(names.at(i))).isError());
            QFile f(tmp.filePath("Outbox/") + names.at(i));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(written.addSecs(i), QFileDevice::FileModificationTime));
        }
        QCOMPARE(box.waiting(), names);
        QCOMPARE(box.waitingChanges(), 3);
        const Outbox::Delivery none = box.deliver(tmp.filePath("RW"), tmp.filePath("RW/s"));
        QVERIFY(!none.complete);
        QCOMPARE(none.delivered, 0);
        QCOMPARE(box.waiting(), names);

        QDir().mkpath(tmp.filePath("RW"));
        const Outbox::Delivery all = box.deliver(tmp.filePath("RW"), tmp.filePath("RW/s"));
        QVERIFY(all.complete);
        QCOMPARE(all.delivered, 4);
        QCOMPARE(QDir(tmp.filePath("RW")).entryList(QDir::Files).size(), 4);
    }

    // A group (an import) waits only once committed, then goes out whole, in order, each file
    // once, also past the size of one staging step; a group cut off before its commit (the
    // program ended) never goes out and is cleared at the next start.
    void groupWholeOrNothing() {
        QTemporaryDir tmp;
        const QString rw = tmp.filePath("RW");
        const QString stage = rw + "/PC2.sending";
        QDir().mkpath(rw);
        Outbox box(tmp.filePath("Outbox"));
        QVERIFY(!box.write("PC2.100.trans", change("before")).isError());

        const QStringList cut{"PC2.200.trans", "PC2.201.trans"};
        for (const QString& n : cut)
            QVERIFY(!box.writeToGroup(n, change(n)).isError());
        QCOMPARE(box.waiting(), QStringList{"PC2.100.trans"});
        QCOMPARE(box.deliver(rw, stage).delivered, 1);
        box.discardUnfinishedGroups(); // as a new start does
        QVERIFY(QDir(box.folder()).entryList(QDir::Files).isEmpty());

        QStringList group;
        for (int i = 0; i < 603; ++i)
            group << QStringLiteral("PC2.%1.trans").arg(300000 + i);
        for (const QString& n : group)
            QVERIFY(!box.writeToGroup(n, change(n)).isError());
        QVERIFY(!box.commitGroup(group).isError());
        QCOMPARE(box.waiting(), group);
        QCOMPARE(box.waitingChanges(), int(group.size()));

        // A file the server has numbered already while its outbox copy stayed (a crash after
        // the rename) is not sent again; the rest go out once each.
        touch(box.folder() + "/" + group.at(550) + ".staged");
        const Outbox::Delivery d = box.deliver(rw, stage);
        QVERIFY(d.complete);
        QCOMPARE(d.delivered, int(group.size()));
        QVERIFY(QDir(box.folder()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(stage).entryList(QDir::Files).isEmpty());
        QStringList inRw = QDir(rw).entryList(QDir::Files);
        QCOMPARE(inRw.size(), group.size()); // "before" and 602 of the group
        QVERIFY(!inRw.contains(group.at(550)));
        for (const QString& n : {group.first(), group.at(549), group.last()}) {
            QFile f(rw + "/" + n);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), change(n));
        }
    }
};

QTEST_GUILESS_MAIN(TstOutbox)
#include "tst_outbox.moc"
