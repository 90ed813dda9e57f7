#pragma once

#include "results/listrows.h"

#include <QMainWindow>
#include <QString>
#include <memory>

class Competition;
class PrintPreview;
class ListModel;
class MarginsDialog;
class PrintProgress;
class PageTarget;
class Snapshot;
class AutoDisplaySettings;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStringListModel;
class QTableView;
class QTimer;
struct ListPrintJob;

// The list window: the results of the current trail as a grid (one class ranked by points, all
// shooters by name, or those still out on the trail), with printing, preview, PDF, export and
// the unattended display. It reads detached snapshots of the local database, so it never holds
// the file while the exchange moves or replaces it. Printing lives in listwindow_print.cpp, export
// in listwindow_export.cpp, the unattended display in listwindow_auto.cpp.
class ListWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ListWindow(Competition& competition, QWidget* parent = nullptr);
    ~ListWindow() override;

    // --- What the desk asks of it ---
    // After it is shown in the desk's place: the columns, the chosen list, the focus.
    void showChosenList();
    // "/TID:": seconds per page of the unattended display.
    void setSecondsPerPage(const QString& seconds);
    // "/V": the unattended display; with no class ticked every class is shown.
    void startUnattended();
    // "Vovize Vodorave - Listor (<trail>)": its caption for the current trail.
    QString listCaption() const;

    // --- The list ---
    void ShowList();
    void ShowCol();
    void onClassChosen();
    void fillClassList(); // classCombo from the trail settings, keeping the chosen entry
    void onGridHeaderClicked(int column);
    // A press over the grid: column (-1 on the row selectors) and row (-1 when none).
    void onGridPressed(int row, int column);
    void onGridDoubleClicked();
    void relayout();
    void showContact(bool lost);
    ListColumns columns() const;
    const Snapshot* rows() const;

    // --- Menu commands ---
    void onAutoDisplay();
    void onRefreshList() { ShowList(); }
    void onNextTrail();
    void onPreviousTrail();
    void onMargins();
    void LoadMargSettings();
    void toggleColumn(QAction* item);

    // --- Printing (listwindow_print.cpp) ---
    void onPrint();
    void onPrintAll();
    void onPreviewList();
    void onPrintList();
    void onSavePdf();
    void onSaveAllPdf();
    // Prints (FHG false) or previews (FHG true) the current list.
    void SkrivLista();
    // The current list as PDF; false when nothing was written.
    bool saveListPdf(const QString& fileName, bool allClasses);
    // The job for the list now shown, rows read now; nothing when the list is empty.
    std::unique_ptr<ListPrintJob> printJob();
    bool FHG = false;
    bool m_printingAll = false;
    bool printing() const { return m_printing; }

    // --- Export (listwindow_export.cpp) ---
    void onExportList();

    // --- Unattended display (listwindow_auto.cpp) ---
    void onScoreChart();
    void setAutoDisplay(bool on);
    void onDisplayTick();
    bool autoOn() const;

    QString sortOrder = QStringLiteral("Plista DESC");
    QString listSql;
    long KlickNr = 0;
    int ColValue = -1;

    // --- Controls ---
    QLabel* listLabel;
    QComboBox* classCombo;
    QLabel* countLabel;
    QLabel* classLabel;
    QLabel* errorLabel;
    QTableView* DBPlac;
    QTableView* listGrid;
    QFrame* buttonPanel;
    QPushButton* printButton;
    QPushButton* printAllButton;
    QTimer* displayTimer;
    PrintPreview* lpt;
    PrintProgress* prtStat;
    MarginsDialog* marg;
    AutoDisplaySettings* autoInst;

    // --- Menus ---
    QMenu* fileMenu;
    QAction* printCurrentAction;
    QAction* printAllAction;
    QAction* previewAction;
    QAction* savePdfAction;
    QAction* saveAllPdfAction;
    QAction* exportListAction;
    QAction* printFormatAction;
    QAction* marginsAction;
    QAction* quitAction;
    QMenu* editMenu;
    QAction* allowEditingAction;
    QMenu* viewMenu;
    QAction* showRegistrationAction;
    QAction* refreshAction;
    QAction* nextTrailAction;
    QAction* previousTrailAction;
    QAction* viewPreviewAction;
    QAction* autoDisplayAction;
    QMenu* columnsMenu;
    QAction* placeColumnAction;
    QAction* startNumberColumnAction;
    QAction* classColumnAction;
    QAction* nameColumnAction;
    QAction* addressColumnAction;
    QAction* postalAddressColumnAction;
    QAction* phoneColumnAction;
    QAction* clubColumnAction;
    QAction* qualifiedColumnAction;
    QAction* pointsColumnAction;
    QAction* tieBreakColumnAction;
    QAction* timeInColumnAction;
    QAction* timeOutColumnAction;
    QAction* qualifySeparator;
    QAction* computeQualifiedAction;

signals:
    // Back to the registration desk ("Gå till registrering").
    void deskRequested();
    // A double click on a shooter: the desk shows that start number's card.
    void cardRequested(const QString& startNr);
    // The program ends (Avsluta, or the list closed).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createMenus();
    void setPrinting(bool on);
    void setPlaces(const QStringList& places);
    void showEmptyClass();
    int printAll(const std::function<bool()>& each);
    QString listTitle() const;
    QString askPdfFile();
    bool drawJob(PageTarget& target, ListPrintJob& job, int maxPages);
    void finishCaption();

    void followTrail();

    Competition& m_competition;
    long m_startedSeen = 0; // shooters started on the current trail, as last read
    ListModel* m_model;
    QStringListModel* m_places;
    bool m_printing = false;
    long m_shownColor = -1;
    bool m_exiting = false;
};
