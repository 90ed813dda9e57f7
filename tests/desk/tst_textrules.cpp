/*
 * Checks two text rules with Qt data-driven tests: each `_data` method builds a table of input and
 * expected output, and its paired test runs once per row, fetching the columns by name.
 * `capitalizeWords` is tested directly. `normaliseCardField` is tested per card field, with the
 * field given as a plain number. The rows define the rules: which characters start a word, how
 * blanks and line breaks are treated, and when a field is lower-cased or upper-cased instead.
 */
#include "shooters/textrules.h"

#include <QTest>

class TestTextRules : public QObject {
    Q_OBJECT
private slots:
    void luCase_data();
    void luCase();
    void normalise_data();
    void normalise();
};

void TestTextRules::luCase_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    // Outer blanks are trimmed. An apostrophe does not start a new word, so "o'NEIL" becomes
    // "O'neil", not "O'Neil".
    QTest::newRow("apostrophe, hyphen, outer blanks") << "  anna-karin o'NEIL "
                                                      << "Anna-Karin O'neil";
    QTest::newRow("initials with periods") << "j.p. svensson"
                                           << "J.P. Svensson";
    // Period, hyphen and blank each start a new word, so "ab.cd-ef gh" becomes "Ab.Cd-Ef Gh".
    QTest::newRow("period, hyphen, blank") << "ab.cd-ef gh"
                                           << "Ab.Cd-Ef Gh";
    QTest::newRow("inner blank runs kept") << "per   olsson"
                                           << "Per   Olsson";
    QTest::newRow("swedish letters") << "ÅSA ÖBERG"
                                     << "Åsa Öberg";
    QTest::newRow("postal code and town") << "901 87 umeå"
                                          << "901 87 Umeå";
    QTest::newRow("e-mail all lower") << "PER.OLSSON@EXEMPEL.SE"
                                      << "per.olsson@exempel.se";
    // An "@" anywhere lower-cases the whole text, including the words before the address.
    QTest::newRow("e-mail inside text") << "Kontakt Nils@Jakt.se"
                                        << "kontakt nils@jakt.se";
}

void TestTextRules::luCase() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(capitalizeWords(in), out);
}

void TestTextRules::normalise_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A CR LF pair is dropped without putting a blank in its place, so the two lines run together
    // as "Annasvensson".
    QTest::newRow("name over two lines") << 2 << "anna\r\nsvensson"
                                         << "Annasvensson";
    QTest::newRow("name with a lone line feed") << 2 << "anna \nsvensson"
                                                << "Anna Svensson";
    QTest::newRow("address") << 3 << "storgatan 5"
                             << "Storgatan 5";
    QTest::newRow("postal") << 4 << "901 87 umeå"
                            << "901 87 Umeå";
    // The telephone field only loses its line break: the leading blank and the original casing
    // stay.
    QTest::newRow("telephone as typed") << 5 << " 090-12 34\r\n"
                                        << " 090-12 34";
    QTest::newRow("club in upper case") << 6 << "umeå jvk\r\n"
                                        << "UMEÅ JVK";
    // A tab becomes a blank, per the row name, because a tab would split the transaction.
    QTest::newRow("tab would split the transaction") << 6 << "a\tb"
                                                     << "A B";
}

void TestTextRules::normalise() {
    QFETCH(int, field);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The int column is cast to `CardField`, so each row picks its rule by the enum's numeric
    // value.
    QCOMPARE(normaliseCardField(CardField(field), in), out);
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
