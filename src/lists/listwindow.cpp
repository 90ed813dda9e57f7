/*
 * Shows one list from the competition database in a grid, with a separate place-number column
 * beside it, and offers printing, preview, PDF and export actions, column choices and an automatic
 * display mode. Choosing a class or clicking a column caption sets sortOrder. ShowList then builds
 * listSql through ListQuery, runs it, hands the Snapshot to ListModel and calls ShowCol, which
 * hides columns and sizes them from the Kolumner menu marks. A press on a row stores its start
 * number in KlickNr, and a double-click on the row header later emits cardRequested with it.
 * relayout places every control in twips on each resize.
 */
#include "lists/listwindow.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "exchange/exchange.h"
#include "lists/autodisplaysettings.h"
#include "lists/printpreview.h"
#include "lists/printprogress.h"
#include "platform/environment.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/twips.h"
#include "results/listmodel.h"
#include "results/listquery.h"
#include "settings/marginsdialog.h"
#include "web/webservice.h"
#include "webcontrol/webaddresslabel.h"
#include "webcontrol/webdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>

namespace {

// The place column, headed "Plac".
class PlaceModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    // Every horizontal section gets the same caption; other roles and the vertical header fall
    // back to the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Plac");
        return QStringListModel::headerData(section, orientation, role);
    }
    // Every cell is centred; all other roles come from the string list.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QStringListModel::data(index, role);
    }
};

} // namespace

ListWindow::ListWindow(Competition& competition, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_competition(competition) {
    setObjectName(QStringLiteral("JaktList"));
    setWindowTitle(listCaption());
    // createControls must come first: fillClassList uses classCombo and autoInst, and
    // LoadMargSettings uses marg.
    createControls();
    createMenus();
    fillClassList();
    LoadMargSettings();
    // The current contact state is applied here so the error label is right before any
    // contactChanged signal arrives.
    showContact(competition.contactLost());
    connect(&competition, &Competition::trailSwitched, this, [this] { followTrail(); });
    connect(&competition, &Competition::contactChanged, this, &ListWindow::showContact);
    // After a load or a settings change from any computer: margins and class list.
    connect(&competition, &Competition::settingsReloaded, this, [this] {
        LoadMargSettings();
        fillClassList();
        setWindowTitle(listCaption());
    });
    // The starting size is 12000 by 8000 twips, converted per axis with this window's
    // twips-per-pixel.
    resize(Twips::toPixels(12000, Twips::perPixelX(this)),
           Twips::toPixels(8000, Twips::perPixelY(this)));
}

ListWindow::~ListWindow() = default;

void ListWindow::createControls() {
    auto* form = new QWidget(this);
    setCentralWidget(form);
    listLabel = new QLabel(QStringLiteral("Visa Lista :"), form);
    listLabel->setObjectName(QStringLiteral("listLabel"));
    classCombo = new QComboBox(form);
    classCombo->setObjectName(QStringLiteral("classCombo"));
    countLabel = new QLabel(form);
    countLabel->setObjectName(QStringLiteral("lblAntal"));
    classLabel = new QLabel(form);
    classLabel->setObjectName(QStringLiteral("lblKlass"));
    classLabel->setAlignment(Qt::AlignCenter);
    errorLabel = new QLabel(QStringLiteral("Tappade kontakt med server!"), form);
    errorLabel->setObjectName(QStringLiteral("lblErr"));
    errorLabel->setAutoFillBackground(true);
    // The label stays hidden until showContact reports lost contact.
    errorLabel->hide();
    // Without auto fill a QLabel does not paint its background, so the colours ShowList sets on
    // these labels would not show.
    for (QLabel* l : {listLabel, countLabel, classLabel})
        l->setAutoFillBackground(true);

    m_model = new ListModel(this);
    listGrid = new QTableView(form);
    listGrid->setObjectName(QStringLiteral("listGrid"));
    listGrid->setModel(m_model);
    listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    listGrid->horizontalHeader()->setSectionsClickable(true);
    listGrid->horizontalHeader()->setHighlightSections(false);
    // Rows are the font height plus 6 pixels high, and DBPlac copies this value below so its rows
    // line up with the list rows.
    listGrid->verticalHeader()->setDefaultSectionSize(listGrid->fontMetrics().height() + 6);
    listGrid->verticalHeader()->setMinimumWidth(Twips::toPixels(300, Twips::perPixelX(this)));
    listGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_places = new PlaceModel(this);
    DBPlac = new QTableView(form);
    DBPlac->setObjectName(QStringLiteral("DBPlac"));
    DBPlac->setModel(m_places);
    DBPlac->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBPlac->setSelectionMode(QAbstractItemView::NoSelection);
    DBPlac->setFocusPolicy(Qt::NoFocus);
    DBPlac->verticalHeader()->hide();
    DBPlac->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBPlac->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBPlac->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBPlac->verticalHeader()->setDefaultSectionSize(
        listGrid->verticalHeader()->defaultSectionSize());
    DBPlac->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The place column is 700 twips wide; relayout reads this width back to know where listGrid
    // starts.
    DBPlac->resize(Twips::toPixels(700, Twips::perPixelX(this)), DBPlac->height());
    // Scrolling is one-way: the list's scroll bar drives the place column, which has no scroll
    // bars of its own.
    connect(listGrid->verticalScrollBar(), &QScrollBar::valueChanged, DBPlac->verticalScrollBar(),
            &QScrollBar::setValue);

    buttonPanel = new QFrame(form);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    printButton = new QPushButton(QStringLiteral("&Skriv ut"), buttonPanel);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    printAllButton = new QPushButton(QStringLiteral("Sk&riv ut allt"), buttonPanel);
    printAllButton->setObjectName(QStringLiteral("cmdPrintAll"));

    displayTimer = new QTimer(this);
    displayTimer->setObjectName(QStringLiteral("displayTimer"));

    lpt = new PrintPreview(this);
    prtStat = new PrintProgress(this);
    marg = new MarginsDialog(m_competition.exchange(), this);
    autoInst = new AutoDisplaySettings(this);

    // activated fires only on a user's choice, so the setCurrentIndex calls in fillClassList and
    // ShowList do not reload the list.
    connect(classCombo, qOverload<int>(&QComboBox::activated), this, [this] { onClassChosen(); });
    connect(listGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ListWindow::onGridHeaderClicked);
    // A row-header press passes column -1. onGridDoubleClicked acts only on that value, so only
    // row-header double-clicks open a card.
    connect(listGrid->verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int row) { onGridPressed(row, -1); });
    connect(listGrid, &QTableView::pressed, this,
            [this](const QModelIndex& i) { onGridPressed(i.row(), i.column()); });
    // Presses are repeated here so KlickNr and ColValue describe this row before the double-click
    // handler reads them.
    connect(listGrid->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        onGridPressed(row, -1);
        onGridDoubleClicked();
    });
    connect(listGrid, &QTableView::doubleClicked, this, [this] { onGridDoubleClicked(); });
    connect(printButton, &QPushButton::clicked, this, &ListWindow::onPrint);
    connect(printAllButton, &QPushButton::clicked, this, &ListWindow::onPrintAll);
    connect(displayTimer, &QTimer::timeout, this, &ListWindow::onDisplayTick);
    // FHG is set before SkrivLista runs; the format request also runs onPrintList first.
    connect(lpt, &PrintPreview::printRequested, this, [this] {
        FHG = false;
        SkrivLista();
    });
    connect(lpt, &PrintPreview::formatRequested, this, [this] {
        onPrintList();
        FHG = true;
        SkrivLista();
    });
    connect(autoInst, &AutoDisplaySettings::started, this, [this] { setAutoDisplay(true); });
}

void ListWindow::createMenus() {
    // Adds an action with an object name, and sets a shortcut only when one is given.
    auto item = [this](QMenu* menu, const QString& text, const char* name,
                       const QKeySequence& key = QKeySequence()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    fileMenu = menuBar()->addMenu(QStringLiteral("&Arkiv"));
    fileMenu->setObjectName(QStringLiteral("mArkiv"));
    printCurrentAction = item(fileMenu, QStringLiteral("Skriv ut &aktuell lista"), "mSkrivAktuell");
    printAllAction = item(fileMenu, QStringLiteral("Skriv ut alla &jaktklasser"), "mSkrivAllt");
    previewAction = item(fileMenu, QStringLiteral("&Förhandsgranskning..."), "mForhGr");
    savePdfAction = item(fileMenu, QStringLiteral("Spara som &PDF..."), "mSparaPdf");
    saveAllPdfAction =
        item(fileMenu, QStringLiteral("Spara alla jaktklasser som P&DF..."), "mSparaPdfAllt");
    exportListAction = item(fileMenu, QStringLiteral("Exportera aktuell lista"), "mExportLista");
    fileMenu->addSeparator();
    printFormatAction = item(fileMenu, QStringLiteral("&Utskriftsformat..."), "mSkrivut");
    marginsAction = item(fileMenu, QStringLiteral("&Inställningar..."), "mMarg");
    fileMenu->addSeparator();
    quitAction = item(fileMenu, QStringLiteral("&Avsluta"), "mAvsluta");

    editMenu = menuBar()->addMenu(QStringLiteral("&Redigera"));
    editMenu->setObjectName(QStringLiteral("mRedigera"));
    allowEditingAction = item(editMenu, QStringLiteral("&Tillåt redigering av databas"), "mRedDB");
    // The whole Redigera menu and its one action start disabled.
    editMenu->setEnabled(false);
    allowEditingAction->setEnabled(false);

    viewMenu = menuBar()->addMenu(QStringLiteral("&Visa"));
    viewMenu->setObjectName(QStringLiteral("mVisa"));
    showRegistrationAction =
        item(viewMenu, QStringLiteral("&Gå till registrering"), "mGareg", Qt::Key_F8);
    refreshAction = item(viewMenu, QStringLiteral("&Uppdatera"), "mUppdatera", Qt::Key_F5);
    nextTrailAction = item(viewMenu, QStringLiteral("&Nästa stig"), "mNextStig", Qt::Key_F6);
    previousTrailAction =
        item(viewMenu, QStringLiteral("&Föregående stig"), "mPrevStig", Qt::Key_F7);
    viewMenu->addSeparator();
    viewPreviewAction = item(viewMenu, QStringLiteral("&Förhandsgranskning..."), "mForhGr2");
    autoDisplayAction = item(viewMenu, QStringLiteral("Automatiskt visningsläge"), "mScoreChart");
    autoDisplayAction->setCheckable(true);
    QAction* webResultsAction = item(viewMenu, QStringLiteral("Resultat på webben..."), "mWebb");
    connect(webResultsAction, &QAction::triggered, this,
            [this] { WebDialog::run(m_competition, this); });
    showWebAddress(WebService::of(m_competition), this);

    columnsMenu = menuBar()->addMenu(QStringLiteral("&Kolumner"));
    columnsMenu->setObjectName(QStringLiteral("mKolumner"));
    placeColumnAction = item(columnsMenu, QStringLiteral("P&lacering"), "mPlacering");
    startNumberColumnAction = item(columnsMenu, QStringLiteral("&Startnummer"), "mStartnummer");
    classColumnAction = item(columnsMenu, QStringLiteral("Jaktk&lass"), "mJaktKlass");
    nameColumnAction = item(columnsMenu, QStringLiteral("&Namn"), "mNamn");
    addressColumnAction = item(columnsMenu, QStringLiteral("&Adress"), "mAdress");
    postalAddressColumnAction = item(columnsMenu, QStringLiteral("P&ostadress"), "mPostadress");
    phoneColumnAction = item(columnsMenu, QStringLiteral("&Telefon"), "mTelefon");
    clubColumnAction = item(columnsMenu, QStringLiteral("&Jaktklubb"), "mJaktklubb");
    qualifiedColumnAction = item(columnsMenu, QStringLiteral("&Kvalificerad"), "mKvalificerad");
    pointsColumnAction = item(columnsMenu, QStringLiteral("&Poäng"), "mPoang");
    tieBreakColumnAction = item(columnsMenu, QStringLiteral("&Skilje"), "mSkilje");
    timeInColumnAction = item(columnsMenu, QStringLiteral("Tid &In"), "mTidIn");
    timeOutColumnAction = item(columnsMenu, QStringLiteral("Tid &Ut"), "mTidUt");
    qualifySeparator = columnsMenu->addSeparator();
    qualifySeparator->setObjectName(QStringLiteral("mSep5"));
    computeQualifiedAction =
        item(columnsMenu, QStringLiteral("&Räkna ut kvalificeringar"), "mKvalCalc");
    for (QAction* a :
         {placeColumnAction, startNumberColumnAction, classColumnAction, nameColumnAction,
          addressColumnAction, postalAddressColumnAction, phoneColumnAction, clubColumnAction,
          qualifiedColumnAction, pointsColumnAction, tieBreakColumnAction, timeInColumnAction,
          timeOutColumnAction})
        a->setCheckable(true);
    // The place column is always shown: it is checked here and disabled below, so the user cannot
    // clear it.
    placeColumnAction->setChecked(true);
    for (QAction* a :
         {computeQualifiedAction, qualifySeparator, placeColumnAction, qualifiedColumnAction})
        a->setEnabled(false);
    // The stored check marks, in the order the competition keeps them.
    const QAction* stored[] = {startNumberColumnAction,   nameColumnAction,     addressColumnAction,
                               postalAddressColumnAction, phoneColumnAction,    clubColumnAction,
                               pointsColumnAction,        tieBreakColumnAction, timeInColumnAction,
                               timeOutColumnAction};
    // Index k is the competition's number for that column. The class column is not in this list,
    // so its mark starts unchecked every time.
    for (size_t k = 0; k < 10; ++k)
        const_cast<QAction*>(stored[k])->setChecked(m_competition.columnShown(int(k)));
    // The place and qualified columns are left out because they are disabled.
    for (QAction* a :
         {startNumberColumnAction, classColumnAction, nameColumnAction, addressColumnAction,
          postalAddressColumnAction, phoneColumnAction, clubColumnAction, pointsColumnAction,
          tieBreakColumnAction, timeInColumnAction, timeOutColumnAction})
        connect(a, &QAction::triggered, this, [this, a] { toggleColumn(a); });

    connect(printCurrentAction, &QAction::triggered, this, &ListWindow::onPrint);
    connect(printAllAction, &QAction::triggered, this, &ListWindow::onPrintAll);
    connect(previewAction, &QAction::triggered, this, &ListWindow::onPreviewList);
    connect(viewPreviewAction, &QAction::triggered, this, &ListWindow::onPreviewList);
    connect(savePdfAction, &QAction::triggered, this, &ListWindow::onSavePdf);
    connect(saveAllPdfAction, &QAction::triggered, this, &ListWindow::onSaveAllPdf);
    connect(exportListAction, &QAction::triggered, this, &ListWindow::onExportList);
    connect(printFormatAction, &QAction::triggered, this, &ListWindow::onPrintList);
    connect(marginsAction, &QAction::triggered, this, &ListWindow::onMargins);
    connect(quitAction, &QAction::triggered, this, &ListWindow::quitRequested);
    connect(showRegistrationAction, &QAction::triggered, this, &ListWindow::onAutoDisplay);
    connect(refreshAction, &QAction::triggered, this, &ListWindow::onRefreshList);
    connect(nextTrailAction, &QAction::triggered, this, &ListWindow::onNextTrail);
    connect(previousTrailAction, &QAction::triggered, this, &ListWindow::onPreviousTrail);
    // By the time triggered arrives, the action has already flipped its mark, so flipping it back
    // lets onScoreChart see the state as it was before the click.
    connect(autoDisplayAction, &QAction::triggered, this, [this] {
        autoDisplayAction->setChecked(!autoDisplayAction->isChecked()); // the handler decides
        onScoreChart();
    });
}

void ListWindow::toggleColumn(QAction* item) {
    // A QAction flips its own mark before this runs; keep the competition's choice in step.
    const QAction* stored[] = {startNumberColumnAction,   nameColumnAction,     addressColumnAction,
                               postalAddressColumnAction, phoneColumnAction,    clubColumnAction,
                               pointsColumnAction,        tieBreakColumnAction, timeInColumnAction,
                               timeOutColumnAction};
    // The class column matches no entry, so toggling it is not stored, but ShowCol still applies
    // it.
    for (size_t k = 0; k < 10; ++k)
        if (stored[k] == item)
            m_competition.setColumnShown(int(k), item->isChecked());
    ShowCol();
}

// The qualified column counts only while its action is enabled, and createMenus disables it.
ListColumns ListWindow::columns() const {
    ListColumns c;
    c.startNr = startNumberColumnAction->isChecked();
    c.klass = classColumnAction->isChecked();
    c.namn = nameColumnAction->isChecked();
    c.adress = addressColumnAction->isChecked();
    c.postadress = postalAddressColumnAction->isChecked();
    c.telefon = phoneColumnAction->isChecked();
    c.jaktklubb = clubColumnAction->isChecked();
    c.kval = qualifiedColumnAction->isEnabled() && qualifiedColumnAction->isChecked();
    c.poang = pointsColumnAction->isChecked();
    c.skilje = tieBreakColumnAction->isChecked();
    c.tidIn = timeInColumnAction->isChecked();
    c.tidUt = timeOutColumnAction->isChecked();
    return c;
}

const Snapshot* ListWindow::rows() const {
    return m_model->rows();
}

// The previous choice is kept when it is still in range. Otherwise the combo falls back to its
// first item, which QComboBox selects when items are added to an empty combo.
void ListWindow::fillClassList() {
    const int position = classCombo->currentIndex();
    const QStringList entries = m_competition.trailSettings().listWindowEntries();
    classCombo->clear();
    classCombo->addItems(entries);
    if (position >= 0 && position < entries.size())
        classCombo->setCurrentIndex(position);
    autoInst->setClassNames(m_competition.classes());
}

void ListWindow::onClassChosen() {
    sortOrder = QStringLiteral("Plista DESC");
    // With no selection the first class is chosen. Each class choice replaces sortOrder with
    // ListQuery's initial sort, so a sort picked by caption clicks is dropped.
    if (classCombo->currentIndex() < 0 && classCombo->count() > 0)
        classCombo->setCurrentIndex(0);
    sortOrder = ListQuery::initialSort(classCombo->currentIndex());
    ShowList();
}

void ListWindow::ShowList() {
    Exchange& x = m_competition.exchange();
    // Nothing is reloaded while the exchange's cnstConn is empty, and ShowCol is not reached
    // either.
    if (x.cnstConn.isEmpty())
        return;
    if (sortOrder.isEmpty())
        sortOrder = QStringLiteral("Plista DESC");
    // With no selection the query uses position 0, even when the combo is empty.
    int position = classCombo->currentIndex();
    if (position < 0) {
        position = 0;
        if (classCombo->count() > 0)
            classCombo->setCurrentIndex(0);
    }
    listSql = ListQuery::listSql(position, x.trailId, sortOrder);
    const long color = m_competition.currentTrailColor();
    // Backgrounds are repainted only for a non-negative colour that differs from the one last
    // shown, so a second call with the same colour touches no widget.
    if (color >= 0 && color != m_shownColor) {
        m_shownColor = color;
        for (QWidget* w :
             std::initializer_list<QWidget*>{classLabel, classCombo, countLabel, listLabel})
            setBackground(w, bgrColor(color));
    }

    // In automatic display the class name is shown in upper case, followed by " - " and the
    // upper-case trail name when chkVisaNamn is ticked.
    if (autoOn()) {
        QString title = classCombo->currentText().toUpper();
        if (autoInst->chkVisaNamn->isChecked())
            title += QStringLiteral(" - ") + m_competition.currentTrailName().toUpper();
        classLabel->setText(title);
    } else {
        classLabel->clear();
    }

    CompetitionDatabase db = x.db();
    auto result = ListQuery::run(db, listSql);
    if (!result)
        return; // a failing query leaves the grid as it was
    // The count is read before the result is moved into the model.
    const int n = result->recordCount();
    m_model->setRows(std::move(result));
    countLabel->setText(QStringLiteral("Antal i listan: ") + QString::number(n));
    ShowCol();
    // Place numbers are looked up only when rows exist, for exactly n rows, and are applied only
    // when placeNumbers returns a value.
    if (n > 0)
        if (auto places = ListQuery::placeNumbers(x.env().programDir(), n))
            setPlaces(*places);
}

void ListWindow::setPlaces(const QStringList& places) {
    m_places->setStringList(places);
}

// Hides or shows each column from the menu marks, then sizes them. Fixed columns get at least 700
// twips, or the width of their template text. The width that remains is split evenly over the
// shared columns. Example: a 9000-twip grid with its row header visible and 2800 twips of fixed
// columns leaves 9000 - 550 - 2800 = 5650 twips; with two shared columns each gets 2825.
void ListWindow::ShowCol() {
    const ListColumns shown = columns();
    const double tx = Twips::perPixelX(this);
    const QFontMetrics metrics(listGrid->font());
    double fixedWidth = 0;
    // Only what changes is touched: every change makes the grid lay its header out again.
    auto setWidth = [this](int c, int px) {
        if (listGrid->columnWidth(c) != px)
            listGrid->setColumnWidth(c, px);
    };
    for (int c = 0; c < ListQuery::ColumnCount; ++c)
        if (listGrid->isColumnHidden(c) != !shown.shows(c))
            listGrid->setColumnHidden(c, !shown.shows(c));
    for (int c : ListRows::gridColumns(shown)) {
        if (!ListRows::isFixedColumn(c))
            continue;
        // The template is measured in the grid's own font, so a larger font widens the fixed
        // columns.
        double w = 700;
        const QString tmpl = ListRows::widthTemplate(c);
        if (!tmpl.isEmpty())
            w = std::max(700.0, Twips::fromPixels(metrics.horizontalAdvance(tmpl), tx));
        setWidth(c, Twips::toPixels(w, tx));
        fixedWidth += w;
    }
    const QList<int> visible = ListRows::gridColumns(shown);
    int sharedCount = 0;
    for (int c : visible)
        if (!ListRows::isFixedColumn(c))
            ++sharedCount;
    const double gridWidth = Twips::fromPixels(listGrid->width(), tx);
    // The row header takes 550 twips when visible; otherwise 223 twips are still kept back.
    const double free =
        gridWidth - (listGrid->verticalHeader()->isVisible() ? 550 : 223) - fixedWidth;
    // If no width is left, or no shared column is shown, shared columns keep their current widths.
    if (free > 0 && sharedCount > 0)
        for (int c = ListQuery::ColNamn; c <= ListQuery::ColJaktklubb; ++c)
            if (shown.shows(c))
                setWidth(c, Twips::toPixels(free / sharedCount, tx));
}

void ListWindow::onGridHeaderClicked(int column) {
    // Each caption click toggles the sort on that column's field and reloads the list, so the new
    // order comes from the query.
    sortOrder = ListQuery::toggledSort(sortOrder, ListQuery::fieldName(column));
    ShowList();
}

void ListWindow::onGridPressed(int row, int column) {
    // KlickNr is cleared first, so a row outside the snapshot, or one whose start number is not
    // positive, leaves no number for a later double-click.
    ColValue = column;
    KlickNr = 0;
    const Snapshot* r = rows();
    if (r && row >= 0 && row < r->recordCount()) {
        const long nr = r->value(row, ListQuery::ColStartNr).toInt();
        if (nr > 0)
            KlickNr = nr;
    }
}

void ListWindow::onGridDoubleClicked() {
    // A cell double-click sees the column stored by its press and is ignored; only a row header
    // with a positive start number continues.
    if (ColValue != -1 || KlickNr <= 0)
        return;
    classCombo->setFocus();
    // Automatic display is stopped and its title cleared before the card is requested.
    if (autoOn()) {
        setAutoDisplay(false);
        classLabel->clear();
    }
    emit cardRequested(NumText(KlickNr)); // the desk takes the list's place with the card
}

void ListWindow::onAutoDisplay() {
    // Bound to F8: leaves automatic display before handing over to the desk.
    if (autoOn()) {
        setAutoDisplay(false);
        classLabel->clear();
    }
    emit deskRequested(); // the desk takes the list's place
}

void ListWindow::onNextTrail() {
    m_competition.nextTrail();
    // The list is reloaded at once so it shows the trail just switched to.
    ShowList();
}

void ListWindow::onPreviousTrail() {
    m_competition.previousTrail();
    ShowList();
}

QString ListWindow::listCaption() const {
    return QStringLiteral("Vovize Vodorave - Listor (") + m_competition.currentTrailName() +
           QLatin1Char(')');
}

void ListWindow::followTrail() {
    setWindowTitle(listCaption());
}

void ListWindow::showChosenList() {
    // ShowCol runs first so the column widths are set even when ShowList returns early because
    // cnstConn is empty.
    ShowCol();
    onClassChosen();
    classCombo->setFocus();
}

void ListWindow::setSecondsPerPage(const QString& seconds) {
    // The text is passed to the settings field as it is, without being checked here.
    autoInst->txtTimeDelay->setText(seconds);
}

void ListWindow::startUnattended() {
    // An unattended start has nobody to tick classes: show them all.
    bool any = false;
    // If any class is already ticked the choice is left alone; all are ticked only when none is.
    for (const QCheckBox* box : autoInst->chkVisaKlass)
        any = any || box->isChecked();
    if (!any)
        for (QCheckBox* box : autoInst->chkVisaKlass)
            box->setChecked(true);
    setAutoDisplay(true);
}

void ListWindow::LoadMargSettings() {
    // Each call takes a fresh database handle from the exchange for the margins dialog to read
    // from.
    CompetitionDatabase db = m_competition.exchange().db();
    marg->LoadMargSettings(db);
}

void ListWindow::onMargins() {
    // Automatic display is stopped, and margins are reloaded so the dialog opens with the stored
    // values rather than ones from an earlier opening.
    if (autoOn())
        setAutoDisplay(false);
    LoadMargSettings();
    marg->adjustSize();
    // Centres the dialog on this window by moving it by the difference between the two centres.
    marg->move(geometry().center() - marg->rect().center());
    marg->show();
    marg->raise();
    marg->activateWindow();
}

void ListWindow::showContact(bool lost) {
    // The warning colour is set only when contact is lost; otherwise the label is simply hidden.
    if (lost)
        setBackground(errorLabel, bgrColor(0x8080FF));
    errorLabel->setVisible(lost);
}

void ListWindow::relayout() {
    // Every size and position is worked out in twips and converted per axis, so the layout keeps
    // its proportions at any screen resolution.
    QWidget* form = centralWidget();
    const double tx = Twips::perPixelX(this);
    const double ty = Twips::perPixelY(this);
    auto px = [tx](double t) { return Twips::toPixels(t, tx); };
    auto py = [ty](double t) { return Twips::toPixels(t, ty); };
    const double W = Twips::fromPixels(form->width(), tx);
    const double H = Twips::fromPixels(form->height(), ty);
    const bool on = displayTimer->isActive();

    // The chooser row, or the large title of the unattended display.
    listLabel->setGeometry(px(120), py(120), px(1100), py(315));
    classCombo->setGeometry(px(1260), py(90), px(3000), py(360));
    countLabel->setGeometry(px(4400), py(120), px(2400), py(315));
    printButton->setGeometry(0, 0, px(1300), py(360));
    printAllButton->setGeometry(px(1400), 0, px(1500), py(360));
    buttonPanel->resize(px(2900), py(360));
    // The button panel sits 240 twips from the right edge but never left of 3360 twips. Example: a
    // 12000-twip-wide form gives 12000 - 2900 - 240 = 8860.
    buttonPanel->move(px(std::max(3360.0, W - 2900 - 240)), py(90));
    // Outside automatic display, the panel is pushed 120 twips right of the count label if it
    // would overlap it.
    if (!on && buttonPanel->x() < countLabel->geometry().right())
        buttonPanel->move(countLabel->geometry().right() + px(120), py(90));
    double gridTop = 600;
    // In automatic display the title label is one font height plus 120 twips tall, and the grids
    // start 60 twips below it.
    if (on) {
        const QFontMetrics m(classLabel->font());
        const double h = Twips::fromPixels(m.height(), ty) + 120;
        classLabel->setGeometry(px(120), py(60), px(W - 360), py(h));
        gridTop = 60 + h + 60;
    }
    // 780 twips are kept below the grids for the error label; both the height and the width have a
    // floor of 855 twips.
    const double height = std::max(855.0, H - gridTop - 780);
    double width = std::max(855.0, W - 120 - 240);
    // The place column keeps its pixel width, and the list grid starts right after it and gives up
    // that width.
    const double placeWidth = Twips::fromPixels(DBPlac->width(), tx);
    DBPlac->setGeometry(px(120), py(gridTop), DBPlac->width(), py(height));
    width = std::max(855.0, width - placeWidth);
    listGrid->setGeometry(px(120 + placeWidth), py(gridTop), px(width), py(height));
    errorLabel->setGeometry(px(120), py(gridTop + height + 120), px(3000), py(315));
    if (!on)
        classLabel->setGeometry(px(7000), py(120), 0, 0);
    // The grid width may have changed, and the shared column widths depend on it.
    ShowCol();
}

void ListWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    relayout();
}

void ListWindow::closeEvent(QCloseEvent* event) {
    // Closing the list ends the program, with the list's place stored while it is still shown.
    if (!m_exiting) {
        m_exiting = true;
        emit quitRequested();
    }
    event->accept();
}
