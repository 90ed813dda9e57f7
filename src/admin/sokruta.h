#pragma once

#include <QDialog>

class JaktMain;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The name search window: finds shooters by parts of their name on every trail and loads the
// chosen one into the main window's card. It stays in front of the main window until closed.
class SokRuta : public QDialog {
    Q_OBJECT
public:
    explicit SokRuta(JaktMain& main);

    // Shown from the main window's "Sök på namn": small, centred, the text box emptied.
    void showSearch();

    void cmdSearch_Click();
    void cmdAbort_Click();
    void List1_DblClick();

    QGroupBox* Frame1;
    QLineEdit* Text1;
    QPushButton* cmdSearch;
    QPushButton* cmdAbort;
    QGroupBox* Frame2;
    QListWidget* List1;

protected:
    void reject() override; // Escape anywhere in the window
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeTwips(int width, int height);
    void centreOnMain();
    void backToMain();

    JaktMain& m_main;
};
