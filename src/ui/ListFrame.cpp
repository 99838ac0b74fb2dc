/*
 * Builds the frame of a list window around one RecordGrid, adding the search bar, totals line and
 * row-move buttons only when their flags are given. addButton collects buttons and binds their
 * keys through WindowKeys; layOut then places parts and buttons in the window, so buttons must be
 * added before it. load, askDelete, deleteCurrent and rowToModify wrap grid operations with the
 * program's message boxes. Parts never placed are deleted by the destructor.
 */
#include "ui/ListFrame.h"

#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The grid always exists; the other parts stay null unless their flag is set.
ListFrame::ListFrame(QDialog* window, Parts parts, ButtonKeys keys, const QString& gridName)
    : m_window(window), m_buttonKeys(keys), m_keys(new WindowKeys(window)), m_grid(new RecordGrid)
{
    m_grid->setObjectName(gridName);
    if (parts & Search)
        m_search = new QuickSearchBar;
    if (parts & Totals)
        m_totals = new TotalsLine;
    if (parts & RowMoves)
        m_rowMoves = new RowMoveButtons(m_grid);
}

ListFrame::~ListFrame()
{
    // parts the window never laid out belong to nobody else
    const QList<QWidget*> parts{m_search, m_grid, m_totals, m_rowMoves};
    // A part placed by layOut is reparented to the window, which deletes it. Absent parts are null
    // and are skipped.
    for (QWidget* part : parts + QList<QWidget*>(m_buttons.begin(), m_buttons.end())) {
        if (part && !part->parent())
            delete part;
    }
}

QPushButton* ListFrame::addButton(const QString& name, const QString& caption, int key)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // Inside a dialog, push buttons are auto-default by default, so the focused one would take
    // Return.
    button->setAutoDefault(false);
    m_buttons.append(button);
    // Key 0 gives a button with no key binding.
    if (key == 0)
        return button;
    if (m_buttonKeys == ButtonKeys::WhenShown) {
        // The guarded pointer makes a key pressed after the button is gone do nothing. Emitting
        // clicked directly runs the connected slots whether or not the button is enabled, as long
        // as it is visible.
        m_keys->bind(key, [guarded = QPointer<QPushButton>(button)] {
            if (guarded && guarded->isVisible())
                emit guarded->clicked(false);
        });
    } else {
        // Always and WhenEnabled are left to WindowKeys, and the flag is true only for
        // WhenEnabled.
        m_keys->bindButton(key, button, m_buttonKeys == ButtonKeys::WhenEnabled);
    }
    return button;
}

void ListFrame::layOut(const QList<Row>& rows)
{
    auto* layout = new QVBoxLayout(m_window);
    for (const Row& row : rows) {
        // A row holding only one widget goes straight into the vertical layout. The grid gets
        // stretch 1 there; any other widget gets its own stretch.
        if (row.size() == 1 && row.first().m_kind == Item::Kind::Widget) {
            QWidget* widget = row.first().m_widget;
            layout->addWidget(widget, widget == m_grid ? 1 : row.first().m_size);
            continue;
        }
        auto* line = new QHBoxLayout;
        for (const Item& item : row) {
            switch (item.m_kind) {
            case Item::Kind::Widget:
                line->addWidget(item.m_widget,
                                item.m_widget == m_search || item.m_widget == m_totals ? 1 : item.m_size);
                break;
            case Item::Kind::Stretch:
                line->addStretch(item.m_size);
                break;
            case Item::Kind::Spacing:
                line->addSpacing(item.m_size);
                break;
            // The buttons are placed here in the order they were added; a button added after
            // layOut is never placed.
            case Item::Kind::Buttons:
                for (QPushButton* button : m_buttons)
                    line->addWidget(button);
                break;
            }
        }
        layout->addLayout(line);
    }
}

bool ListFrame::load(Database& db, const Statement& statement)
{
    QString error;
    // On failure the grid's error text goes into the error box.
    if (m_grid->load(db, statement, &error))
        return true;
    showDatabaseError(m_window, error);
    return false;
}

ListFrame::Delete ListFrame::askDelete(const DeleteQuestion& question, qint64* id) const
{
    // The empty check comes first, because there is no current record to read.
    if (m_grid->rowCount() == 0)
        return Delete::NoRows;
    const QSqlRecord row = m_grid->currentRecord();
    *id = row.value(QStringLiteral("id")).toLongLong();
    if (*id == 0) {
        showSystemMessage(m_window, QStringLiteral("请选择要进行【删除】操作的记录！"));
        return Delete::Refused;
    }
    // No is the default and the escape button, so Enter, Esc or closing the box give Declined.
    return askYesNo(m_window, question(row)) ? Delete::Confirmed : Delete::Declined;
}

ListFrame::DeleteQuestion ListFrame::nameQuestion(const QString& nameField)
{
    return [nameField](const QSqlRecord& row) {
        // The name is trimmed, so a stored "阿莫西林 " asks "是否删除【阿莫西林】？".
        return QStringLiteral("是否删除【%1】？").arg(row.value(nameField).toString().trimmed());
    };
}

void ListFrame::deleteCurrent(const DeleteQuestion& question, const Remove& remove,
                              const std::function<void()>& readAgain)
{
    qint64 id = 0;
    const Delete answer = askDelete(question, &id);
    // Only Refused skips reading again; NoRows and Declined still run readAgain.
    if (answer == Delete::Refused)
        return;
    QString error;
    if (answer == Delete::Confirmed && !remove(id, &error))
        showDatabaseError(m_window, error);
    readAgain();
}

std::optional<qint64> ListFrame::rowToModify() const
{
    if (m_grid->rowCount() == 0) {
        showMessage(m_window, QStringLiteral("没有数据可供修改！"));
        return std::nullopt;
    }
    // With no current row the value is invalid and reads as 0.
    return m_grid->currentValue(QStringLiteral("id")).toLongLong();
}
