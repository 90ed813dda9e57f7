// Qt's own texts of the program's dialogs appear in Swedish.

#include "platform/widgets/swedish.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestSwedishTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        prepareTestRuntime();
        // installSwedishTranslations must report success here; every row of standardButtons
        // depends on it, because the button texts checked there come from the installed
        // translations.
        QVERIFY(installSwedishTranslations(*qApp));
    }
    void standardButtons_data();
    void standardButtons();
};

void TestSwedishTexts::standardButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    // The ampersand marks the mnemonic letter, and text() returns it unchanged, so the expected
    // string must carry it too; the Cancel row has none.
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QString("&Ja");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QString("&Nej");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QString("Avbryt");
}

void TestSwedishTexts::standardButtons() {
    QFETCH(int, button);
    QFETCH(QString, text);
    // The int column is cast back to the flags type so the box holds only this row's button.
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    // button() returns null when the box lacks that button, which the QVERIFY below turns into a
    // failure before text() is read.
    QPushButton* b = box.button(QDialogButtonBox::StandardButton(button));
    QVERIFY(b);
    QCOMPARE(b->text(), text);
}

QTEST_MAIN(TestSwedishTexts)
#include "tst_deskwindow_swedish.moc"
