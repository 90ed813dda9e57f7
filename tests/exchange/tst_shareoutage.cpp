#include "shareoutage.h"
#include "support/realparts.h"

#include "lists/listwindow.h"
#include "settings/entrycombo.h"
#include "settings/marginsdialog.h"
#include "settings/settingsdialog.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

// A desk whose share goes away and comes back: nothing it saves is lost or doubled, the operator
// sees what waits, and it recovers at once.
class TstShareOutage : public QObject {
    Q_OBJECT

    // A new shooter typed at rest: the number comes from the server, then name and class.
    static void typeNewShooter(LinkedDesk& desk, const QString& name) {
        desk.type(name.left(1));
        QVERIFY(desk.tickUntil(
            [&] { return ValLong(controls(desk.w).startNumberEdit->text()) > 0; }, 20000));
        desk.type(name.mid(1));
        controls(desk.w).classCombo->setFocus();
        desk.key(Qt::Key_Down);
    }
    // Enter in the class list, the save question answered Yes.
    static void saveFromClassList(LinkedDesk& desk) {
        controls(desk.w).classCombo->setFocus();
        desk.prompts.answer(PromptAnswer::Yes);
        desk.enter();
    }
    static QStringList outboxFiles(const QString& programDir) {
        return QDir(programDir + "/Outbox").entryList(QDir::Files);
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
    }

    // Saved while the share is gone: the card says it waits, the change waits in the outbox,
    // and once the share is back it reaches the server and every desk, once.
    void saveDuringOutage() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        QVERIFY(o.startProgram("DESK2", "//srv/JaktDB", o.tmp.filePath("share")));
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        DeskWindow& w = *desk.w;
        typeNewShooter(desk, QStringLiteral("Lisa"));
        const QString nr = controls(w).startNumberEdit->text();

        o.shareDown();
        desk.tick();
        QVERIFY(desk.x().lostContact);
        QCOMPARE(controls(w).statusLabel->text(), QStringLiteral("Ingen kontakt med servern"));
        QCOMPARE(controls(w).startNumberTimer->interval(), 2000);

        saveFromClassList(desk);
        QCOMPARE(desk.prompts.texts().last(), QStringLiteral("Ska Lisa läggas till Gröna Stigen?"));
        QVERIFY(!desk.edited());
        QCOMPARE(controls(w).statusLabel->text(),
                 QStringLiteral("Sparad lokalt, skickas när servern svarar (startnr ") + nr + ")");
        QCOMPARE(outboxFiles(desk.env.programDir()).size(), 1);
        QCOMPARE(controls(w).statisticsBox->title(),
                 QStringLiteral("Statistik – 1 ändring väntar på servern"));

        o.shareUp();
        const QStringList expected{nr + " Lisa"};
        QVERIFY(desk.tickUntil(
            [&] {
                return o.serverNames() == expected && desk.names() == expected &&
                       ShareOutage::names(o.programDir("DESK2") + "/Viza.MDB") == expected;
            },
            30000));
        QVERIFY(!desk.x().lostContact);
        QVERIFY(outboxFiles(desk.env.programDir()).isEmpty());
        QCOMPARE(controls(w).statisticsBox->title(), QStringLiteral("Statistik"));
        QCOMPARE(controls(w).statusLabel->text(),
                 QStringLiteral("Sparade ändringar har skickats till servern"));
        QVERIFY(QDir(o.folder + "/RW").entryList(QDir::Files).isEmpty());
    }

    // A new shooter begun while the share is gone: the request waits and is answered after.
    void startNumberDuringOutage() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        o.shareDown();
        desk.tick();
        QVERIFY(desk.x().lostContact);

        desk.type(QStringLiteral("P"));
        QVERIFY(desk.x().outbox().contains(QStringLiteral("DESK1.req")));
        for (int i = 0; i < 3; ++i)
            desk.tick();
        QCOMPARE(ValLong(controls(desk.w).startNumberEdit->text()), 0L);

        o.shareUp();
        QVERIFY(desk.tickUntil(
            [&] { return ValLong(controls(desk.w).startNumberEdit->text()) > 0; }, 20000));
        QVERIFY(!desk.x().outbox().contains(QStringLiteral("DESK1.req")));
        QCOMPARE(controls(desk.w).nameEdit->text(), QStringLiteral("P"));
    }

    // Changes wait in the outbox, the desk program is killed (also halfway through a delivery),
    // and after a restart every change arrives exactly once.
    void killedDeskDeliversAfterRestart() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        QStringList expected;
        {
            LinkedDesk desk(o, "DESK1");
            QVERIFY(desk.start());
            for (const QString& name :
                 {QStringLiteral("Anna"), QStringLiteral("Bertil"), QStringLiteral("Cecilia")}) {
                typeNewShooter(desk, name);
                expected << controls(desk.w).startNumberEdit->text() + " " + name;
                o.shareDown(); // the number is handed out, then the share goes
                saveFromClassList(desk);
                QVERIFY(controls(desk.w).statusLabel->text().startsWith(
                    QStringLiteral("Sparad lokalt")));
                if (name != QLatin1String("Cecilia")) {
                    o.shareUp();
                    QVERIFY(desk.tickUntil([&] { return !desk.x().lostContact; }, 10000));
                    desk.x().shareIo().drain();
                }
            }
        }
        expected.sort();
        const QString program = o.programDir("DESK1");
        QCOMPARE(outboxFiles(program).size(), 1);
        // Stage Cecilia's file as a delivery cut off after the copy: copied and marked, not
        // yet renamed into RW.
        const QString waiting = outboxFiles(program).first();
        const QString staging = o.folder + "/RW/DESK1.sending";
        QDir().mkpath(staging);
        QVERIFY(QFile::copy(program + "/Outbox/" + waiting, staging + "/" + waiting));
        QFile mark(program + "/Outbox/" + waiting + ".staged");
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();

        // What the server has numbered so far, and the one change still to come.
        const QString folder = o.folder;
        auto numbered = [folder] {
            return QDir(folder)
                .entryList({QStringLiteral("*.trans")}, QDir::Files)
                .filter(QRegularExpression(QStringLiteral("^[0-9]+\\.trans$")));
        };
        auto counter = [folder] {
            QStringList fields;
            CompetitionDatabase().readTransFile(folder + "/current.trans", QStringLiteral("\t"),
                                                fields);
            return ValLong(fields.value(0));
        };
        o.shareUp();
        QVERIFY(ShareOutage::waitFor(
            [&] { return QDir(o.folder + "/RW").entryList(QDir::Files).isEmpty(); }, 20000));
        const QStringList numberedBefore = numbered();
        const long counterBefore = counter();
        QFile cecilia(program + "/Outbox/" + waiting);
        QVERIFY(cecilia.open(QIODevice::ReadOnly));
        const QByteArray cecilias = cecilia.readAll();
        cecilia.close();

        // The program starts with the share away, and is killed before it ever reaches it.
        o.shareDown();
        QProcess* first = o.startProgram("DESK1", "//srv/JaktDB", o.linkRoot());
        QVERIFY(first);
        QTest::qWait(3000);
        ShareOutage::killHard(first);
        QVERIFY(QFile::exists(program + "/Outbox/" + waiting));

        o.shareUp();
        QVERIFY(o.startProgram("DESK1", "//srv/JaktDB", o.linkRoot()));
        // Delivered once everything has left the outbox, its staging folder and RW: no copy is
        // left anywhere that could still be numbered.
        QVERIFY2(ShareOutage::waitFor(
                     [&] {
                         return outboxFiles(program).isEmpty() &&
                                QDir(staging).entryList(QDir::Files).isEmpty() &&
                                QDir(o.folder + "/RW").entryList(QDir::Files).isEmpty();
                     },
                     30000),
                 qPrintable(outboxFiles(program).join(",")));
        QStringList numberedAfter = numbered();
        for (const QString& n : numberedBefore)
            numberedAfter.removeOne(n);
        QCOMPARE(numberedAfter.size(), 1);
        QFile delivered(o.folder + "/" + numberedAfter.first());
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        QCOMPARE(delivered.readAll(), cecilias);
        QVERIFY(ShareOutage::waitFor([&] { return counter() == counterBefore + 1; }, 10000));
        QVERIFY(ShareOutage::waitFor([&] { return o.serverNames() == expected; }, 20000));
        QVERIFY(ShareOutage::waitFor(
            [&] { return ShareOutage::names(program + "/Viza.MDB") == expected; }, 20000));
    }

    // A card saved, the shooter removed, the trail settings and the print margins changed, all
    // on a desk while the share is gone: nothing is lost once it is back, and the removal is
    // numbered after the save that came before it (else the save would bring the shooter back).
    void removalSettingsAndMarginsDuringOutage() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        DeskWindow& w = *desk.w;
        CompetitionDatabase files;
        int dropped = 0;
        for (const auto& [nr, name] : {std::pair{7, "Bo Ek"}, std::pair{8, "Eva Ek"}})
            QCOMPARE(
                files.writeTransFile(
                    o.folder + QStringLiteral("/RW/TEST.%1.trans").arg(++dropped), "\t",
                    {"new",
                     QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr),
                     "StartNr", QString::number(nr), "Namn", name, "Klass", "2", "StigID", "1",
                     "TidIn", "08:00", "*END"}),
                0L);
        const QStringList both{"7 Bo Ek", "8 Eva Ek"};
        QVERIFY(desk.tickUntil([&] { return desk.names() == both; }, 20000));

        o.shareDown();
        desk.tick();
        QVERIFY(desk.x().lostContact);
        // Shooter 7's card edited and saved on the way to 8, then 7 removed.
        desk.lookUp(7);
        controls(w).phoneEdit->setFocus();
        desk.type(QStringLiteral("090-1"));
        controls(w).startNumberEdit->setFocus();
        desk.type(QStringLiteral("8"));
        desk.prompts.answer(PromptAnswer::Yes);
        desk.enter();
        QCOMPARE(desk.prompts.texts().last(),
                 QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?"));
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Eva Ek"));
        desk.escape();
        desk.lookUp(7);
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
        desk.prompts.answer(PromptAnswer::Yes);
        w.onRemoveShooter();
        QCOMPARE(desk.prompts.texts().last(),
                 QStringLiteral("Är du säker på att du vill radera Bo Ek från Gröna Stigen?"));
        // The trail renamed in the settings dialog, a margin changed in the list window's.
        w.onTrailSettings();
        SettingsDialog* info = w.infoDialog();
        QVERIFY(info && info->isVisible());
        info->txtStig->setFocus();
        QTest::keyClick(info->txtStig, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(info->txtStig, QStringLiteral("Norra Stigen"));
        QTest::mouseClick(info->okButton, Qt::LeftButton);
        w.onShowList();
        auto* list = w.findChild<::ListWindow*>(QStringLiteral("JaktList"));
        QVERIFY(list);
        list->onMargins();
        list->marg->txtMargV->setText(QStringLiteral("1,5"));
        list->marg->saveButton->click();
        QVERIFY(desk.x().waitingChanges() >= 4);

        o.shareUp();
        const QString srvDb = o.programDir("SRV") + "/Viza.MDB";
        auto trailRow = [](const QString& db) {
            auto s = CompetitionDatabase().selectRowsIn(
                "SELECT Vodorave, MargV FROM Stig WHERE StigID=1", db);
            return s && s->recordCount() == 1
                       ? s->value(0, 0).toString() + "|" + s->value(0, 1).toString()
                       : QString();
        };
        const QStringList left{"8 Eva Ek"};
        QVERIFY2(desk.tickUntil(
                     [&] {
                         return desk.x().waitingChanges() == 0 && o.serverNames() == left &&
                                trailRow(srvDb) == QStringLiteral("Norra Stigen|1.5") &&
                                desk.names() == left &&
                                trailRow(desk.x().JaktDB) == QStringLiteral("Norra Stigen|1.5");
                     },
                     30000),
                 qPrintable(o.serverNames().join(",") + " / " + trailRow(srvDb)));
        // Shooter 7 stays removed: no later change brings it back.
        for (int i = 0; i < 3; ++i)
            desk.tick();
        QCOMPARE(o.serverNames(), left);
        w.stopTimers();
    }

    // A change that cannot even be kept on the desk's own disk: a message box, and the card
    // stays unsaved with its edits.
    void unwritableOutbox() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        typeNewShooter(desk, QStringLiteral("Olle"));
        o.shareDown();
        desk.tick();
        QDir(desk.env.programDir() + "/Outbox").removeRecursively();
        QFile blocker(desk.env.programDir() + "/Outbox"); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        saveFromClassList(desk);
        const ScriptedPrompts::Asked box = desk.prompts.asked().last();
        QVERIFY2(box.text.startsWith(QStringLiteral("Ändringen kunde inte sparas, fel ")),
                 qPrintable(box.text));
        QCOMPARE(box.icon, PromptIcon::Critical);
        QVERIFY(desk.edited());
        QCOMPARE(controls(desk.w).nameEdit->text(), QStringLiteral("Olle"));
        QVERIFY(!controls(desk.w).statusLabel->text().startsWith(QStringLiteral("Uppdaterade")));
        QCOMPARE(controls(desk.w).timesLabel->text(), QStringLiteral("-"));

        o.shareUp();
        for (int i = 0; i < 3; ++i)
            desk.tick();
        desk.x().shareIo().drain();
        QVERIFY(QDir(o.folder + "/RW").entryList(QDir::Files).isEmpty());
        // The failure is in this desk's log on the share once contact is back.
        QFile log(o.folder + "/Logs/DESK1.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t*>(log.readAll().constData() + 2))
                    .contains(QStringLiteral("Kunde inte skriva transaktion, fel ")));
    }
};

VIZA_TEST_MAIN(TstShareOutage)
#include "tst_shareoutage.moc"
