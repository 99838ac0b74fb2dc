#pragma once

#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"
#include "ui/TotalsLine.h"

#include <QList>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

class Database;
class QDialog;
class WindowKeys;

// The frame of a list window: quick search, buttons with their function keys, the grid, the totals line and the
// row movement, laid out in the rows the window names, top to bottom and left to right.
class ListFrame
{
public:
    // The parts a window has besides its grid and buttons.
    enum Part { Search = 0x1, Totals = 0x2, RowMoves = 0x4 };
    Q_DECLARE_FLAGS(Parts, Part)

    // When a button's function key runs the button's action: always, only while the button is enabled, or only
    // while it is shown.
    enum class ButtonKeys { Always, WhenEnabled, WhenShown };

    ListFrame(QDialog* window, Parts parts, ButtonKeys keys, const QString& gridName = QStringLiteral("dbgrdShow"));
    ~ListFrame();
    ListFrame(const ListFrame&) = delete;
    ListFrame& operator=(const ListFrame&) = delete;

    QuickSearchBar* search() const { return m_search; }     // null without Search
    RecordGrid* grid() const { return m_grid; }
    TotalsLine* totals() const { return m_totals; }         // null without Totals
    RowMoveButtons* rowMoves() const { return m_rowMoves; } // null without RowMoves
    // The window's keys, for those that belong to no button.
    WindowKeys* keys() const { return m_keys; }
    // The buttons, in the order of adding.
    const QList<QPushButton*>& addedButtons() const { return m_buttons; }

    // A button named `name` that Return never clicks; `key` (a Qt::Key, 0 for none) runs its action as the
    // frame's ButtonKeys say.
    QPushButton* addButton(const QString& name, const QString& caption, int key);
    // The same, its clicks running `slot` of `receiver` (or a functor, `receiver` being its context).
    template <typename Receiver, typename Slot>
    QPushButton* addButton(const QString& name, const QString& caption, int key, const Receiver* receiver, Slot slot)
    {
        QPushButton* button = addButton(name, caption, key);
        QObject::connect(button, &QPushButton::clicked, receiver, std::move(slot));
        return button;
    }

    // One place in a row. In a row of several places the search bar and the totals line take the width left;
    // the grid takes the height left.
    class Item
    {
    public:
        Item(QWidget* widget, int stretch = 0) : m_widget(widget), m_size(stretch) {}

    private:
        friend class ListFrame;
        enum class Kind { Widget, Stretch, Spacing, Buttons };
        Item(Kind kind, int size) : m_kind(kind), m_size(size) {}

        Kind m_kind = Kind::Widget;
        QWidget* m_widget = nullptr;
        int m_size = 0;
    };
    using Row = QList<Item>;
    static Item stretch(int factor = 0) { return {Item::Kind::Stretch, factor}; }
    static Item spacing(int size) { return {Item::Kind::Spacing, size}; }
    // Every button added, in the order of adding.
    static Item buttons() { return {Item::Kind::Buttons, 0}; }

    // Lays the rows out in the window; a row of one place stands alone, a row of several is laid left to right.
    // The widgets join the window in this order, which is also their tab order.
    void layOut(const QList<Row>& rows);

    // Lists `statement` in the grid; false, after the error box, when it cannot be read.
    bool load(Database& db, const Statement& statement);

    // How a delete of the grid's current row goes on.
    enum class Delete { NoRows, Refused, Declined, Confirmed };
    using DeleteQuestion = std::function<QString(const QSqlRecord& row)>;
    // Asks the operator whether to delete the current row: NoRows on an empty list; Refused, after asking for a
    // row to be chosen, when the row has no id; otherwise the answer to `question`, the row's id in `id`.
    Delete askDelete(const DeleteQuestion& question, qint64* id) const;
    // "是否删除【…】？" naming the row by its field `nameField`.
    static DeleteQuestion nameQuestion(const QString& nameField);
    // A list's delete: asks as askDelete does and, unless refused, runs `remove` on a Yes (its failure told in the
    // error box) and then `readAgain`, whatever the answer.
    using Remove = std::function<bool(qint64 id, QString* error)>;
    void deleteCurrent(const DeleteQuestion& question, const Remove& remove, const std::function<void()>& readAgain);

    // The id of the current row to modify; none, after telling the operator there is nothing to modify, when the
    // list is empty.
    std::optional<qint64> rowToModify() const;

private:
    QDialog* m_window;
    ButtonKeys m_buttonKeys;
    WindowKeys* m_keys;
    QuickSearchBar* m_search = nullptr;
    RecordGrid* m_grid;
    TotalsLine* m_totals = nullptr;
    RowMoveButtons* m_rowMoves = nullptr;
    QList<QPushButton*> m_buttons;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ListFrame::Parts)
