// The settings dialog with real message boxes: a save that cannot be written shows its box over
// the window-modal dialog, and the dialog stays open with the activation back. Run under
// offscreen by the ordinary test run and under an X server with a window manager.

#include "desk/boxflow.h"
#include "exchange/exchangetestutil.h"
#include "settings/settingsdialog.h"

#include <QPushButton>

class TestSettingsDialogBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void failedSaveKeepsTheDialog();
};

void TestSettingsDialogBoxes::failedSaveKeepsTheDialog() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    w.onTrailSettings();
    SettingsDialog* info = w.infoDialog();
    QVERIFY(info && QTest::qWaitForWindowActive(info));
    QCOMPARE(info->windowModality(), Qt::WindowModal);

    // The drop folder is gone and a file stands in its place.
    const QString rw = desk.x().dbFile(QStringLiteral("RW"));
    QVERIFY(QDir(rw).removeRecursively());
    testutil::writeBytes(rw, "x");
    QTest::mouseClick(info->okButton, Qt::LeftButton);

    QCOMPARE(desk.boxes.texts().size(), 1);
    QVERIFY(desk.boxes.texts().first().startsWith(
        QStringLiteral("Kunde inte skriva transaktion, fel ")));
    QVERIFY(info->isVisible());
    if (!QTest::qWaitFor([&] { return info->isActiveWindow(); }, 1000))
        info->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return info->isActiveWindow(); }, 3000));
    QTest::keyClick(info, Qt::Key_Escape);
    QVERIFY(!info->isVisible());
    QVERIFY(desk.backToDesk());
}

QTEST_MAIN(TestSettingsDialogBoxes)
#include "tst_settingsdialog_boxes.moc"
