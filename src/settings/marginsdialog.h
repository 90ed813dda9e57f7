#pragma once

#include <QDialog>

class Exchange;
class QLineEdit;
class QPushButton;
class CompetitionDatabase;

// The print margins dialog "Inställningar": margins in centimetres and the two font sizes of
// printed lists. Its text boxes hold the values printing uses; a save drops an "upd"
// transaction for trail-settings row 1, which every instance then applies.
class MarginsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MarginsDialog(Exchange& exchange, QWidget* parent = nullptr);

    // Fills the six boxes from trail-settings row 1 (numbers shown with a decimal comma).
    void LoadMargSettings(CompetitionDatabase& db);

    void onSave();
    void onCancel();

    QLineEdit* txtMargV;
    QLineEdit* txtMargH;
    QLineEdit* txtMargT;
    QLineEdit* txtMargB;
    QLineEdit* txtFontStrlR;
    QLineEdit* txtFontStrlT;
    QPushButton* saveButton;
    QPushButton* cancelButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Exchange& m_exchange;
};
