// The start-card layout file: the default file as written, the reader, what its lines put where
// on the card, and the card drawn into a PDF read back.

#include "cardlayout/cardlayout.h"
#include "cardlayout/startkortfile.h"
#include "cards/startcardprint.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Tests the start-card layout chain: StartkortFile writes the default layout file and reads layout
// files back, with limits on size and either encoding. postNrOf and ortOf split a postal address,
// and layoutCard turns the layout lines plus a CardContent into positioned CardItems.
// StartCardPrint::savePdf then draws those items, and the PDF is read back with pdftotext -bbox
// and pdffonts. Layout cases are data-driven, and the test compares describe() strings, so a
// mismatch prints both item lists in full.
Q_DECLARE_METATYPE(CardItem)

namespace {

// Every field holds a distinct value, so an expected item shows which field a layout key took. Its
// postal address splits into "123 45" and "Östra Byn".
CardContent sampleCard() {
    CardContent c;
    c.startNr = QStringLiteral("17");
    c.namn = QStringLiteral("Anna Öberg");
    c.adress = QStringLiteral("Storgatan 1");
    c.postadress = QStringLiteral("123 45 Östra Byn");
    c.klass = QStringLiteral("Dam");
    c.tel = QStringLiteral("090-123");
    c.klubb = QStringLiteral("UMEÅ JVK");
    c.stig = QStringLiteral("Gröna Stigen");
    return c;
}

// The name defaults to upper case because layoutCard returns font names upper-cased: "n=Arial" is
// expected as "ARIAL" and "n=Times" as "TIMES".
CardFont font(double size, bool bold, const QString& name = QStringLiteral("ARIAL")) {
    CardFont f;
    f.name = name;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// An empty x or y means the line gave no position, which is not the same as 0.
CardItem item(const QString& text, const CardFont& f, std::optional<long> x, std::optional<long> y,
              bool centred = false) {
    CardItem i;
    i.text = text;
    i.font = f;
    i.x = x;
    i.y = y;
    i.centred = centred;
    return i;
}

// Gives one text line per item, for example "'17' 1000 100 centred ARIAL/24/b". An unset
// coordinate prints as "-", and b or n marks bold.
QString describe(const QList<CardItem>& items) {
    QStringList out;
    for (const CardItem& i : items)
        out << QStringLiteral("'%1' %2 %3%4 %5/%6/%7")
                   .arg(i.text, i.x ? QString::number(*i.x) : QStringLiteral("-"),
                        i.y ? QString::number(*i.y) : QStringLiteral("-"),
                        i.centred ? QStringLiteral(" centred") : QString(), i.font.name,
                        QString::number(i.font.pointSize), i.font.bold ? "b" : "n");
    return out.join(QLatin1Char('\n'));
}

// The words of a PDF page with their boxes in points, from pdftotext -bbox.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// Runs pdftotext and gives an empty list if it does not finish within 30 s. Each word element is
// parsed by the pattern, and only "&amp;" is turned back into "&"; other entities stay as written.
QList<Word> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                    m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()};
    }
    return out;
}

// Returns the first exact match, or null. The pointer points into words and is valid only while
// that list lives.
const Word* findWord(const QList<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

class TestStartkort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void defaultFileBytes();
    void readerCapsAndEncodings();
    void postalSplit_data();
    void postalSplit();
    void layoutLines_data();
    void layoutLines();
    void cardDrawnIntoPdf();
};

// The default layout file is compared byte for byte, with CR LF line ends and the address
// substituted into the last Text line.
void TestStartkort::defaultFileBytes() {
    const QByteArray common = ";*** Autogenererad STARTKORT.INI fil - Se manual f\xF6r info\r\n"
                              "Font1:s=024,b=1,n=Arial\r\n"
                              "Font2:s=012,b=1,n=Arial\r\n"
                              "Font3:s=010,b=0,n=Arial\r\n"
                              "StartNr:x=01000,y=00100,f=1,a=1\r\n"
                              "StartNr:x=00450,y=03200,f=2,a=1\r\n"
                              "StartNr:x=00450,y=06300,f=2,a=1\r\n"
                              "Namn:x=03118,y=00800,f=2\r\n"
                              "Adress:x=03118,y=01500,f=2\r\n"
                              "Postadress:x=03118,y=02120,f=2\r\n"
                              "Ort:x=05287,y=02120,f=2\r\n"
                              "Tel:x=10300,y=00400,f=2,a=1\r\n"
                              "Klass:x=01000,y=01700,f=2,a=1\r\n"
                              "Stig:x=10300,y=01800,f=2,a=1\r\n"
                              "Stig:x=10300,y=07600,f=2,a=1\r\n";
    // With an address, the Text line is active and ends with the address.
    QCOMPARE(StartkortFile::defaultBytes(QStringLiteral("www.jk.se")),
             common + "Text:\"Se resultaten p\xE5 www.jk.se\",x=1000,y=07600,f=2,a=0\r\n");
    // With no address, the same Text line is written but commented out with a leading ';'.
    QCOMPARE(StartkortFile::defaultBytes(QString()),
             common + ";Text:\"Se resultaten p\xE5 \",x=1000,y=07600,f=2,a=0\r\n");

    // Written to disk byte for byte; a line break in the address does not split the line.
    QTemporaryDir dir;
    const QString path = StartkortFile::pathIn(dir.path());
    QVERIFY(path.endsWith(QStringLiteral("/Startkort.INI")));
    // The CR LF inside the address becomes two spaces, so "jk.se\r\nx=1" stays on one line as
    // "jk.se  x=1".
    QVERIFY(StartkortFile::writeDefault(path, QStringLiteral("jk.se\r\nx=1")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             common + "Text:\"Se resultaten p\xE5 jk.se  x=1\",x=1000,y=07600,f=2,a=0\r\n");

    // A double quote in the address cannot end the text: the position stays the line's own.
    const QString hostile = QStringLiteral("\",x=99999,y=99999");
    const QList<CardItem> items = layoutCard(StartkortFile::defaultLines(hostile), CardContent());
    QVERIFY(!items.isEmpty());
    QCOMPARE(items.last().text, QStringLiteral("Se resultaten på ',x=99999,y=99999"));
    QCOMPARE(items.last().x, std::optional<long>(1000));
    QCOMPARE(items.last().y, std::optional<long>(7600));

    // A folder that cannot be written: no file, and false.
    QVERIFY(!StartkortFile::writeDefault(dir.filePath("missing/Startkort.INI"), QString()));
}

void TestStartkort::readerCapsAndEncodings() {
    // Windows-1252 and UTF-8 (as a Linux editor saves it) read the same; LF or CR LF.
    QCOMPARE(StartkortFile::linesOf("Text:\"p\xE5 \xF6n\"\r\nNamn:x=1\r\n"),
             QStringList({QStringLiteral("Text:\"på ön\""), QStringLiteral("Namn:x=1")}));
    QCOMPARE(StartkortFile::linesOf("Text:\"p\xC3\xA5 \xC3\xB6n\"\nNamn:x=1"),
             QStringList({QStringLiteral("Text:\"på ön\""), QStringLiteral("Namn:x=1")}));

    // Every desk can write the folder: a huge file is read only in part.
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += "Namn:x=01000,y=00100\r\n";
    // Of 5000 identical lines, only kMaxLines come back.
    QCOMPARE(StartkortFile::linesOf(many).size(), StartkortFile::kMaxLines);
    // One mebibyte with no line break gives a single line, cut to kMaxLineLength characters.
    const QStringList longLine = StartkortFile::linesOf(QByteArray(1 << 20, 'x'));
    QCOMPARE(longLine.size(), 1);
    QCOMPARE(longLine.first().size(), StartkortFile::kMaxLineLength);

    // A missing file gives an empty result rather than an empty list.
    QVERIFY(!StartkortFile::readLines(QStringLiteral("/nonexistent/Startkort.INI")));
}

// Leading and trailing blanks are trimmed from both parts. A code with an inner blank stays whole,
// and with no digits everything is the town. When a digit comes after the town, as in "123 45 Byn
// 2", the whole string is the code and the town is empty.
void TestStartkort::postalSplit_data() {
    QTest::addColumn<QString>("postadress");
    QTest::addColumn<QString>("postnr");
    QTest::addColumn<QString>("ort");
    QTest::newRow("code with blank") << "123 45 Östra Byn"
                                     << "123 45"
                                     << "Östra Byn";
    QTest::newRow("outer blanks") << "  90187  Umeå "
                                  << "90187"
                                  << "Umeå";
    QTest::newRow("no digits") << " Byn "
                               << ""
                               << "Byn";
    QTest::newRow("digit in town") << "123 45 Byn 2"
                                   << "123 45 Byn 2"
                                   << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestStartkort::postalSplit() {
    QFETCH(QString, postadress);
    QFETCH(QString, postnr);
    QFETCH(QString, ort);
    QCOMPARE(postNrOf(postadress), postnr);
    QCOMPARE(ortOf(postadress), ort);
}

void TestStartkort::layoutLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<CardItem>>("expected");
    const CardFont f1 = font(24, true);
    const CardFont f2 = font(12, true);
    // A default CardFont is what items carry when no Font line came before them.
    const CardFont start; // before any font is chosen

    // Keys match in any case, and a line without f= keeps the last font, f1 here. Postadress
    // yields only the postal code, the same as PostNr.
    QTest::newRow("every key, any case")
        << QStringList{"Font1:s=024,b=1,n=Arial",    "STARTNR:x=01000,y=00100,f=1,a=1",
                       "namn:x=03118,y=00800",       "Adress:x=03118,y=01500",
                       "Postadress:x=03118,y=02120", "PostNr:x=03118,y=02500",
                       "Ort:x=05287,y=02120",        "Klass:x=01000,y=01700,a=1",
                       "Tel:x=10300,y=00400",        "Klubb:x=1,y=2",
                       "Stig:x=10300,y=07600,a=1"}
        << QList<CardItem>{
               item("17", f1, 1000, 100, true),     item("Anna Öberg", f1, 3118, 800),
               item("Storgatan 1", f1, 3118, 1500), item("123 45", f1, 3118, 2120),
               item("123 45", f1, 3118, 2500),      item("Östra Byn", f1, 5287, 2120),
               item("Dam", f1, 1000, 1700, true),   item("090-123", f1, 10300, 400),
               item("UMEÅ JVK", f1, 1, 2),          item("Gröna Stigen", f1, 10300, 7600, true)};
    QTest::newRow("second start number")
        << QStringList{"Font2:s=012,b=1,n=Arial", "StartNr:x=00450,y=03200,f=2,a=1",
                       "StartNr:x=00450,y=06300,f=2,a=1"}
        << QList<CardItem>{item("17", f2, 450, 3200, true), item("17", f2, 450, 6300, true)};
    // Only the part inside the quotes is text, so the x=9, f=1 and y=5 in the address are not read
    // as parameters. The position is taken from after the closing quote.
    QTest::newRow("text keeps its case, parameters after the quote")
        << QStringList{"Font2:s=012,b=1,n=Arial",
                       "Text:\"Se resultaten på "
                       "www.jk.se/?sida=1&x=9&f=1&y=5\",x=1000,y=07600,f=2,a=0"}
        << QList<CardItem>{item("Se resultaten på www.jk.se/?sida=1&x=9&f=1&y=5", f2, 1000, 7600)};
    // With no closing quote, the rest of the line is text and no parameter is read, so the item
    // has no position.
    QTest::newRow("text without closing quote")
        << QStringList{"TEXT:\"Hej, x=5"} << QList<CardItem>{item("Hej, x=5", start, {}, {})};
    // f=7 names no defined font, so Klubb keeps f1 from the line before.
    QTest::newRow("undefined font keeps the last one")
        << QStringList{"Font1:s=024,b=1,n=Arial", "Namn:x=01000,y=01000,f=1",
                       "Klubb:x=01000,y=02000,f=7"}
        << QList<CardItem>{item("Anna Öberg", f1, 1000, 1000), item("UMEÅ JVK", f1, 1000, 2000)};
    // Missing coordinates stay unset; when drawn, such an item is placed under the previous print.
    QTest::newRow("without x or y")
        << QStringList{"Namn:y=00500", "Klubb:x=02000", "Tel:"}
        << QList<CardItem>{item("Anna Öberg", start, {}, 500), item("UMEÅ JVK", start, 2000, {}),
                           item("090-123", start, {}, {})};
    // s=abc leaves the size as it was, 10 in the expectation, but n=Times still takes effect.
    // x=abcde reads as 0 and y=-0100 as -100. The second Font3 line changes only the size, to 9.
    QTest::newRow("malformed numbers read as 0, a bad size leaves the font")
        << QStringList{"Font3:s=abc,b=x,n=Times", "Namn:x=abcde,y=-0100,f=3", "Font3:s=9,",
                       "Klubb:f=3"}
        << QList<CardItem>{item("Anna Öberg", font(10, false, "TIMES"), 0, -100),
                           item("UMEÅ JVK", font(9, false, "TIMES"), {}, {})};
    // Lines starting with ';', lines without a colon and empty lines give nothing. The unknown key
    // Foo still gives an item, with empty text at its position. "Stig:" with no parameters gives
    // the trail name with no position.
    QTest::newRow("comments, no colon, unknown keys")
        << QStringList{";Namn:x=1,y=1", "Namn x=1", "", "Foo:x=00100,y=00200", "Stig:"}
        << QList<CardItem>{item("", start, 100, 200), item("Gröna Stigen", start, {}, {})};
}

void TestStartkort::layoutLines() {
    QFETCH(QStringList, lines);
    QFETCH(QList<CardItem>, expected);
    QCOMPARE(describe(layoutCard(lines, sampleCard())), describe(expected));
}

// Draws the default layout plus three extra lines onto zero-margin A4, so card coordinates map
// straight onto the page. The test then checks where pdftotext finds the words.
void TestStartkort::cardDrawnIntoPdf() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("kort.pdf");
    const QStringList lines = StartkortFile::defaultLines(QStringLiteral("www.jk.se/?sida=1"));
    QStringList more = lines;
    more << "Klubb:" // no position: the line under the previous print, at the left edge
         << "Font4:s=030,b=0,n=DejaVu Serif"
         << "Tel:x=05000,y=09000,f=4";
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    QVERIFY(StartCardPrint::savePdf(pdf, a4, layoutCard(more, sampleCard())));

    const QList<Word> words = pdfWords(pdf);
    QVERIFY2(!words.isEmpty(), "pdftotext read nothing");
    // The default tolerance is 1.5 points and is used for each position check unless one is given.
    auto near = [](double a, double b, double tol = 1.5) { return std::abs(a - b) <= tol; };

    // Left-aligned: starts at x; y is the top of the text (twips / 20 = points).
    const Word* namn = findWord(words, QStringLiteral("Anna"));
    QVERIFY(namn);
    QVERIFY2(near(namn->xMin, 3118 / 20.0), qPrintable(QString::number(namn->xMin)));
    QVERIFY2(near(namn->yMin, 800 / 20.0), qPrintable(QString::number(namn->yMin)));
    const Word* ort = findWord(words, QStringLiteral("Östra"));
    QVERIFY(ort && near(ort->xMin, 5287 / 20.0) && near(ort->yMin, 2120 / 20.0));
    const Word* postnr = findWord(words, QStringLiteral("45"));
    // The postal code ends left of the town, so the two parts, drawn at 3118 and 5287 twips, do
    // not overlap.
    QVERIFY(postnr && postnr->xMax < ort->xMin);

    // Centred on x: the start number three times, the big one on top.
    QList<Word> numbers;
    for (const Word& w : words)
        if (w.text == QLatin1String("17"))
            numbers << w;
    QCOMPARE(numbers.size(), 3);
    std::sort(numbers.begin(), numbers.end(),
              [](const Word& a, const Word& b) { return a.yMin < b.yMin; });
    QVERIFY(near((numbers[0].xMin + numbers[0].xMax) / 2, 1000 / 20.0));
    QVERIFY(near(numbers[0].yMin, 100 / 20.0));
    // The top number uses the 24 pt font and the second the 12 pt one, so the top box is more than
    // twice as tall, with 2 points of slack.
    QVERIFY(numbers[0].yMax - numbers[0].yMin > 2 * (numbers[1].yMax - numbers[1].yMin) - 2);
    // After sorting by top edge, numbers[2] is the third print, at y 6300 twips.
    QVERIFY(near((numbers[2].xMin + numbers[2].xMax) / 2, 450 / 20.0));
    QVERIFY(near(numbers[2].yMin, 6300 / 20.0));

    // The free text starts at x although its address holds "a=1".
    const Word* se = findWord(words, QStringLiteral("Se"));
    QVERIFY(se && near(se->xMin, 1000 / 20.0) && near(se->yMin, 7600 / 20.0));
    QVERIFY(findWord(words, QStringLiteral("www.jk.se/?sida=1")));

    // The club, with no position, follows on the next line at the left edge of the page.
    const Word* klubb = findWord(words, QStringLiteral("UMEÅ"));
    // "The next line" means 5 to 25 points below the free text, with its left edge within 1 point
    // of x 0.
    QVERIFY(klubb && near(klubb->xMin, 0, 1) && klubb->yMin > se->yMin + 5 &&
            klubb->yMin < se->yMin + 25);

    // Fonts: "Arial" resolves to its metric twin; a named font is used.
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(fonts.waitForFinished(30000));
    const QString table = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(table.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(table));
    QVERIFY2(table.contains(QStringLiteral("DejaVuSerif")), qPrintable(table));
}

QTEST_MAIN(TestStartkort)
#include "tst_startkort.moc"
