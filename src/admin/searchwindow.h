#pragma once

#include <QDialog>

class Competition;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The name search window: finds shooters by parts of their name on every trail and loads the
// chosen one into the desk's card (through its signals). It stays in front of the main window until
// closed.
class SearchWindow : public QDialog {
    Q_OBJECT
public:
    SearchWindow(Competition& competition, QWidget* desk);

    // Shown from the main window's "Sök på namn": small, centred, the text box emptied.
    void showSearch();

    void onSearch();
    void onCancel();
    void List1_DblClick();

    QGroupBox* searchBox;
    QLineEdit* searchEdit;
    QPushButton* searchButton;
    QPushButton* cancelButton;
    QGroupBox* resultBox;
    QListWidget* resultList;

signals:
    // Hidden: the desk takes the activation back.
    void returnedToDesk();
    // Closed with nothing chosen.
    void cancelled();
    // A shooter without start number (its row's ID in the database).
    void unnumberedShooterChosen(long id);
    // A start number; trail is the row's trail, 0 when the row has none.
    void startNumberChosen(long startNr, long trail);

protected:
    void reject() override; // Escape anywhere in the window
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeTwips(int width, int height);
    void centreOnMain();
    void backToMain();

    Competition& m_competition;
};
