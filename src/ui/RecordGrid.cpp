#include "ui/RecordGrid.h"

#include "db/Database.h"

#include <QHeaderView>

RecordGrid::RecordGrid(QWidget* parent)
    : QTableView(parent), m_model(new RecordModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumWidth(18);
    // rows read again in another order: the row that was current stays current where it now stands
    connect(m_model, &RecordModel::rowsAboutToBeReplaced, this, [this] { m_keptRow = currentRecord(); });
    connect(m_model, &RecordModel::rowsReplaced, this, [this] {
        int row = 0;
        for (int r = 0; !m_keptRow.isEmpty() && r < m_model->rowCount(); ++r) {
            if (m_model->record(r) == m_keptRow) {
                row = r;
                break;
            }
        }
        m_keptRow = {};
        selectRow(row);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

void RecordGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    applyColumns();
}

bool RecordGrid::load(Database& db, const Statement& statement, QString* error)
{
    if (db.dialect().isServer()) {
        // a server hands a statement over whole (the next statement on the connection would cut a half-read one
        // short): the first screen comes from the statement limited to it, with one row more saying whether
        // there are others, and the whole statement runs only when a row past it is wanted
        QSqlQuery first = db.run({QStringLiteral("select * from (%1) as listed limit ?").arg(statement.sql),
                                  statement.values + QVariantList{RecordModel::FirstRows + 1}},
                                 error, false);
        if (!first.isActive())
            return false;
        m_statement = statement;
        m_model->setQuery(std::move(first), [&db, statement](int) { return db.run(statement, nullptr, false); },
                          RecordModel::Resume::FromStart);
    } else {
        // the list shown so far is read no further: its statement, prepared, may serve this one
        db.giveBack(m_model->takeQuery());
        QSqlQuery query = db.run(statement, error);
        if (!query.isActive())
            return false;
        m_statement = statement;
        // a long list is read ahead only so far and its statement let go: further rows come from the same
        // statement run again from the row reached
        m_model->setQuery(std::move(query), [&db, statement](int fromRow) {
            return db.run({QStringLiteral("select * from (%1) as listed limit -1 offset ?").arg(statement.sql),
                           statement.values + QVariantList{fromRow}});
        });
    }
    applyColumns();
    if (m_model->rowCount() > 0)
        selectRow(0);
    return true;
}

RecordModel* RecordGrid::queryModel() const
{
    return m_model;
}

void RecordGrid::setRowForeground(RowForeground foreground)
{
    m_model->foreground = std::move(foreground);
}

void RecordGrid::clear()
{
    m_model->clear();
    m_statement = {};
}

void RecordGrid::applyColumns()
{
    const QSqlRecord fields = m_model->record();
    if (m_columns.isEmpty())
        return;
    for (int i = 0; i < fields.count(); ++i)
        setColumnHidden(i, true);
    for (const GridColumn& c : m_columns) {
        const int i = fields.indexOf(c.field);
        if (i < 0)
            continue;
        m_model->setHeaderData(i, Qt::Horizontal, c.title);
        setColumnHidden(i, false);
        setColumnWidth(i, c.width);
    }
}

int RecordGrid::rowCount() const
{
    return m_model->rowCount();
}

int RecordGrid::rowCountAll()
{
    m_model->fetchAll();
    return m_model->rowCount();
}

int RecordGrid::currentRowIndex() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void RecordGrid::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_model->index(row, column < m_model->columnCount() ? column : 0));
    QTableView::selectRow(row);
}

QSqlRecord RecordGrid::recordAt(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_model->record(row) : QSqlRecord();
}

QSqlRecord RecordGrid::currentRecord() const
{
    return recordAt(currentRowIndex());
}

QVariant RecordGrid::currentValue(const QString& field) const
{
    return currentRecord().value(field);
}

void RecordGrid::moveFirst()
{
    selectRow(0);
}

void RecordGrid::movePrevious()
{
    const int row = currentRowIndex();
    if (row > 0)
        selectRow(row - 1);
}

void RecordGrid::moveNext()
{
    const int row = currentRowIndex();
    if (row + 1 >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    if (row + 1 < m_model->rowCount())
        selectRow(row + 1);
}

void RecordGrid::moveLast()
{
    selectRow(rowCountAll() - 1);
}
