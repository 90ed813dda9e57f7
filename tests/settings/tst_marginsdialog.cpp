// The print margins dialog: stored values shown with a decimal comma, a save as an "upd"
// transaction that every instance applies, and Escape discarding the edits.

#include "../lists/listfixture.h"

#include "settings/marginsdialog.h"

#include <QDir>
#include <QLineEdit>

class TestMarginsDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void savedMarginsTravelAndReturn() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        l->onMargins();
        MarginsDialog* m = l->marg;
        QVERIFY(m->isVisible());
        QCOMPARE(m->windowTitle(), QStringLiteral("Inställningar"));
        const QStringList stored{m->txtMargV->text(),     m->txtMargH->text(),
                                 m->txtMargT->text(),     m->txtMargB->text(),
                                 m->txtFontStrlR->text(), m->txtFontStrlT->text()};
        QCOMPARE(stored, QStringList({"0,88", "1,41", "0,88", "1,76", "24", "10"}));

        m->txtMargV->setText(QStringLiteral("1,5"));
        m->txtMargT->setText(QStringLiteral("2.25"));
        m->txtFontStrlT->setText(QStringLiteral("12"));
        m->saveButton->click();
        QVERIFY(!m->isVisible());
        // The change is a transaction, not yet a value.
        Exchange& x = f.w->exchange();
        const QDir rw(x.DBPath + QStringLiteral("/RW"));
        const QStringList drops = rw.entryList({QStringLiteral("*.trans")}, QDir::Files);
        QCOMPARE(drops.size(), 1);
        QStringList fields;
        QCOMPARE(CompetitionDatabase().readTransFile(rw.filePath(drops.first()), x.SepChar, fields),
                 0L);
        QCOMPARE(fields, QStringList({"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "1.5",
                                      "MargH", "1.41", "MargT", "2.25", "MargB", "1.76",
                                      "FontStrlR", "24", "FontStrlT", "12", "*END"}));
        x.onApplyTick(); // numbered and applied: the settings reload
        QCOMPARE(m->txtMargV->text(), QStringLiteral("1,5"));
        QCOMPARE(m->txtFontStrlT->text(), QStringLiteral("12"));

        // Escape drops the edits; the next opening shows the stored values.
        l->onMargins();
        m->txtMargV->setText(QStringLiteral("9"));
        QTest::keyClick(m->txtMargV, Qt::Key_Escape);
        QVERIFY(!m->isVisible());
        QVERIFY(rw.entryList({QStringLiteral("*.trans")}, QDir::Files).isEmpty());
        l->onMargins();
        QCOMPARE(m->txtMargV->text(), QStringLiteral("1,5"));
        m->cancelButton->click();
        QVERIFY(!m->isVisible());
    }
};

QTEST_MAIN(TestMarginsDialog)
#include "tst_marginsdialog.moc"
