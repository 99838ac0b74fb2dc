#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

// The rows of a statement as a grid shows them, read as they are needed: a first screenful at once, more as the
// view scrolls down, all of them for a print or an export. Each row's values are kept as read, and the statement
// is let go once its last row is in. The fields keep the statement's names; a column's title can be set.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows read by a load, and by each further step.
    static constexpr int FirstRows = 50;
    static constexpr int MoreRows = 200;

    using QAbstractTableModel::QAbstractTableModel;

    // Takes a forward-only query that has run, and reads its first rows.
    void setQuery(QSqlQuery&& query);
    void clear();
    // The fields of the statement, without values.
    QSqlRecord record() const { return m_fields; }
    // The fields with the values of a row read so far; empty out of range.
    QSqlRecord record(int row) const;
    // Reads every row that is left.
    void fetchAll();

    // The text colour of a row, chosen from its record (an invalid value: the view's own colour).
    std::function<QVariant(const QSqlRecord& row)> foreground;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    // Up to `wanted` more rows from the statement; at its end the statement is let go.
    QList<QVariantList> readRows(int wanted);
    void append(int wanted);

    QSqlQuery m_query;
    QSqlRecord m_fields;
    QList<QVariantList> m_rows;
    QHash<int, QHash<int, QVariant>> m_titles; // column → role → title
    bool m_atEnd = true;
};
