/*
 * Checks hunterTransFields, which turns a HunterCard, a trail id, a check-in flag and a time into
 * the field list of one shooter transaction: "new", a selection query, column and value pairs,
 * then "*END". Each row fixes the whole list, so any change to the column order or to a default
 * value fails the compare.
 */
#include "shooters/transfields.h"

#include <QTest>

// The shooter transaction: the exact field list a save drops into the database folder.
class TestRegistrationFields : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
};

void TestRegistrationFields::fields_data() {
    QTest::addColumn<QString>("startNr");
    QTest::addColumn<bool>("setTidIn");
    QTest::addColumn<QStringList>("expected");

    // Card fields left empty come out as "-". Klass is the card's classPos plus one, so 2 gives
    // "3". StigID is the trail id passed in.
    const QStringList identity{"Klass",      "3", "Namn",    "Anna O'Neil", "Adress",    "-",
                               "Postnummer", "-", "Telefon", "-",           "Jaktklubb", "UMEÅ JVK",
                               "StigID",     "2"};
    QTest::newRow("new shooter checked in")
        << "12" << true
        << (QStringList{"new", "SELECT * FROM Viza WHERE StartNr=12 AND StigID=2", "StartNr",
                        "12"} +
            identity + QStringList{"TidIn", "07:05", "*END"});
    QTest::newRow("update without time")
        << "12" << false
        << (QStringList{"new", "SELECT * FROM Viza WHERE StartNr=12 AND StigID=2", "StartNr",
                        "12"} +
            identity + QStringList{"*END"});
    // Without a start number the query is WHERE 1=0, which matches no row, so the save always
    // inserts, and no StartNr pair is written.
    QTest::newRow("no start number: always a new row")
        << "" << false
        << (QStringList{"new", "SELECT * FROM Viza WHERE 1=0"} + identity + QStringList{"*END"});
}

void TestRegistrationFields::fields() {
    QFETCH(QString, startNr);
    QFETCH(bool, setTidIn);
    QFETCH(QStringList, expected);
    HunterCard card;
    card.startNr = startNr;
    card.classPos = 2;
    card.namn = QStringLiteral("Anna O'Neil");
    card.jaktklubb = QStringLiteral("UMEÅ JVK");
    QCOMPARE(hunterTransFields(card, 2, setTidIn, QStringLiteral("07:05")), expected);
}

QTEST_GUILESS_MAIN(TestRegistrationFields)
#include "tst_registration_fields.moc"
