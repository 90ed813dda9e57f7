#include "deskflow.h"

#include "exchange/exchangeview.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// The registration card driven from the keyboard: a new shooter from the resting state, the
// start-number lookup across trails, and abandoning edits.
class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void newShooterGetsNumberFromServer();
    void lookupAcrossTrails();
    void startNumberEntryEdges();
    void escapeAbandonsEdits();
};

// A desk of a two-computer set-up: the server is a second instance over the same folder.
void TestRegistration::newShooterGetsNumberFromServer() {
    QTemporaryDir root;
    const QString share = root.filePath(QStringLiteral("share"));
    const QString folder = share + QStringLiteral("/SRV/JaktDB");

    TestEnvironment srvEnv(root.path(), QStringLiteral("SRV"));
    srvEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), folder);
    ScriptedPrompts srvPrompts;
    HeadlessView srvView;
    Exchange server(srvEnv, srvPrompts, srvView);
    server.loadDatabaseFolder();
    QVERIFY(server.databaseOk && server.isServer);

    Desk desk(root.path(), QStringLiteral("DESK1"),
              testSharePath(share, QStringLiteral("SRV/JaktDB")), share);
    QVERIFY(desk.start());
    QVERIFY(!desk.x().isServer);
    QCOMPARE(desk.focus(), controls(desk.w).focusParking);
    DeskWindow& w = *desk.w;

    // A letter at rest begins a new shooter; the number is asked for at once.
    desk.type(QStringLiteral("a"));
    QCOMPARE(desk.focus(), controls(w).nameEdit);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("a"));
    QVERIFY(!w.keyPreviewOn());
    QVERIFY(QFile::exists(desk.x().requestFile()));

    desk.type(QStringLiteral("nna o'NEIL"));
    desk.enter();
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
    QCOMPARE(desk.focus(), controls(w).addressEdit);
    desk.enter(); // no address
    desk.type(QStringLiteral("901 87 umeå"));
    desk.enter();
    desk.enter(); // no telephone
    desk.type(QStringLiteral("umeå jvk"));
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    QCOMPARE(controls(w).addressEdit->text(), QStringLiteral("-"));
    QCOMPARE(controls(w).postalAddressEdit->text(), QStringLiteral("901 87 Umeå"));
    QCOMPARE(controls(w).clubEdit->text(), QStringLiteral("UMEÅ JVK"));
    desk.key(Qt::Key_Down); // the first class
    QCOMPARE(controls(w).classCombo->currentIndex(), 1);
    QVERIFY(desk.edited());

    // Enter before the number has come: the desk waits while the server answers.
    QVERIFY(ValLong(controls(w).startNumberEdit->text()) < 1);
    QTimer::singleShot(0, [&] {
        server.onApplyTick();         // takes the request, writes the answer
        desk.x().onStartNumberTick(); // sees the marker
        desk.x().onStartNumberTick(); // takes the number
    });
    desk.prompts.answer(PromptAnswer::Yes);
    desk.enter();
    const long nr = ValLong(controls(w).startNumberEdit->text());
    QVERIFY(nr >= 1);

    // Leaving the list after the wait asks the save question.
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Ska Anna O'neil läggas till Gröna Stigen?")});
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Registrering av ny skytt..."));
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    const QString n = QString::number(nr);
    QCOMPARE(saved.first(),
             (QStringList{"new",        "SELECT * FROM Viza WHERE StartNr=" + n + " AND StigID=1",
                          "StartNr",    n,
                          "Klass",      "2",
                          "Namn",       "Anna O'neil",
                          "Adress",     "-",
                          "Postnummer", "901 87 Umeå",
                          "Telefon",    "-",
                          "Jaktklubb",  "UMEÅ JVK",
                          "StigID",     "1",
                          "TidIn",      "07:05",
                          "*END"}));
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("07:05"));
    QCOMPARE(controls(w).statusLabel->text(), "Uppdaterade startnr " + n);
    QCOMPARE(desk.x().lastCheckedInNumber, nr);
    QVERIFY(!desk.edited());
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(w.keyPreviewOn());

    // The server numbers the change; both copies of the database get the name as typed.
    server.onApplyTick();
    desk.apply();
    auto row = desk.x().db().selectRows(QStringLiteral("SELECT Namn FROM Viza WHERE Namn=?"),
                                        {QStringLiteral("Anna O'neil")});
    QVERIFY(row);
    QCOMPARE(row->recordCount(), 1);
    QCOMPARE(server.db().checkStartNumber(nr, 1), 1L);
    desk.type(n);
    desk.enter();
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("07:05"));
    QVERIFY(controls(w).pointEdits[0]->isEnabled());
}

void TestRegistration::lookupAcrossTrails() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    setCompetition(desk, 4, 8, 0);
    addShooter(desk, 3, 7, QStringLiteral("Bo Ek"), 3, {"TidIn", "08:10"});
    addShooter(desk, 2, 5, QStringLiteral("Per Al"), 2);
    addShooter(desk, 3, 5, QStringLiteral("Per Al"), 2);

    // Only on trail 3 of 4, from trail 1: the desk moves to trail 3 and shows it.
    desk.type(QStringLiteral("7"));
    QCOMPARE(desk.focus(), controls(w).startNumberEdit);
    QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("7"));
    desk.enter();
    QCOMPARE(desk.x().trailId, 3L);
    QCOMPARE(controls(w).databaseCaption->text(), QStringLiteral("Blåa Stigen"));
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
    QCOMPARE(controls(w).classCombo->currentIndex(), 2);
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("08:10"));
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(!desk.edited());

    // From trail 4 the search goes 1, 2, 3: trail 2 holds number 5 first.
    desk.x().trailId = 4;
    desk.lookUp(5);
    QCOMPARE(desk.x().trailId, 2L);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Per Al"));
    // No check-in time and a class: the check-in button instead of the time.
    QVERIFY(controls(w).checkInButton->isVisibleTo(&w));
    QVERIFY(!controls(w).pointEdits[0]->isEnabled());

    // On no trail: the status says so, the card is empty, the trail stays.
    desk.lookUp(12345);
    QCOMPARE(controls(w).statusLabel->text(), QStringLiteral("Startnr 1234 finns inte i DB"));
    QCOMPARE(desk.x().trailId, 2L);
    QCOMPARE(controls(w).startNumberEdit->text(), QString());
    QCOMPARE(controls(w).nameEdit->text(), QString());
    QVERIFY(w.keyPreviewOn());
}

void TestRegistration::startNumberEntryEdges() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    showShooter(desk, 7, QStringLiteral("Bo Ek"), 3);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));

    // Into the field and out with nothing or letters: the previous number is back, no lookup.
    for (const QString& typed : {QString(), QStringLiteral("ab")}) {
        controls(w).startNumberEdit->setFocus();
        QCOMPARE(controls(w).startNumberEdit->text(), QString());
        desk.type(typed);
        desk.enter();
        QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("7"));
        QCOMPARE(desk.focus(), controls(w).focusParking);
        QVERIFY(w.keyPreviewOn());
    }
    // Escape keeps the card's own number.
    desk.type(QStringLiteral("9"));
    desk.escape();
    QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("7"));
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));

    // A digit typed on an empty desk and taken back leaves the desk ready for the next key.
    w.clearCardFields();
    w.forgetLoadedStartNr();
    desk.type(QStringLiteral("3"));
    desk.key(Qt::Key_Backspace);
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(w.keyPreviewOn());
    desk.lookUp(7);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
}

void TestRegistration::escapeAbandonsEdits() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    showShooter(desk, 7, QStringLiteral("Bo Ek"), 3);

    // Unedited: Escape reloads without a question.
    controls(w).addressEdit->setFocus();
    desk.escape();
    QVERIFY(desk.prompts.asked().isEmpty());
    QCOMPARE(desk.focus(), controls(w).focusParking);

    controls(w).addressEdit->setFocus();
    desk.type(QStringLiteral("Nya vägen 2"));
    QVERIFY(desk.edited());
    desk.prompts.answer(PromptAnswer::No);
    desk.escape();
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Vill du återställa alla förändringar?")});
    const auto& asked = desk.prompts.asked().first();
    QCOMPARE(asked.title, QStringLiteral("Varning!"));
    QCOMPARE(asked.icon, PromptIcon::Exclamation);
    QCOMPARE(asked.defaultButton, 2);
    QCOMPARE(controls(w).addressEdit->text(), QStringLiteral("Nya vägen 2"));
    QVERIFY(desk.edited());
    QCOMPARE(desk.focus(), controls(w).addressEdit);

    desk.prompts.answer(PromptAnswer::Yes);
    desk.escape();
    QCOMPARE(controls(w).addressEdit->text(), QStringLiteral("Storgatan 1"));
    QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("7"));
    QVERIFY(!desk.edited());
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(desk.dropped().isEmpty());
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
