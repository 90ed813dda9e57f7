// The list window's real message boxes and file dialog on a real X server (Xvfb with twm):
// the print-all question with No as its default, and an export through the file dialog.

#include "listfixture.h"
#include "support/realparts.h"
#include "support/xserver.h"

#include "platform/widgets/qtprompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs each handler on the next modal window that opens, in order.
class ModalAnswers : public QObject {
public:
    void add(std::function<void(QWidget*)> handler) { m_handlers.append(std::move(handler)); }
    void start() {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || m_handlers.isEmpty())
                return;
            m_last = modal;
            m_handlers.takeFirst()(modal);
        });
        timer->start(50);
    }
    bool done() const { return m_handlers.isEmpty(); }

private:
    QList<std::function<void(QWidget*)>> m_handlers;
    QPointer<QWidget> m_last;
};

} // namespace

class TestListBoxesX11 : public QObject {
    Q_OBJECT
public:
    bool haveX = false;
    QString noX;

private slots:
    void initTestCase() {
        if (!haveX)
            VIZA_MISSING_PART(QStringLiteral("no real X server for this test: ") + noX);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void printAllQuestionDefaultsToNo() {
        QTemporaryDir root;
        TestEnvironment env(root.path(), QStringLiteral("PC1"));
        QtPrompts prompts;
        DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
        w.startUp();
        addShooter(w.exchange(), {7, 2, "Åberg Åsa", "85", "7", 85007});
        w.onShowList();
        ::ListWindow* l = listOf(w);
        prompts.setParent(l);
        QVERIFY(QTest::qWaitForWindowExposed(l));

        QString text, title;
        bool question = false;
        ModalAnswers answers;
        answers.add([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            question = box->icon() == QMessageBox::Question;
            QTest::keyClick(box, Qt::Key_Return); // the default button
        });
        answers.start();
        l->onPrintAll();
        QVERIFY(answers.done());
        QCOMPARE(text, QStringLiteral("Är du säker på att du vill skriva ut alla klasser?"));
        QCOMPARE(title, QStringLiteral("Bekräfta Utskrift"));
        QVERIFY(question);
        QVERIFY(!l->windowTitle().contains(QStringLiteral("senaste utskriftstid")));

        // Export through the real file dialog and the closing message.
        const QString file = root.filePath(QStringLiteral("lista.txt"));
        QString done;
        ModalAnswers exportAnswers;
        exportAnswers.add([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Exportera Databas"));
            // Typed as a user would: the dialog re-selects its default name ("*.TXT") once
            // its folder has loaded, which would undo a selectFile made before that.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QTRY_VERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("*.TXT")));
            name->setText(file);
            QTRY_COMPARE(dialog->selectedFiles().value(0), file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        exportAnswers.add([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            done = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        exportAnswers.start();
        l->onExportList();
        QVERIFY(exportAnswers.done());
        QCOMPARE(done, QStringLiteral("Export av 1 skyttar klar!"));
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

int main(int argc, char* argv[]) {
    prepareTestRuntime();
    TestListBoxesX11 test;
    XServer x;
    test.haveX = x.start();
    test.noX = x.errorString();
    if (test.haveX) {
        qputenv("DISPLAY", x.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The application is never torn down: its xcb connection's teardown could hang the
    // process after the tests are done. The display and twm are stopped, then the process ends.
    auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    const int result = exitCodeWithParts(QTest::qExec(&test, argc, argv));
    x.stop();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}

#include "tst_listboxes_x11.moc"
