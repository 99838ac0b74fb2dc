#pragma once

#include "documents/DocumentKind.h"
#include "core/Settings.h"
#include "documents/PendingLines.h"
#include "ui/RecordGrid.h"

#include <QDialog>
#include <QHash>
#include <QSqlRecord>

struct AppContext;
struct Statement;
class DocumentHeaderDialog;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
struct EntryResult;
class QPushButton;
class QStandardItemModel;
class QTableView;
class ScanCatcher;

// The document window shared by stock-in and stock-out of both stores: header strip, search strip with the
// result grid laid over the entry, loose and whole-package rows, batch row, pending-line grid and button bar,
// with their keys, Enter paths, input filters and the idle / starting / entry states. What a direction does
// differently (the search, picking a row, adding and saving a line) lives in the subclass.
class StockDocumentWindow : public QDialog
{
    Q_OBJECT
public:
    StockDocumentWindow(AppContext& ctx, DocumentKind kind, QWidget* parent = nullptr);

    const DocumentKind& kind() const { return m_kind; }

protected:
    // the direction's part
    virtual Statement searchStatement(const QString& text) const = 0;
    virtual QList<GridColumn> resultColumns() const = 0;
    virtual void pickRow(const QSqlRecord& row) = 0;
    virtual void addFromEntry() = 0;
    // Stores the open document; on success `number` is the stored number and the pending lines are empty.
    virtual bool saveDocument(QString* number, QString* error) = 0;
    // The open document's lines not yet saved.
    virtual PendingLines& pending() = 0;
    const QList<DocumentLine>& pendingLines() { return pending().lines(); }
    // A box's code scanned into the entry: the direction checks it against the book and the entry (telling the
    // operator why not), may pick the drug or batch it names, and says whether the entry takes it. `toLine` is the
    // pending line a code goes to when the entry holds nothing, -1 when it goes to the entry.
    virtual bool takeTraceCode(const TraceCode::Code& code, int toLine) = 0;
    // The codes scanned for the entry, handed to the line it adds; the entry starts again without any.
    QList<TraceCode::Code> takeEntryCodes();
    // How many whole packages a line's quantity makes; 0 when the catalogue gives no whole package.
    double packagesOf(const DocumentLine& line);

    // shared steps the directions call
    void showLines(int currentRow = -1);
    void resetEntry();
    // Runs at the end of every entry reset: a direction forgets what it remembered of the last pick.
    virtual void entryReset() {}
    // Runs when a search has filled the result grid: a direction may choose the row selected at first.
    virtual void resultsLoaded() {}
    void focusQuantity(QLineEdit* box);
    // Tells why an entry was refused and puts the focus in the field to mend.
    void showRefusal(const EntryResult& refusal);
    int currentLineRow() const;
    QString searchText() const;
    void setSearchTextQuietly(const QString& text);
    void hideResults();

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& m_ctx;
    DocumentKind m_kind;
    QLineEdit* m_edt[20] = {}; // edt1 … edt19 by number
    QLineEdit* m_edit11;       // Edit11: the retail price of a stock-out's loose row
    QLabel* m_lbl2;
    QLabel* m_lbl3;
    QLabel* m_lbl4;
    QLineEdit* m_search;
    QCheckBox* m_loose;
    QCheckBox* m_whole;
    QDateTimeEdit* m_produced;
    QDateTimeEdit* m_expires;
    QPushButton* m_addLine;
    QPushButton* m_deleteLine;
    QTableView* m_lineGrid;
    QStandardItemModel* m_lineModel;
    RecordGrid* m_results;
    QPushButton* m_start;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPushButton* m_print;
    QPushButton* m_back;
    QWidget* m_entryArea;
    QLineEdit* m_traceCode;
    QLabel* m_traceCount;

private:
    void scanTraceCode(const QString& scanned);
    void showEntryCodes();
    // Before a save: a line whose codes and whole packages differ is refused (a drug that requires its codes,
    // when collection is required) or the operator is asked once for all such lines; false when not to save.
    bool codesAllowSaving();

    void startDocument();
    void saveClicked();
    void cancelDocument();
    void printDocument();
    void deleteClicked();
    void searchChanged();
    void pickCurrentResult();
    void looseToggled(bool ticked);
    void wholeToggled(bool ticked);
    void tickStockOut(QCheckBox* other, bool ticked);
    void enterIdle();
    void enterEntry();
    void placeResults();

    bool m_quietSearch = false;
    Settings::TraceMode m_traceMode;
    ScanCatcher* m_scanCatcher;
    QList<TraceCode::Code> m_entryCodes;
    QHash<QString, double> m_packageFactors; // 换算系数 by stock name, for the open document
};
