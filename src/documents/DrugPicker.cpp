/*
 * Ties a search field and a drug list inside a window together. Each text change reruns the
 * stock-in drug search into the list. Key presses on either widget are caught by the event filter
 * to move focus or to pick. The list stays hidden until a search finds rows, and a pick hides it
 * again and emits the chosen record.
 */
#include "documents/DrugPicker.h"

#include "documents/StockIn.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"

#include <QKeyEvent>
#include <QLineEdit>

DrugPicker::DrugPicker(QWidget* window, Database& db, QLineEdit* search, RecordGrid* grid)
    : QObject(window), m_window(window), m_db(db), m_search(search), m_grid(grid)
{
    m_search->setObjectName("edtSearch");
    m_search->setPlaceholderText(QStringLiteral("拼音码、五笔码、自编码或条形码"));
    // The filter sees Enter and Down before the field handles them.
    m_search->installEventFilter(this);
    m_grid->setObjectName("dbgrdDrug");
    m_grid->setColumns({{"名称", "名称", 200}, {"规格", "规格", 120}, {"产地", "产地", 160}, {"单位", "单位", 50},
                        {"拼音码", "拼音码", 80}, {"自编码", "自编码", 80}, {"药品编号", "药品编号", 80}});
    m_grid->setMaximumHeight(180);
    m_grid->hide();
    m_grid->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &DrugPicker::search);
    connect(m_grid, &RecordGrid::rowDoubleClicked, this, &DrugPicker::pick);
}

bool DrugPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // This acts only while the list is visible; otherwise the keys pass through to the field
        // untouched.
        if (watched == m_search && m_grid->isVisible() && (enter || key == Qt::Key_Down)) {
            m_grid->setFocus();
            // Returning true consumes the key, so the field never sees it.
            return true;
        }
        if (watched == m_grid && enter) {
            pick();
            return true;
        }
    }
    return false;
}

void DrugPicker::search(const QString& text)
{
    const Statement found = StockInDocument::drugSearch(text);
    QString error;
    // For an empty statement the load is skipped, so `error` stays empty and no message appears.
    // Only a failed load shows its error; a load with zero rows just hides the list.
    if (found.isEmpty() || !m_grid->load(m_db, found, &error) || m_grid->rowCount() == 0) {
        if (!error.isEmpty())
            showDatabaseError(m_window, error);
        m_grid->hide();
        return;
    }
    m_grid->show();
    // Row 0 is selected so that Enter in the list can pick it at once.
    m_grid->selectRow(0);
}

void DrugPicker::pick()
{
    const QSqlRecord row = m_grid->currentRecord();
    // An empty record means there is no current row, and nothing is picked.
    if (row.isEmpty())
        return;
    m_grid->hide();
    emit picked(row);
}
