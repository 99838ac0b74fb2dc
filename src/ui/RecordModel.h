#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <functional>

// The rows of a statement as a grid shows them: a first screenful at once, the rest a step at a time while the
// program is idle (or at once, as the view scrolls down, a print or an export asks for them). Each row's values are
// kept as read, and the statement is let go once its last row is in: a list left open does not hold the file, so
// other copies of the program can save and a restore can replace it. A long list is read ahead only so far: there
// its statement is let go too, and run again from the row reached when more rows are asked for, so a list of a
// hundred thousand batches costs the memory of a few screens until someone scrolls through it. The fields keep the
// statement's names; a column's title can be set.
//
// A database server hands a statement over whole, so there a model is given its first screen alone (the statement
// run with a limit, which lets the server stop early) and runs the whole statement once more only when a row past
// it is asked for. The rows already shown come first again; should the server have ordered rows of equal sort keys
// otherwise, the model takes the whole new order at once (rowsReplaced), never a mix of the two.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows read by a load, and by each further step.
    static constexpr int FirstRows = 50;
    static constexpr int MoreRows = 200;
    // Rows read ahead while the program is idle; a list longer than that is read further only on demand.
    static constexpr int ReadAhead = 10000;

    // Runs the statement again, its rows from the given one on.
    using Rerun = std::function<QSqlQuery(int fromRow)>;
    // How a statement let go is read further: run again from the row reached, or run whole again from its first
    // row (a server's first screen).
    enum class Resume { FromRowReached, FromStart };

    explicit RecordModel(QObject* parent = nullptr);
    ~RecordModel() override;

    // Has every model let its statement go (or read it to the end), so that none holds the database any longer.
    static void releaseAll();

    // Takes a forward-only query that has run, and reads its first rows. Without a way to run it again, the model
    // reads the whole statement in the background.
    void setQuery(QSqlQuery&& query, Rerun rerun = {}, Resume resume = Resume::FromRowReached);
    // Hands the statement over to be let go: the rows read so far stay, no further row is read from it.
    QSqlQuery takeQuery();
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

signals:
    // The whole statement, run again, ordered the rows shown otherwise: every row was replaced.
    void rowsAboutToBeReplaced();
    void rowsReplaced();

private:
    // Up to `wanted` more rows from the statement; at its end the statement is let go.
    QList<QVariantList> readRows(int wanted);
    void append(int wanted);
    void readInBackground();
    // Lets the unfinished statement go; the rows after those read come from running it again.
    void release();
    // Runs the whole statement again and takes every row of it.
    void rereadWhole();
    QVariantList currentRow() const;

    QSqlQuery m_query;
    Rerun m_rerun;
    Resume m_resume = Resume::FromRowReached;
    QSqlRecord m_fields;
    QList<QVariantList> m_rows;
    QHash<int, QHash<int, QVariant>> m_titles; // column → role → title
    bool m_atEnd = true;
    QTimer* m_idle;
};
