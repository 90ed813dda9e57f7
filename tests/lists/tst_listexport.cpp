// Exporting the list shown: bytes read back, the overwrite question, cancel, empty list and a
// file that cannot be written.

#include "listfixture.h"

#include <QAction>
#include <QFile>

// Exercises export through the test prompts: answerText supplies the file dialog's answer, answer
// supplies the yes/no choice, and texts records each message in the order shown.
class TestListExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void writesVisibleColumnsInCp1252() {
        ListFixture f;
        Exchange& x = f.w->exchange();
        Shooter a{3, 2, "Åberg Åsa", "85", "7", 85007};
        a.adress = "Storgatan 1";
        addShooter(x, a);
        addShooter(x, {4, 2, "Berg Bo", "80", " ", 80000}); // no address: empty field
        ::ListWindow* l = f.openList();
        // Both actions switch their column on, so the address and tie-break columns appear in the
        // file.
        l->addressColumnAction->trigger();
        l->tieBreakColumnAction->trigger();
        const QString name = f.root.filePath(QStringLiteral("lista"));
        // The name has no extension, so the file written is lista.TXT.
        f.prompts.answerText(name);
        l->exportListAction->trigger();
        QCOMPARE(f.prompts.texts(),
                 QStringList({"Exportera Databas", "Export av 2 skyttar klar!"}));
        QFile file(name + QStringLiteral(".TXT"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The header and each shooter take one line, every field is followed by a tab, and each
        // line ends in CRLF; a missing address and a blank tie-break both turn into empty fields.
        QCOMPARE(file.readAll(),
                 QByteArray("Startnr\tNamn\tAdress\tPostadress\tPo\xe4ng\tSkilje\t\r\n"
                            "3\t\xc5"
                            "berg \xc5sa\tStorgatan 1\t901 87 Ume\xe5\t85\t7\t\r\n"
                            "4\tBerg Bo\t\t901 87 Ume\xe5\t80\t\t\r\n"));
    }

    // The name already ends in .txt, so it is used as given and the existing file is the one at
    // risk.
    void overwriteAskedOnceAndNoKeepsTheFile() {
        ListFixture f;
        addShooter(f.w->exchange(), {3, 2, "Berg Bo", "85", "7", 85007});
        ::ListWindow* l = f.openList();
        const QString name = f.root.filePath(QStringLiteral("lista.txt"));
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("gammal");
        old.close();
        f.prompts.answerText(name);
        // No must leave the old content untouched and skip the closing message.
        f.prompts.answer(PromptAnswer::No);
        l->onExportList();
        QCOMPARE(
            f.prompts.texts(),
            QStringList({"Exportera Databas",
                         "Filen finns redan och kommer att skrivas över! Vill du fortsätta?"}));
        // The last message asked is the overwrite question, with its own title.
        QCOMPARE(f.prompts.asked().last().title, QStringLiteral("Export: Varning!"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("gammal"));
        old.close();

        f.prompts.clear();
        f.prompts.answerText(name);
        // Yes replaces the file, which then starts with the header line.
        f.prompts.answer(PromptAnswer::Yes);
        l->onExportList();
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll().startsWith("Startnr\t"));
    }

    void cancelEmptyAndFailure() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        // An empty answer counts as a cancel, so no further message follows the dialog.
        f.prompts.answerText(QString()); // cancelled dialog: nothing more
        l->onExportList();
        QCOMPARE(f.prompts.texts(), QStringList({"Exportera Databas"}));

        f.prompts.clear();
        f.prompts.answerText(f.root.filePath(QStringLiteral("tom")));
        // With no shooters the user is told there is nothing to export, but the closing message
        // still follows, with a count of 0.
        l->onExportList();
        QCOMPARE(f.prompts.texts(), QStringList({"Exportera Databas", "Inget att exportera!",
                                                 "Export av 0 skyttar klar!"}));

        f.prompts.clear();
        // The folder saknas is never created, so opening the file fails.
        f.prompts.answerText(f.root.filePath(QStringLiteral("saknas/lista")));
        l->onExportList();
        const QStringList texts = f.prompts.texts();
        QCOMPARE(texts.size(), 3);
        // The error text is checked only by its start and a fragment, since the rest depends on
        // the failure.
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("Fel ")) &&
                     texts.at(1).contains(QStringLiteral(" vid export (")),
                 qPrintable(texts.at(1)));
        QCOMPARE(f.prompts.asked().at(1).title, QStringLiteral("Export av skyttar"));
        QCOMPARE(texts.at(2), QStringLiteral("Export av 0 skyttar klar!"));
    }
};

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
