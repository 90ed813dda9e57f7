// The competition settings dialog in the running window: what OK writes, the class and trail
// lists, Avbryt, a failed write, the printer choice, the organising club, and a settings change
// saved at one desk while another desk is typing a card.

#include "desk/deskflow.h"
#include "exchange/exchangetestutil.h"
#include "settings/entrycombo.h"
#include "settings/settingsdialog.h"

#include <QCheckBox>
#include <QScrollBar>

namespace {

SettingsDialog* openInfo(DeskWindow& w) {
    w.onTrailSettings();
    SettingsDialog* info = w.infoDialog();
    if (!info)
        return nullptr;
    // Under a window manager that focuses the window under the pointer, a dialog of a window
    // that is not the active one (two desks on one display) waits for the operator's click.
    if (!QTest::qWaitForWindowActive(info, 1000)) {
        info->activateWindow();
        if (!QTest::qWaitForWindowActive(info))
            return nullptr;
    }
    return info;
}

void clickOK(SettingsDialog* info) {
    QTest::mouseClick(info->okButton, Qt::LeftButton);
}

// Replaces the text of an editable list as the user does: select all, type.
void retype(QComboBox* combo, const QString& text) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(combo, text);
}

QStringList firstTrailFields(const DeskWindow& w, const QStringList& classes,
                             const QStringList& changed = {}) {
    QStringList f{"new",       "SELECT * FROM Stig WHERE StigID=1",
                  "Hemsida",   "",
                  "StigID",    "1",
                  "Stationer", "8",
                  "Stigar",    "1",
                  "Vodorave",  "Gröna Stigen",
                  "Datum",     w.trailSettings().txtDatum,
                  "Startkort", w.trailSettings().txtDBPath,
                  "AutoPrint", "0"};
    for (int n = 1; n <= 9; ++n)
        f << QStringLiteral("Klass%1").arg(n) << classes.at(n - 1);
    f << "Stigtyp"
      << "0"
      << "*END";
    for (int i = 0; i + 1 < changed.size(); i += 2)
        f[f.indexOf(changed.at(i), 2) + 1] = changed.at(i + 1);
    return f;
}

const QStringList kClasses{"Öppen",   "Dam",  "Junior", "Yngre Oldboys", "Äldre Oldboys",
                           "Veteran", "Elit", "Knatte", "Oldboy"};

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void choosingAClassDoesNotRenameIt();
    void savesEveryTrailInOneChangeEach();
    void avbrytRestoresClassesKeepsPrinter();
    void failedWriteKeepsDialogOpen();
    void settingsChangeKeepsAnotherDesksCard();
};

void TestSettingsDialog::choosingAClassDoesNotRenameIt() {
    TempDesk d;
    QVERIFY(d.start());
    SettingsDialog* info = openInfo(*d.w);
    QVERIFY(info);
    QCOMPARE(info->windowModality(), Qt::WindowModal);
    QCOMPARE(info->windowTitle(), QStringLiteral("Vodorave Inställningar"));
    QCOMPARE(info->cmbJaktklass->currentText(), QStringLiteral("Öppen"));

    // Class 3 chosen from the list, then OK: class 3 keeps its own name.
    info->cmbJaktklass->setFocus();
    QTest::keyClick(info->cmbJaktklass, Qt::Key_Down);
    QTest::keyClick(info->cmbJaktklass, Qt::Key_Down);
    QCOMPARE(info->lblJaktklass->text(), QStringLiteral("Jaktklass 3"));
    QCOMPARE(info->cmbJaktklass->currentText(), QStringLiteral("Junior"));
    clickOK(info);
    QVERIFY(!info->isVisible());
    QCOMPARE(d.dropped(), QList<QStringList>{firstTrailFields(*d.w, kClasses)});
    QCOMPARE(info->lblJaktklass->text(), QStringLiteral("Jaktklass 1"));
}

void TestSettingsDialog::savesEveryTrailInOneChangeEach() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    SettingsDialog* info = openInfo(w);
    QVERIFY(info);

    // A class name typed and confirmed with OK, without dropping the list down.
    retype(info->cmbJaktklass, QStringLiteral("Ungdom"));
    // Pasted values with TAB and line breaks; the organising club.
    info->txtWWW->setText(QStringLiteral("www.jk.se\t/start"));
    info->txtDatum->setText(QStringLiteral("12\r\nmaj"));
    info->txtKlubb->setText(QStringLiteral("Umeå JVK"));
    info->chkAutoKort->setChecked(true);
    info->cmbStigtyp->setCurrentIndex(1);
    info->scrAntStat->setValue(10);
    QCOMPARE(info->txtAntStat->text(), QStringLiteral("10"));

    // More trails get the default names in order; fewer drop them from the end.
    info->scrAntStigar->setValue(4);
    QCOMPARE(info->txtAntStigar->text(), QStringLiteral("4"));
    QStringList names;
    for (int i = 0; i < info->txtStig->count(); ++i)
        names << info->txtStig->itemText(i);
    QCOMPARE(names, QStringList({"Gröna Stigen", "Gula Stigen", "Blåa Stigen", "Röda Stigen"}));
    info->txtStig->setFocus();
    QTest::keyClick(info->txtStig, Qt::Key_Down);
    QTest::keyClick(info->txtStig, Qt::Key_Down);
    QTest::keyClick(info->txtStig, Qt::Key_Down);
    QCOMPARE(info->lblStig->text(), QStringLiteral("Namn på stig 4"));
    QCOMPARE(info->lblPrtKort->text(), QStringLiteral("Skrivare för startkort på stig 4"));
    info->scrAntStigar->setValue(3);
    QCOMPARE(info->txtStig->count(), 3);
    QCOMPARE(info->lblStig->text(), QStringLiteral("Namn på stig 1"));
    QCOMPARE(info->txtStig->currentText(), QStringLiteral("Gröna Stigen"));

    // Trail 2 renamed; leaving the list (for OK) writes the name back.
    QTest::keyClick(info->txtStig, Qt::Key_Down);
    QCOMPARE(info->lblStig->text(), QStringLiteral("Namn på stig 2"));
    retype(info->txtStig, QStringLiteral("Norra"));
    clickOK(info);
    QVERIFY(!info->isVisible());

    QStringList classes = kClasses;
    classes[0] = QStringLiteral("Ungdom");
    const QList<QStringList> saved = d.dropped();
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved.at(0),
             firstTrailFields(w, classes,
                              {"Hemsida", "www.jk.se /start", "Stationer", "10", "Stigar", "3",
                               "Datum", "12 maj", "AutoPrint", "1", "Stigtyp", "1"}));
    QCOMPARE(saved.at(1), QStringList({"new", "SELECT * FROM Stig WHERE StigID=2", "StigID", "2",
                                       "Vodorave", "Norra", "*END"}));
    QCOMPARE(saved.at(2), QStringList({"new", "SELECT * FROM Stig WHERE StigID=3", "StigID", "3",
                                       "Vodorave", "Blåa Stigen", "*END"}));
    // This desk uses the new class names at once; the club is this user's own setting.
    QCOMPARE(controls(w).classCombo->itemText(1), QStringLiteral("Ungdom"));
    QCOMPARE(d.settings().GetSetting("DB", "Klubb"), QStringLiteral("Umeå JVK"));
    QCOMPARE(d.x().InfoKlubb, QStringLiteral("Umeå JVK"));

    // Applied, the settings come back from the database on the next opening.
    d.apply();
    info = openInfo(w);
    QVERIFY(info);
    QCOMPARE(info->txtStig->count(), 3);
    QCOMPARE(info->txtStig->itemText(1), QStringLiteral("Norra"));
    QCOMPARE(info->cmbJaktklass->itemText(0), QStringLiteral("Ungdom"));
    QCOMPARE(info->cmbStigtyp->currentText(), QStringLiteral("Kulstig"));
    QCOMPARE(info->txtKlubb->text(), QStringLiteral("Umeå JVK"));
    QVERIFY(info->chkAutoKort->isChecked());
    QTest::keyClick(info, Qt::Key_Escape);
    QVERIFY(!info->isVisible());

    // The club is read again by the next start.
    d.w.reset();
    QVERIFY(d.start());
    QCOMPARE(d.x().InfoKlubb, QStringLiteral("Umeå JVK"));
}

void TestSettingsDialog::avbrytRestoresClassesKeepsPrinter() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    SettingsDialog* info = openInfo(w);
    QVERIFY(info);

    retype(info->cmbJaktklass, QStringLiteral("Fel"));
    QTest::keyClick(info->cmbJaktklass, Qt::Key_Down); // writes "Fel" into class 1
    QCOMPARE(info->cmbJaktklass->itemText(0), QStringLiteral("Fel"));
    info->txtDatum->setText(QStringLiteral("13 maj"));

    // The printer choice is stored at once, for the trail the label names.
    info->cmbPrinter->addItems({QStringLiteral(" 1: Kontor"), QStringLiteral(" 2: Kortskrivare")});
    info->cmbPrinter->setFocus();
    QTest::keyClick(info->cmbPrinter, Qt::Key_Down);
    QTest::keyClick(info->cmbPrinter, Qt::Key_Down);
    QCOMPARE(info->cmbPrinter->currentIndex(), 1);
    QCOMPARE(d.settings().GetSetting("Print", "Stig1"), QStringLiteral("2"));

    QTest::mouseClick(info->cancelButton, Qt::LeftButton);
    QVERIFY(!info->isVisible());
    QCOMPARE(info->cmbJaktklass->itemText(0), QStringLiteral("Öppen"));
    QCOMPARE(info->lblJaktklass->text(), QStringLiteral("Jaktklass 1"));
    QCOMPARE(info->cmbJaktklass->currentText(), QStringLiteral("Öppen"));
    QCOMPARE(controls(w).classCombo->itemText(1), QStringLiteral("Öppen"));
    QCOMPARE(d.settings().GetSetting("Print", "Stig1"), QStringLiteral("2"));
    QVERIFY(d.dropped().isEmpty());
    // Other edits stay in the dialog until the settings are loaded again.
    QCOMPARE(info->txtDatum->text(), QStringLiteral("13 maj"));
    info = openInfo(w);
    QVERIFY(info->txtDatum->text() != QStringLiteral("13 maj"));
    // Closing the window is Avbryt too.
    retype(info->cmbJaktklass, QStringLiteral("Fel"));
    QTest::keyClick(info->cmbJaktklass, Qt::Key_Down);
    info->close();
    QVERIFY(!info->isVisible());
    QCOMPARE(info->cmbJaktklass->itemText(0), QStringLiteral("Öppen"));
}

void TestSettingsDialog::failedWriteKeepsDialogOpen() {
    TempDesk d;
    QVERIFY(d.start());
    SettingsDialog* info = openInfo(*d.w);
    QVERIFY(info);
    // The drop folder is gone and a file stands in its place: no change can be written.
    const QString rw = d.x().dbFile(QStringLiteral("RW"));
    QVERIFY(QDir(rw).removeRecursively());
    testutil::writeBytes(rw, "x");

    clickOK(info);
    QVERIFY(info->isVisible());
    QCOMPARE(d.prompts.asked().size(), 1);
    const QString text = d.prompts.asked().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Kunde inte skriva transaktion, fel ")) &&
                 text.endsWith(QStringLiteral(") [Info.cmdOK.Click]")),
             qPrintable(text));
    QCOMPARE(d.prompts.asked().first().icon, PromptIcon::Exclamation);
    const QStringList log = testutil::logMessages(d.x().dbFile(QStringLiteral("Logs/PC1.log")));
    QVERIFY(log.contains(text));
    QTest::keyClick(info, Qt::Key_Escape);
}

void TestSettingsDialog::settingsChangeKeepsAnotherDesksCard() {
    QTemporaryDir root;
    const QString share = root.filePath(QStringLiteral("share"));
    Desk srv(root.path(), QStringLiteral("SRV"), share + QStringLiteral("/SRV/JaktDB"));
    QVERIFY(srv.start());
    // A shooter looked up on the server's own desk, no edits.
    addShooter(srv, 1, 5, QStringLiteral("Bo Ek"), 2);
    srv.lookUp(5);
    QCOMPARE(controls(srv.w).nameEdit->text(), QStringLiteral("Bo Ek"));

    Desk desk(root.path(), QStringLiteral("DESK1"),
              testSharePath(share, QStringLiteral("SRV/JaktDB")), share);
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // A new shooter typed at the desk, class chosen, not yet saved.
    desk.type(QStringLiteral("anna"));
    desk.enter();
    for (int i = 0; i < 4; ++i)
        desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    desk.key(Qt::Key_Down);
    QVERIFY(desk.edited());
    const bool preview = w.keyPreviewOn();

    // Trail 1 renamed and a station added at the server.
    SettingsDialog* info = openInfo(*srv.w);
    QVERIFY(info);
    retype(info->txtStig, QStringLiteral("Norra Stigen"));
    info->scrAntStat->setValue(9);
    clickOK(info);
    srv.apply();
    desk.apply();

    // The desk's card and class stay, edited; the settings and the layout are new.
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna"));
    QCOMPARE(controls(w).classCombo->currentIndex(), 1);
    QVERIFY(desk.edited());
    QCOMPARE(w.keyPreviewOn(), preview);
    QCOMPARE(w.focusWidget(), controls(w).classCombo); // the server's window has the activation
    QCOMPARE(controls(w).databaseCaption->text(), QStringLiteral("Norra Stigen"));
    QCOMPARE(w.stationCount(), 9L);
    QVERIFY(controls(w).pointEdits[17]->isVisibleTo(&w));
    // A card without edits is emptied as before.
    QVERIFY(controls(srv.w).nameEdit->text().isEmpty());
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
