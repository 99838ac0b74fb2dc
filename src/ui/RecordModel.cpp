/*
 * Keeps the rows of a forward-only SQL query as a table model. setQuery reads a first batch, then
 * a zero-interval single-shot timer reads more batches while the event loop is idle; fetchMore and
 * fetchAll read on demand. readRows is the one reader: it resumes a released statement through the
 * rerun callback from the number of rows already held, and finishes the query once next() fails.
 * release finishes an unfinished query, and releaseAll applies it, or reads to the end, across
 * every live model. In FromStart mode, append calls rereadWhole instead, which runs the statement
 * from row 0.
 */
#include "ui/RecordModel.h"

#include <QSet>

#include <limits>
#include <utility>

namespace {

// Models now alive: each constructor inserts itself and each destructor removes itself, so
// releaseAll never reaches a destroyed model.
QSet<RecordModel*>& liveModels()
{
    static QSet<RecordModel*> models;
    return models;
}

} // namespace

RecordModel::RecordModel(QObject* parent)
    : QAbstractTableModel(parent), m_idle(new QTimer(this))
{
    m_idle->setSingleShot(true);
    // Interval 0 fires once pending events are handled, so each idle step runs between the user's
    // own events.
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &RecordModel::readInBackground);
    liveModels().insert(this);
}

RecordModel::~RecordModel()
{
    liveModels().remove(this);
}

void RecordModel::releaseAll()
{
    for (RecordModel* model : std::as_const(liveModels())) {
        // With a rerun callback a released model can resume later; without one, the only way to
        // free the statement is to read every remaining row.
        if (model->m_rerun)
            model->release();
        else
            model->fetchAll();
    }
}

void RecordModel::readInBackground()
{
    append(MoreRows);
    if (m_atEnd)
        return;
    // Idle reading stops past ReadAhead only when the model can resume: 50 rows plus 50 steps of
    // 200 gives 10050 rows, and there the statement is released.
    if (m_rerun && m_rows.size() >= ReadAhead)
        release();
    else
        m_idle->start();
}

void RecordModel::release()
{
    m_idle->stop();
    if (m_query.isActive())
        m_query.finish();
}

void RecordModel::setQuery(QSqlQuery&& query, Rerun rerun, Resume resume)
{
    beginResetModel();
    m_query = std::move(query);
    m_rerun = std::move(rerun);
    // Whole reruns need a callback, so without one the model falls back to FromRowReached.
    m_resume = m_rerun ? resume : Resume::FromRowReached;
    QSqlRecord fields = m_query.record();
    // Values are cleared so the comparison sees only the fields; column titles set earlier survive
    // a new query with the same fields.
    fields.clearValues();
    if (fields != m_fields)
        m_titles.clear();
    m_fields = fields;
    // An inactive query has no rows, so readRows returns none and nothing is scheduled.
    m_atEnd = !m_query.isActive();
    m_rows = readRows(FirstRows);
    if (m_resume == Resume::FromStart && !m_atEnd) {
        // a first screen: a row beyond it says the whole statement has more
        m_atEnd = !m_query.next();
        // The probed row is not kept; the query is finished either way, so a first screen never
        // holds the statement open.
        m_query.finish();
    }
    endResetModel();
    // FromStart models never read in the background; rows past the first screen come only through
    // fetchMore or fetchAll.
    if (!m_atEnd && m_resume == Resume::FromRowReached)
        m_idle->start();
}

QSqlQuery RecordModel::takeQuery()
{
    m_idle->stop();
    // The timer is stopped first so no pending idle step reads from the query being handed over.
    return std::exchange(m_query, QSqlQuery());
}

void RecordModel::clear()
{
    beginResetModel();
    m_query = QSqlQuery();
    m_rerun = {};
    m_resume = Resume::FromRowReached;
    m_fields = QSqlRecord();
    m_rows.clear();
    m_titles.clear();
    // With m_atEnd true, canFetchMore reports nothing more to read.
    m_atEnd = true;
    m_idle->stop();
    endResetModel();
}

QVariantList RecordModel::currentRow() const
{
    const int columns = m_fields.count();
    QVariantList values;
    values.reserve(columns);
    // an empty cell is no value at all, whichever engine read it (the server's driver types its NULLs, which
    // would show as 0 in a number column)
    for (int i = 0; i < columns; ++i)
        values << (m_query.isNull(i) ? QVariant() : m_query.value(i));
    return values;
}

QList<QVariantList> RecordModel::readRows(int wanted)
{
    QList<QVariantList> rows;
    // a statement let go runs again from the first row not read yet
    const bool resumed = !m_atEnd && !m_query.isActive() && m_rerun;
    if (resumed) {
        // The count of rows held is the first row wanted: with 10050 rows, rerun(10050).
        m_query = m_rerun(int(m_rows.size()));
        if (!m_query.isActive()) {
            // A failed rerun ends reading; the rows already shown stay.
            m_atEnd = true;
            return rows;
        }
    }
    while (!m_atEnd && rows.size() < wanted) {
        if (!m_query.next()) {
            // the last row is in: the statement no longer holds the file
            m_atEnd = true;
            m_idle->stop();
            m_query.finish();
            break;
        }
        rows << currentRow();
    }
    // A resumed statement is released again after its batch, so reading on demand past ReadAhead
    // never keeps it open between requests.
    if (resumed && !m_atEnd)
        release();
    return rows;
}

void RecordModel::rereadWhole()
{
    m_query = m_rerun(0);
    // Set before the check so that a failed rerun also stops further attempts.
    m_atEnd = true;
    if (!m_query.isActive())
        return; // the rows shown stay; the statement's failure is noted where it ran
    QList<QVariantList> rows;
    while (m_query.next())
        rows << currentRow();
    m_query.finish();
    // For example, 50 rows shown and 120 read whose first 50 are equal: rows 50 to 119 are
    // inserted and the view keeps its place.
    const bool sameStart = rows.size() >= m_rows.size() && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    if (sameStart) {
        // Nothing beyond the first screen came back, so the view is left as it is.
        if (rows.size() == m_rows.size())
            return;
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
        return;
    }
    // The order differs, so every row is replaced at once, between the two signals.
    emit rowsAboutToBeReplaced();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit rowsReplaced();
}

void RecordModel::append(int wanted)
{
    if (m_resume == Resume::FromStart) {
        // rereadWhole sets m_atEnd, so the whole statement runs again at most once.
        if (!m_atEnd)
            rereadWhole();
        return;
    }
    const QList<QVariantList> rows = readRows(wanted);
    if (rows.isEmpty())
        return;
    // For example, 250 rows held and 200 read: rows 250 to 449 are inserted.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
}

void RecordModel::fetchAll()
{
    // readRows stops only at the end of the statement.
    append(std::numeric_limits<int>::max());
}

QSqlRecord RecordModel::record(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    QSqlRecord r = m_fields;
    const QVariantList& values = m_rows.at(row);
    for (int i = 0; i < values.size(); ++i)
        r.setValue(i, values.at(i));
    return r;
}

int RecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant RecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.count())
        return {};
    if (role == Qt::ForegroundRole && foreground)
        return foreground(record(index.row()));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QHash<int, QVariant> titles = m_titles.value(section);
        QVariant title = titles.value(role);
        // A title set with setHeaderData's default EditRole also serves as the displayed title.
        if (role == Qt::DisplayRole && !title.isValid())
            title = titles.value(Qt::EditRole);
        if (title.isValid())
            return title;
        if (role == Qt::DisplayRole && section >= 0 && section < m_fields.count())
            return m_fields.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.count())
        return false;
    // Titles are kept per role, so several roles of one column coexist.
    m_titles[section][role] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RecordModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void RecordModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        append(MoreRows);
}
