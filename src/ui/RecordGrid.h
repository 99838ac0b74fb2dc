#pragma once

#include "db/Statement.h"
#include "ui/RecordModel.h"

#include <QSqlRecord>
#include <QTableView>

#include <functional>

class Database;

// Title and width of one field shown in a grid.
struct GridColumn
{
    QString field;
    QString title;
    int width = 80;
};

// A read-only grid over the rows of a statement, one whole row selected at a time. Rows are fetched as the
// program is idle or the view scrolls (see RecordModel), so a long list shows as soon as its first screen is read.
class RecordGrid : public QTableView
{
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

    // The fields shown, in their order of the statement, with titles and widths; other fields are hidden.
    // Without columns every field shows under its own name.
    void setColumns(const QList<GridColumn>& columns);
    bool load(Database& db, const Statement& statement, QString* error);
    void clear();
    const Statement& statement() const { return m_statement; }

    RecordModel* queryModel() const;
    // Rows loaded so far; rowCountAll() fetches every row first.
    int rowCount() const;
    int rowCountAll();
    int currentRowIndex() const;
    void selectRow(int row);
    QSqlRecord recordAt(int row) const;
    QSqlRecord currentRecord() const;
    QVariant currentValue(const QString& field) const;

    // The text colour of a row, chosen from its record (an invalid value: the grid's own colour). Set before
    // loading; it applies to every row loaded afterwards.
    using RowForeground = std::function<QVariant(const QSqlRecord& row)>;
    void setRowForeground(RowForeground foreground);

    // Moves the selection: to the first, the previous (not before the first), the next (not past the last)
    // or the last row.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

signals:
    void rowDoubleClicked(int row);

private:
    void applyColumns();

    RecordModel* m_model;
    QList<GridColumn> m_columns;
    Statement m_statement;
    QSqlRecord m_keptRow;
};
