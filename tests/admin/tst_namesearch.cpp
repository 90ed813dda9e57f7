#include "admin/searchwindow.h"
#include "desk/deskflow.h"
#include "exchange/competition.h"
#include "shooters/namesearch.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace testutil;

namespace {

// The server desk "PC1" with its window over <root>/share/srv/JaktDB, a second desk without a
// window over the same folder, and a competition of two trails.
struct SearchDesk {
    QTemporaryDir root;
    Desk d{root.path(), QStringLiteral("PC1"), root.path() + QStringLiteral("/share/srv/JaktDB")};
    Competition comp{root.path()};
    std::unique_ptr<Instance> desk2;

    bool start() {
        if (!d.start())
            return false;
        setCompetition(d, 2, 8, 0);
        desk2 = comp.desk(QStringLiteral("DESK2"));
        desk2->ex->loadDatabaseFolder();
        return desk2->ex->databaseOk;
    }
    DeskWindow& w() { return *d.w; }
    // A menu shortcut typed in the main window (through the window system, as shortcuts are).
    void shortcut(Qt::Key key) { QTest::keyClick(w().windowHandle(), key); }
    SearchWindow* sok() { return w().findChild<SearchWindow*>(); }
    // F4 at rest opens the search window, ready for typing.
    bool openSearch() {
        shortcut(Qt::Key_F4);
        return sok() && sok()->isVisible() && QTest::qWaitForWindowActive(sok()) &&
               d.focus() == sok()->searchEdit;
    }
    QStringList lines() {
        QStringList out;
        for (int i = 0; i < sok()->resultList->count(); ++i)
            out << sok()->resultList->item(i)->text();
        return out;
    }
    void applyEverywhere() {
        d.apply();
        desk2->ex->onApplyTick();
    }
    QStringList vizaRows(Instance& in) { return in.rows(); }
};

// The rows as Instance::rows() shows them, for the windowed desk.
QStringList rowsOf(Exchange& x) {
    QStringList out;
    auto s = x.db().selectRows(
        QStringLiteral("SELECT StartNr, StigID, Klass, Namn, Jaktklubb, Ptotalt, TidIn FROM Viza "
                       "ORDER BY StigID, StartNr, Namn"));
    for (int r = 0; s && r < s->recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < s->columnCount(); ++c)
            cells << s->value(r, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

long idOf(Exchange& x, const QString& name) {
    auto s = x.db().selectRows(QStringLiteral("SELECT ID FROM Viza WHERE Namn=?"), {name});
    return (s && s->recordCount() > 0) ? long(s->value(0, 0).toLongLong()) : -1;
}

} // namespace

// The name search and the removal of a shooter, through the real windows and key strokes.
class TstNameSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void queryWords();
    void searchByTypedText();
    void numberlessShooterFromSearch();
    void removal();
};

void TstNameSearch::queryWords() {
    QCOMPARE(NameSearch::words(QStringLiteral(" an   sv ")),
             (QStringList{QStringLiteral("an"), QStringLiteral("sv")}));
    QCOMPARE(NameSearch::words(QStringLiteral("   ")), QStringList{QString()});
    QCOMPARE(NameSearch::containsPattern(QStringLiteral("a%b_c*d?e\\")),
             QStringLiteral("%a\\%b\\_c\\*d\\?e\\\\%"));
    const NameSearch::Query q = NameSearch::query(QStringLiteral("an sv"));
    QCOMPARE(q.sql, QStringLiteral("SELECT * FROM Viza WHERE Namn LIKE ? ESCAPE '\\' AND Namn "
                                   "LIKE ? ESCAPE '\\' ORDER BY Namn"));
    QCOMPARE(q.params, (QVariantList{QStringLiteral("%an%"), QStringLiteral("%sv%")}));
    QCOMPARE(NameSearch::lineStartNr(QStringLiteral("    - Utan Nummer")), 0L);
    QCOMPARE(NameSearch::lineStartNr(QStringLiteral("12 - Anna - Lena")), 12L);
}

void TstNameSearch::searchByTypedText() {
    SearchDesk s;
    QVERIFY(s.start());
    DeskWindow& w = s.w();
    addShooter(s.d, 1, 12, QStringLiteral("Anna O'neil"), 2);
    addShooter(s.d, 2, 15, QStringLiteral("Per_Olof Berg"), 3);
    addShooter(s.d, 1, 16, QStringLiteral("Peraolof Svensson"), 1);
    const QString class1 = controls(w).classCombo->itemText(1);
    const QString class2 = controls(w).classCombo->itemText(2);

    // An apostrophe is plain text.
    QVERIFY(s.openSearch());
    QVERIFY(!s.sok()->resultList->isVisible());
    s.d.type(QStringLiteral("o'ne"));
    s.d.enter();
    QCOMPARE(s.lines(), QStringList{QStringLiteral("12 - Anna O'neil (") + class1 +
                                    QStringLiteral("), Storgatan 1, 901 87 Umeå / Gröna Stigen")});
    QCOMPARE(s.d.focus(), s.sok()->resultList);
    s.d.enter();
    QVERIFY(!s.sok()->isVisible());
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
    QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("12"));

    // "_" is an underscore, not any one character; the trail follows the chosen line.
    QVERIFY(s.openSearch());
    s.d.type(QStringLiteral("r_o"));
    s.d.enter();
    QCOMPARE(s.lines(), QStringList{QStringLiteral("15 - Per_Olof Berg (") + class2 +
                                    QStringLiteral("), Storgatan 1, 901 87 Umeå / Gula Stigen")});
    s.d.enter();
    QCOMPARE(s.d.x().trailId, 2L);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Per_Olof Berg"));
    QCOMPARE(controls(w).databaseCaption->text(), QStringLiteral("Gula Stigen"));

    // "%" finds nothing: the message, OK back to the text, Escape back to the desk.
    QVERIFY(s.openSearch());
    s.d.type(QStringLiteral("%"));
    s.d.prompts.answer(PromptAnswer::OK);
    s.d.enter();
    QCOMPARE(s.d.prompts.asked().last().text, QStringLiteral("Hittade inget som matchade!"));
    QCOMPARE(s.d.prompts.asked().last().buttons, PromptButtons::OKCancel);
    QVERIFY(s.sok()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(s.sok()));
    QCOMPARE(s.d.focus(), s.sok()->searchEdit);
    s.d.escape();
    QVERIFY(!s.sok()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(s.d.focus(), controls(w).focusParking);

    // Blanks only: every row; Cancel on the message hides the window.
    QVERIFY(s.openSearch());
    s.d.type(QStringLiteral("  "));
    s.d.enter();
    QCOMPARE(s.lines().size(), 3);
    s.sok()->cancelButton->click();
    QVERIFY(!s.sok()->isVisible());

    // Unsaved edits without a class, kept: the search does not open.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    s.d.lookUp(16);
    controls(w).addressEdit->setFocus();
    s.d.type(QStringLiteral("x"));
    controls(w).classCombo->setCurrentIndex(0);
    QVERIFY(s.d.edited());
    s.d.prompts.answer(PromptAnswer::No);
    w.onSearchName();
    QCOMPARE(s.d.prompts.asked().last().text,
             QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?"));
    QVERIFY(!s.sok()->isVisible());
    QVERIFY(s.d.edited());
}

// A shooter without a number (imported) chosen in the search gets a number at the desk; the
// numberless row then goes on every computer. A chosen row that is abandoned is never removed.
void TstNameSearch::numberlessShooterFromSearch() {
    SearchDesk s;
    QVERIFY(s.start());
    DeskWindow& w = s.w();
    Exchange& x = s.d.x();
    dropAndApply(x, newShooter(0, 1, QStringLiteral("Utan Nummer")));
    s.desk2->ex->onApplyTick();
    const long id = idOf(x, QStringLiteral("Utan Nummer"));
    QVERIFY(id > 0);

    auto choose = [&] {
        QVERIFY(s.openSearch());
        s.d.type(QStringLiteral("utan"));
        s.d.enter();
        QCOMPARE(s.lines(), QStringList{QStringLiteral("     - Utan Nummer (") +
                                        controls(w).classCombo->itemText(1) +
                                        QStringLiteral("), Vägen 1, 123 45 Byn")});
        s.d.enter();
        QVERIFY(!s.sok()->isVisible());
        QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("-"));
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Utan Nummer"));
        QVERIFY(QFile::exists(x.requestFile()));
        QCOMPARE(w.searchedRowId(), id);
    };

    // Chosen, then abandoned for a new shooter: its registration must not remove the chosen row.
    choose();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(s.d.focus(), controls(w).focusParking);
    s.shortcut(Qt::Key_F1);
    QCOMPARE(s.d.focus(), controls(w).nameEdit);
    QCOMPARE(w.searchedRowId(), -1L);
    s.d.escape();
    x.onApplyTick(); // the request is answered
    x.onStartNumberTick();
    x.onStartNumberTick();
    QFile::remove(x.answerFile());

    choose();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    x.onApplyTick();
    x.onStartNumberTick();
    x.onStartNumberTick();
    const long nr = ValLong(controls(w).startNumberEdit->text());
    QVERIFY2(nr > 0, qPrintable(controls(w).startNumberEdit->text()));
    controls(w).classCombo->setFocus();
    s.d.prompts.answer(PromptAnswer::Yes);
    s.d.enter();
    QCOMPARE(s.d.prompts.asked().last().text,
             QStringLiteral("Ska Utan Nummer läggas till Gröna Stigen?"));
    const QList<QStringList> dropped = s.d.dropped();
    QCOMPARE(dropped.size(), 1); // the "new"; the removal is a .del file
    QStringList del;
    for (const QString& f :
         QDir(x.dbFile(QStringLiteral("RW"))).entryList({QStringLiteral("PC1.*.del")}, QDir::Files))
        del = fieldsOf(x.dbFile(QStringLiteral("RW/")) + f);
    QCOMPARE(del, (QStringList{QStringLiteral("del"),
                               QStringLiteral("SELECT * FROM Viza WHERE ID=") + QString::number(id),
                               QStringLiteral("*END")}));
    QCOMPARE(w.searchedRowId(), -1L);
    s.applyEverywhere();
    s.applyEverywhere();
    QCOMPARE(idOf(x, QStringLiteral("Utan Nummer")), id + 1);
    QCOMPARE(s.desk2->rows(), rowsOf(x));
}

void TstNameSearch::removal() {
    SearchDesk s;
    QVERIFY(s.start());
    DeskWindow& w = s.w();
    Exchange& x = s.d.x();
    addShooter(s.d, 1, 12, QStringLiteral("Anna O'neil"), 2);
    addShooter(s.d, 2, 20, QStringLiteral("Bara Tvåan"), 2);
    s.desk2->ex->onApplyTick();
    const QString missing = QStringLiteral("Skytten du vill ta bort finns inte!");

    // No number, or a number only on another trail.
    controls(w).removeShooterAction->trigger();
    QCOMPARE(s.d.prompts.asked().last().text, missing);
    QCOMPARE(s.d.prompts.asked().last().title, QStringLiteral("Borttagning av skytt ur databas"));
    s.d.lookUp(20);
    QCOMPARE(x.trailId, 2L);
    s.d.x().trailId = 1;
    s.d.prompts.clear();
    controls(w).removeShooterAction->trigger();
    QCOMPARE(s.d.prompts.texts(), QStringList{missing});

    // No: the freshly loaded card stays, not marked as edited.
    s.d.lookUp(12);
    controls(w).addressEdit->setFocus();
    s.d.type(QStringLiteral("ändrad"));
    QVERIFY(s.d.edited());
    s.d.prompts.clear();
    s.d.prompts.answer(PromptAnswer::No);
    controls(w).removeShooterAction->trigger();
    QCOMPARE(s.d.prompts.asked().last().text,
             QStringLiteral("Är du säker på att du vill radera Anna O'neil från Gröna Stigen?"));
    QCOMPARE(s.d.prompts.asked().last().title, QStringLiteral("Ta bort skytt ur databasen"));
    QCOMPARE(controls(w).addressEdit->text(), QStringLiteral("Storgatan 1"));
    QVERIFY(!s.d.edited());

    // A removal that cannot be written: said so, and the card stays.
    const QString rw = x.dbFile(QStringLiteral("RW"));
    QVERIFY(QDir(rw).removeRecursively());
    s.d.prompts.answer(PromptAnswer::Yes);
    controls(w).removeShooterAction->trigger();
    QVERIFY(s.d.prompts.asked().last().text.startsWith(
        QStringLiteral("Kunde inte skapa raderingsbegäran, fel ")));
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
    QVERIFY(QDir().mkpath(rw));

    // Yes: three fields, the card emptied, a new number asked for; gone on every computer.
    s.d.prompts.answer(PromptAnswer::Yes);
    controls(w).removeShooterAction->trigger();
    QVERIFY(controls(w).nameEdit->text().isEmpty());
    QVERIFY(QFile::exists(x.requestFile()));
    const QStringList dels = QDir(rw).entryList({QStringLiteral("PC1.*.del")}, QDir::Files);
    QCOMPARE(dels.size(), 1);
    QCOMPARE(fieldsOf(rw + QLatin1Char('/') + dels.first()),
             (QStringList{QStringLiteral("del"),
                          QStringLiteral("SELECT * FROM Viza WHERE StartNr=12 AND StigID=1"),
                          QStringLiteral("*END")}));
    s.applyEverywhere();
    QCOMPARE(rowsOf(x).size(), 1);
    QCOMPARE(s.desk2->rows(), rowsOf(x));
}

QTEST_MAIN(TstNameSearch)
#include "tst_namesearch.moc"
