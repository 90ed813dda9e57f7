/*
 * Shows a competition's entries as a sortable list in a main window, one list at a time as chosen
 * in the combo box, with a separate column of place numbers beside it. Choosing a list resets the
 * sort and calls ShowList, which builds the query from the list position, the exchange's lStigID
 * and strSort, runs it, hands the rows to the ListModel and lets ShowCol hide, show and size the
 * columns. The Kolumner menu's marks decide the columns, ten of them kept in the competition. A
 * press on the grid stores a start number that a later double click on the row header sends out as
 * a card request.
 */
#include "lists/jaktlist.h"

#include "competition/competition.h"
#include "data/clsdb.h"
#include "data/snapshot.h"
#include "exchange/exchange.h"
#include "lists/frmautoinst.h"
#include "lists/lpt.h"
#include "lists/prtstat.h"
#include "platform/environment.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/twips.h"
#include "results/listmodel.h"
#include "results/listquery.h"
#include "settings/marg.h"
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
    // Every horizontal section is headed "Plac"; all other headers come from the string-list
    // model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Plac");
        return QStringListModel::headerData(section, orientation, role);
    }
    // Centres every place number; other roles come from the stored strings.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QStringListModel::data(index, role);
    }
};

} // namespace

JaktList::JaktList(Competition& competition, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_competition(competition) {
    setObjectName(QStringLiteral("JaktList"));
    setWindowTitle(listCaption());
    // createControls must run first: fillClassList fills classCombo and autoInst, and
    // LoadMargSettings uses marg, all made there.
    createControls();
    createMenus();
    fillClassList();
    LoadMargSettings();
    showContact(competition.contactLost());
    // A trail switch only renews the title; onNextTrail and onPreviousTrail reload the list
    // themselves.
    connect(&competition, &Competition::trailSwitched, this, [this] { followTrail(); });
    connect(&competition, &Competition::contactChanged, this, &JaktList::showContact);
    // After a load or a settings change from any computer: margins and class list.
    connect(&competition, &Competition::settingsReloaded, this, [this] {
        LoadMargSettings();
        fillClassList();
        setWindowTitle(listCaption());
    });
    // The window opens 12000 by 8000 twips, converted with this screen's twips per pixel.
    resize(Twips::toPixels(12000, Twips::perPixelX(this)),
           Twips::toPixels(8000, Twips::perPixelY(this)));
}

JaktList::~JaktList() = default;

void JaktList::createControls() {
    auto* form = new QWidget(this);
    setCentralWidget(form);
    listLabel = new QLabel(QStringLiteral("Visa Lista :"), form);
    listLabel->setObjectName(QStringLiteral("listLabel"));
    classCombo = new QComboBox(form);
    classCombo->setObjectName(QStringLiteral("classCombo"));
    lblAntal = new QLabel(form);
    lblAntal->setObjectName(QStringLiteral("lblAntal"));
    lblKlass = new QLabel(form);
    lblKlass->setObjectName(QStringLiteral("lblKlass"));
    lblKlass->setAlignment(Qt::AlignCenter);
    lblErr = new QLabel(QStringLiteral("Tappade kontakt med server!"), form);
    lblErr->setObjectName(QStringLiteral("lblErr"));
    lblErr->setAutoFillBackground(true);
    // Stays hidden until showContact reports lost contact.
    lblErr->hide();
    // A filled background lets a colour set on these labels be painted behind their text.
    for (QLabel* l : {listLabel, lblAntal, lblKlass})
        l->setAutoFillBackground(true);

    m_model = new ListModel(this);
    listGrid = new QTableView(form);
    listGrid->setObjectName(QStringLiteral("listGrid"));
    listGrid->setModel(m_model);
    listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    listGrid->horizontalHeader()->setSectionsClickable(true);
    listGrid->horizontalHeader()->setHighlightSections(false);
    // Rows are the font's height plus 6 pixels; DBPlac copies this below so each place number
    // stays level with its row.
    listGrid->verticalHeader()->setDefaultSectionSize(listGrid->fontMetrics().height() + 6);
    listGrid->verticalHeader()->setMinimumWidth(Twips::toPixels(300, Twips::perPixelX(this)));
    listGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_places = new PlaceModel(this);
    // The place column has no selection, focus or scroll bars of its own: it only moves when the
    // grid's vertical scroll bar drives it through the connection below.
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
    // This 700-twip width is read back by relayout to place the grid to its right.
    DBPlac->resize(Twips::toPixels(700, Twips::perPixelX(this)), DBPlac->height());
    connect(listGrid->verticalScrollBar(), &QScrollBar::valueChanged, DBPlac->verticalScrollBar(),
            &QScrollBar::setValue);

    buttonPanel = new QFrame(form);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    cmdPrint = new QPushButton(QStringLiteral("&Skriv ut"), buttonPanel);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrintAll = new QPushButton(QStringLiteral("Sk&riv ut allt"), buttonPanel);
    cmdPrintAll->setObjectName(QStringLiteral("cmdPrintAll"));

    displayTimer = new QTimer(this);
    displayTimer->setObjectName(QStringLiteral("displayTimer"));

    lpt = new LPT(this);
    prtStat = new PrtStat(this);
    marg = new Marg(m_competition.exchange(), this);
    autoInst = new frmAutoInst(this);

    // activated fires only on a user's choice, so the index fillClassList sets does not reload the
    // list.
    connect(classCombo, qOverload<int>(&QComboBox::activated), this, [this] { onClassChosen(); });
    connect(listGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &JaktList::onGridHeaderClicked);
    // A row-header press records column -1, the only value onGridDoubleClicked acts on, so a
    // double click on a cell opens nothing; the header's double click runs the press first to
    // store the row's number.
    connect(listGrid->verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int row) { onGridPressed(row, -1); });
    connect(listGrid, &QTableView::pressed, this,
            [this](const QModelIndex& i) { onGridPressed(i.row(), i.column()); });
    connect(listGrid->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        onGridPressed(row, -1);
        onGridDoubleClicked();
    });
    connect(listGrid, &QTableView::doubleClicked, this, [this] { onGridDoubleClicked(); });
    connect(cmdPrint, &QPushButton::clicked, this, &JaktList::onPrint);
    connect(cmdPrintAll, &QPushButton::clicked, this, &JaktList::onPrintAll);
    connect(displayTimer, &QTimer::timeout, this, &JaktList::onDisplayTick);
    connect(lpt, &LPT::printRequested, this, [this] {
        // FHG is set before SkrivLista runs: false for a plain print, true after the print-format
        // handler.
        FHG = false;
        SkrivLista();
    });
    connect(lpt, &LPT::formatRequested, this, [this] {
        onPrintList();
        FHG = true;
        SkrivLista();
    });
    connect(autoInst, &frmAutoInst::started, this, [this] { setAutoDisplay(true); });
}

void JaktList::createMenus() {
    auto item = [this](QMenu* menu, const QString& text, const char* name,
                       const QKeySequence& key = QKeySequence()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    mArkiv = menuBar()->addMenu(QStringLiteral("&Arkiv"));
    mArkiv->setObjectName(QStringLiteral("mArkiv"));
    mSkrivAktuell = item(mArkiv, QStringLiteral("Skriv ut &aktuell lista"), "mSkrivAktuell");
    mSkrivAllt = item(mArkiv, QStringLiteral("Skriv ut alla &jaktklasser"), "mSkrivAllt");
    mForhGr = item(mArkiv, QStringLiteral("&Förhandsgranskning..."), "mForhGr");
    mSparaPdf = item(mArkiv, QStringLiteral("Spara som &PDF..."), "mSparaPdf");
    mSparaPdfAllt =
        item(mArkiv, QStringLiteral("Spara alla jaktklasser som P&DF..."), "mSparaPdfAllt");
    mExportLista = item(mArkiv, QStringLiteral("Exportera aktuell lista"), "mExportLista");
    mArkiv->addSeparator();
    mSkrivut = item(mArkiv, QStringLiteral("&Utskriftsformat..."), "mSkrivut");
    mMarg = item(mArkiv, QStringLiteral("&Inställningar..."), "mMarg");
    mArkiv->addSeparator();
    mAvsluta = item(mArkiv, QStringLiteral("&Avsluta"), "mAvsluta");

    mRedigera = menuBar()->addMenu(QStringLiteral("&Redigera"));
    mRedigera->setObjectName(QStringLiteral("mRedigera"));
    mRedDB = item(mRedigera, QStringLiteral("&Tillåt redigering av databas"), "mRedDB");
    // The edit menu and its one item stay disabled.
    mRedigera->setEnabled(false);
    mRedDB->setEnabled(false);

    mVisa = menuBar()->addMenu(QStringLiteral("&Visa"));
    mVisa->setObjectName(QStringLiteral("mVisa"));
    mGareg = item(mVisa, QStringLiteral("&Gå till registrering"), "mGareg", Qt::Key_F8);
    mUppdatera = item(mVisa, QStringLiteral("&Uppdatera"), "mUppdatera", Qt::Key_F5);
    mNextStig = item(mVisa, QStringLiteral("&Nästa stig"), "mNextStig", Qt::Key_F6);
    mPrevStig = item(mVisa, QStringLiteral("&Föregående stig"), "mPrevStig", Qt::Key_F7);
    mVisa->addSeparator();
    mForhGr2 = item(mVisa, QStringLiteral("&Förhandsgranskning..."), "mForhGr2");
    mScoreChart = item(mVisa, QStringLiteral("Automatiskt visningsläge"), "mScoreChart");
    mScoreChart->setCheckable(true);
    QAction* mWebb = item(mVisa, QStringLiteral("Resultat på webben..."), "mWebb");
    connect(mWebb, &QAction::triggered, this, [this] { WebDialog::run(m_competition, this); });
    showWebAddress(WebService::of(m_competition), this);

    mKolumner = menuBar()->addMenu(QStringLiteral("&Kolumner"));
    mKolumner->setObjectName(QStringLiteral("mKolumner"));
    mPlacering = item(mKolumner, QStringLiteral("P&lacering"), "mPlacering");
    mStartnummer = item(mKolumner, QStringLiteral("&Startnummer"), "mStartnummer");
    mJaktKlass = item(mKolumner, QStringLiteral("Jaktk&lass"), "mJaktKlass");
    mNamn = item(mKolumner, QStringLiteral("&Namn"), "mNamn");
    mAdress = item(mKolumner, QStringLiteral("&Adress"), "mAdress");
    mPostadress = item(mKolumner, QStringLiteral("P&ostadress"), "mPostadress");
    mTelefon = item(mKolumner, QStringLiteral("&Telefon"), "mTelefon");
    mJaktklubb = item(mKolumner, QStringLiteral("&Jaktklubb"), "mJaktklubb");
    mKvalificerad = item(mKolumner, QStringLiteral("&Kvalificerad"), "mKvalificerad");
    mPoang = item(mKolumner, QStringLiteral("&Poäng"), "mPoang");
    mSkilje = item(mKolumner, QStringLiteral("&Skilje"), "mSkilje");
    mTidIn = item(mKolumner, QStringLiteral("Tid &In"), "mTidIn");
    mTidUt = item(mKolumner, QStringLiteral("Tid &Ut"), "mTidUt");
    mSep5 = mKolumner->addSeparator();
    mSep5->setObjectName(QStringLiteral("mSep5"));
    mKvalCalc = item(mKolumner, QStringLiteral("&Räkna ut kvalificeringar"), "mKvalCalc");
    for (QAction* a : {mPlacering, mStartnummer, mJaktKlass, mNamn, mAdress, mPostadress, mTelefon,
                       mJaktklubb, mKvalificerad, mPoang, mSkilje, mTidIn, mTidUt})
        a->setCheckable(true);
    // The place column is always checked and, like the qualification column and its calculation
    // item, cannot be changed here.
    mPlacering->setChecked(true);
    for (QAction* a : {mKvalCalc, mSep5, mPlacering, mKvalificerad})
        a->setEnabled(false);
    // The stored check marks, in the order the competition keeps them.
    const QAction* stored[] = {mStartnummer, mNamn,  mAdress, mPostadress, mTelefon,
                               mJaktklubb,   mPoang, mSkilje, mTidIn,      mTidUt};
    // Index k of this array is the competition's column number k; mJaktKlass, mPlacering and
    // mKvalificerad have no stored mark.
    for (size_t k = 0; k < 10; ++k)
        const_cast<QAction*>(stored[k])->setChecked(m_competition.columnShown(int(k)));
    // Only these eleven items react to a click; each passes itself so toggleColumn can find its
    // stored index.
    for (QAction* a : {mStartnummer, mJaktKlass, mNamn, mAdress, mPostadress, mTelefon, mJaktklubb,
                       mPoang, mSkilje, mTidIn, mTidUt})
        connect(a, &QAction::triggered, this, [this, a] { toggleColumn(a); });

    connect(mSkrivAktuell, &QAction::triggered, this, &JaktList::onPrint);
    connect(mSkrivAllt, &QAction::triggered, this, &JaktList::onPrintAll);
    connect(mForhGr, &QAction::triggered, this, &JaktList::onPreviewList);
    connect(mForhGr2, &QAction::triggered, this, &JaktList::onPreviewList);
    connect(mSparaPdf, &QAction::triggered, this, &JaktList::onSavePdf);
    connect(mSparaPdfAllt, &QAction::triggered, this, &JaktList::onSaveAllPdf);
    connect(mExportLista, &QAction::triggered, this, &JaktList::onExportList);
    connect(mSkrivut, &QAction::triggered, this, &JaktList::onPrintList);
    connect(mMarg, &QAction::triggered, this, &JaktList::onMargins);
    connect(mAvsluta, &QAction::triggered, this, &JaktList::quitRequested);
    // F8 stops the unattended display and hands over to the desk.
    connect(mGareg, &QAction::triggered, this, &JaktList::onAutoDisplay);
    connect(mUppdatera, &QAction::triggered, this, &JaktList::onRefreshList);
    connect(mNextStig, &QAction::triggered, this, &JaktList::onNextTrail);
    connect(mPrevStig, &QAction::triggered, this, &JaktList::onPreviousTrail);
    // Qt has already flipped the mark when triggered fires; setting it back lets onScoreChart see
    // the state from before the click.
    connect(mScoreChart, &QAction::triggered, this, [this] {
        mScoreChart->setChecked(!mScoreChart->isChecked()); // the handler decides
        onScoreChart();
    });
}

void JaktList::toggleColumn(QAction* item) {
    // A QAction flips its own mark before this runs; keep the competition's choice in step.
    const QAction* stored[] = {mStartnummer, mNamn,  mAdress, mPostadress, mTelefon,
                               mJaktklubb,   mPoang, mSkilje, mTidIn,      mTidUt};
    // mJaktKlass matches no entry, so its mark changes only this window's columns; ShowCol runs in
    // every case.
    for (size_t k = 0; k < 10; ++k)
        if (stored[k] == item)
            m_competition.setColumnShown(int(k), item->isChecked());
    ShowCol();
}

ListColumns JaktList::columns() const {
    ListColumns c;
    c.startNr = mStartnummer->isChecked();
    c.klass = mJaktKlass->isChecked();
    c.namn = mNamn->isChecked();
    c.adress = mAdress->isChecked();
    c.postadress = mPostadress->isChecked();
    c.telefon = mTelefon->isChecked();
    c.jaktklubb = mJaktklubb->isChecked();
    // The qualification column counts only while its item is enabled, and createMenus leaves it
    // disabled.
    c.kval = mKvalificerad->isEnabled() && mKvalificerad->isChecked();
    c.poang = mPoang->isChecked();
    c.skilje = mSkilje->isChecked();
    c.tidIn = mTidIn->isChecked();
    c.tidUt = mTidUt->isChecked();
    return c;
}

const Snapshot* JaktList::rows() const {
    return m_model->rows();
}

void JaktList::fillClassList() {
    // The chosen position survives a refill only if the new list still reaches it; otherwise Qt's
    // choice of the first item added to an empty box stands, so position 4 with three new entries
    // leaves entry 0 chosen.
    const int position = classCombo->currentIndex();
    const QStringList entries = m_competition.trailSettings().listWindowEntries();
    classCombo->clear();
    classCombo->addItems(entries);
    if (position >= 0 && position < entries.size())
        classCombo->setCurrentIndex(position);
    autoInst->setClassNames(m_competition.classes());
}

void JaktList::onClassChosen() {
    // Each new choice drops any header sort and starts from the list's initial sort; with entries
    // present and none chosen, the first is chosen.
    strSort = QStringLiteral("Plista DESC");
    if (classCombo->currentIndex() < 0 && classCombo->count() > 0)
        classCombo->setCurrentIndex(0);
    strSort = ListQuery::initialSort(classCombo->currentIndex());
    ShowList();
}

void JaktList::ShowList() {
    Exchange& x = m_competition.exchange();
    // Without a connection string there is nothing to query and the grid stays as it is.
    if (x.cnstConn.isEmpty())
        return;
    if (strSort.isEmpty())
        strSort = QStringLiteral("Plista DESC");
    int position = classCombo->currentIndex();
    if (position < 0) {
        position = 0;
        if (classCombo->count() > 0)
            classCombo->setCurrentIndex(0);
    }
    // The query comes from the list position, the exchange's lStigID and the sort, and is kept in
    // strSQL.
    strSQL = ListQuery::listSql(position, x.lStigID, strSort);
    const long color = m_competition.currentTrailColor();
    // Backgrounds change only for a non-negative trail colour that differs from the one last
    // applied, cached in m_shownColor.
    if (color >= 0 && color != m_shownColor) {
        m_shownColor = color;
        for (QWidget* w :
             std::initializer_list<QWidget*>{lblKlass, classCombo, lblAntal, listLabel})
            setBackground(w, bgrColor(color));
    }

    // The large title shows only in the unattended display: the list's name in capitals, plus the
    // trail's name when the settings window's name box is ticked.
    if (autoOn()) {
        QString title = classCombo->currentText().toUpper();
        if (autoInst->chkVisaNamn->isChecked())
            title += QStringLiteral(" - ") + m_competition.currentTrailName().toUpper();
        lblKlass->setText(title);
    } else {
        lblKlass->clear();
    }

    clsDB db = x.db();
    auto result = ListQuery::run(db, strSQL);
    if (!result)
        return; // a failing query leaves the grid as it was
    // The count is taken before the rows move into the model. With no rows, or no place numbers
    // returned, the place column keeps what it showed.
    const int n = result->recordCount();
    m_model->setRows(std::move(result));
    lblAntal->setText(QStringLiteral("Antal i listan: ") + QString::number(n));
    ShowCol();
    if (n > 0)
        if (auto places = ListQuery::placeNumbers(x.env().programDir(), n))
            setPlaces(*places);
}

void JaktList::setPlaces(const QStringList& places) {
    m_places->setStringList(places);
}

void JaktList::ShowCol() {
    // Hides every column not chosen, gives each fixed column the larger of 700 twips and its
    // template text's width, then splits what is left among the shared columns.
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
    // The row header takes 550 twips when shown, else 223. A 9000-twip grid with its row header
    // and three 700-twip fixed columns leaves 6350, so two shared columns get 3175 each; with
    // nothing left they keep their widths.
    const double free =
        gridWidth - (listGrid->verticalHeader()->isVisible() ? 550 : 223) - fixedWidth;
    if (free > 0 && sharedCount > 0)
        for (int c = ListQuery::ColNamn; c <= ListQuery::ColJaktklubb; ++c)
            if (shown.shows(c))
                setWidth(c, Twips::toPixels(free / sharedCount, tx));
}

void JaktList::onGridHeaderClicked(int column) {
    // Toggles the sort on the clicked column's field and reloads the list with it.
    strSort = ListQuery::toggledSort(strSort, ListQuery::fieldName(column));
    ShowList();
}

void JaktList::onGridPressed(int row, int column) {
    // Stores the pressed column and the row's start number; a row outside the rows or a number not
    // above zero leaves KlickNr at 0, which the double click ignores.
    ColValue = column;
    KlickNr = 0;
    const Snapshot* r = rows();
    if (r && row >= 0 && row < r->recordCount()) {
        const long nr = r->value(row, ListQuery::ColStartNr).toInt();
        if (nr > 0)
            KlickNr = nr;
    }
}

void JaktList::onGridDoubleClicked() {
    if (ColValue != -1 || KlickNr <= 0)
        return;
    // The unattended display is stopped and its title cleared before the card is asked for.
    classCombo->setFocus();
    if (autoOn()) {
        setAutoDisplay(false);
        lblKlass->clear();
    }
    emit cardRequested(NumText(KlickNr)); // the desk takes the list's place with the card
}

void JaktList::onAutoDisplay() {
    // The same stop as a double click, then the desk is asked for without a card.
    if (autoOn()) {
        setAutoDisplay(false);
        lblKlass->clear();
    }
    emit deskRequested(); // the desk takes the list's place
}

void JaktList::onNextTrail() {
    m_competition.nextTrail();
    ShowList();
}

void JaktList::onPreviousTrail() {
    m_competition.previousTrail();
    ShowList();
}

QString JaktList::listCaption() const {
    return QStringLiteral("Vovize Vodorave - Listor (") + m_competition.currentTrailName() +
           QLatin1Char(')');
}

void JaktList::followTrail() {
    setWindowTitle(listCaption());
}

void JaktList::showChosenList() {
    ShowCol();
    onClassChosen();
    classCombo->setFocus();
}

void JaktList::setSecondsPerPage(const QString& seconds) {
    // The seconds go into the settings window's field, so that window shows and holds them.
    autoInst->txtTimeDelay->setText(seconds);
}

void JaktList::startUnattended() {
    // An unattended start has nobody to tick classes: show them all.
    bool any = false;
    for (const QCheckBox* box : autoInst->chkVisaKlass)
        any = any || box->isChecked();
    // A choice already made is kept; only when no box is ticked are all nine ticked.
    if (!any)
        for (QCheckBox* box : autoInst->chkVisaKlass)
            box->setChecked(true);
    setAutoDisplay(true);
}

void JaktList::LoadMargSettings() {
    clsDB db = m_competition.exchange().db();
    marg->LoadMargSettings(db);
}

void JaktList::onMargins() {
    // Stops the unattended display and reloads the stored settings so the window shows current
    // values, then centres it over the list.
    if (autoOn())
        setAutoDisplay(false);
    LoadMargSettings();
    marg->adjustSize();
    marg->move(geometry().center() - marg->rect().center());
    marg->show();
    marg->raise();
    marg->activateWindow();
}

void JaktList::showContact(bool lost) {
    // The warning colour is set only when contact is lost; the label is just hidden once contact
    // returns.
    if (lost)
        setBackground(lblErr, bgrColor(0x8080FF));
    lblErr->setVisible(lost);
}

void JaktList::relayout() {
    // Lays the form out in twips, converted with this screen's factors. In the unattended display
    // (timer running) the grid moves below a title sized to its font: a 360-twip font height gives
    // h 480 and a grid top of 600. Otherwise a 12000 by 8000 form gets a grid 6620 high and 10940
    // wide beside the 700-twip place column.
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
    lblAntal->setGeometry(px(4400), py(120), px(2400), py(315));
    cmdPrint->setGeometry(0, 0, px(1300), py(360));
    cmdPrintAll->setGeometry(px(1400), 0, px(1500), py(360));
    buttonPanel->resize(px(2900), py(360));
    // The buttons keep to the right edge but never start left of 3360 twips; outside the
    // unattended display they move just right of the count if they would overlap it.
    buttonPanel->move(px(std::max(3360.0, W - 2900 - 240)), py(90));
    if (!on && buttonPanel->x() < lblAntal->geometry().right())
        buttonPanel->move(lblAntal->geometry().right() + px(120), py(90));
    double gridTop = 600;
    if (on) {
        const QFontMetrics m(lblKlass->font());
        const double h = Twips::fromPixels(m.height(), ty) + 120;
        lblKlass->setGeometry(px(120), py(60), px(W - 360), py(h));
        gridTop = 60 + h + 60;
    }
    const double height = std::max(855.0, H - gridTop - 780);
    double width = std::max(855.0, W - 120 - 240);
    const double placeWidth = Twips::fromPixels(DBPlac->width(), tx);
    // The place column keeps its pixel width; the grid starts right after it and is never narrower
    // than 855 twips.
    DBPlac->setGeometry(px(120), py(gridTop), DBPlac->width(), py(height));
    width = std::max(855.0, width - placeWidth);
    listGrid->setGeometry(px(120 + placeWidth), py(gridTop), px(width), py(height));
    lblErr->setGeometry(px(120), py(gridTop + height + 120), px(3000), py(315));
    // Outside the unattended display the title label shrinks to nothing.
    if (!on)
        lblKlass->setGeometry(px(7000), py(120), 0, 0);
    // Shared column widths depend on the grid's new width, so they are worked out again.
    ShowCol();
}

void JaktList::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    relayout();
}

void JaktList::closeEvent(QCloseEvent* event) {
    // Closing the list ends the program, with the list's place stored while it is still shown.
    if (!m_exiting) {
        // m_exiting lets quitRequested go out once, even if another close event arrives while the
        // program ends; the event is accepted either way.
        m_exiting = true;
        emit quitRequested();
    }
    event->accept();
}
