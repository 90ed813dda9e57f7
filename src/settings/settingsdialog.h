#pragma once

#include <QDialog>
#include <functional>

class EntryCombo;
class Exchange;
class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class SettingsStore;
class TrailSettings;

// The competition settings dialog "Vodorave Inställningar": trails, stations, trail type,
// classes, date, web address, the organising club and, per trail, the start-card printer.
// It shows the trail-settings store and, on OK, puts its values into the store and drops one
// change per trail into the database folder; the server applies them for every computer. The
// printer choice is stored at once in this computer's settings.
//
// It is window-modal over the main window: it stays in front until it is closed, and the main
// window's timers go on running meanwhile.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // classesChanged rebuilds the class lists of the other windows from the store.
    SettingsDialog(TrailSettings& store, Exchange& exchange, Prompts& prompts,
                   SettingsStore& settings, std::function<void()> classesChanged,
                   QWidget* parent = nullptr);

    // Fills the controls from the store (after LoadInfo).
    void showStore();
    // Centres the dialog on its parent and opens it.
    void open() override;

    void onStationCountChanged();
    void onTrailCountChanged();
    void onTrailChosen();
    void onTrailDropDown(); // also when the list loses the focus
    void onClassChosen();
    void onClassDropDown();
    void onClassEdited();
    void onPrinterChosen();
    void onOk();
    void onCancel(); // also Escape and closing the window

    // --- Controls ---
    QGroupBox* fraInfo;
    QLineEdit* txtKlubb;
    QLineEdit* txtDatum;
    QLineEdit* txtWWW;
    QScrollBar* scrAntStat;
    QLineEdit* txtAntStat;
    QScrollBar* scrAntStigar;
    QLineEdit* txtAntStigar;
    QLabel* lblStig;
    EntryCombo* txtStig;
    QComboBox* cmbStigtyp;
    QLabel* lblJaktklass;
    EntryCombo* cmbJaktklass;
    QLineEdit* txtTmp;
    QListWidget* cbColor;
    QGroupBox* fraUtskrifter;
    QLabel* lblPrtKort;
    QComboBox* cmbPrinter;
    QCheckBox* chkAutoKort;
    QLineEdit* txtStartkortPath;
    QGroupBox* fraDatabas;
    QLineEdit* txtDBPath;
    QLineEdit* txtDBName;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // The entry an editable list's label names by its last character (0-based).
    static int labelledEntry(const QLabel* label);
    void showStoredPrinter();
    // Puts the dialog's values into the store.
    void putIntoStore();
    // Drops the changes; on failure the box is shown and false returned.
    bool writeTransactions();
    void fail(const QString& text);

    TrailSettings& m_store;
    Exchange& m_exchange;
    Prompts& m_prompts;
    SettingsStore& m_settings;
    std::function<void()> m_classesChanged;
};
