#pragma once

#include "db/StoreSide.h"
#include "documents/DocumentKind.h"
#include "documents/PickModes.h"
#include "ui/ListFrame.h"

#include <QDialog>
#include <optional>

struct AppContext;
class QLabel;
class QLineEdit;

// The pick list of the stock-in header dialogs and the stock queries (TfrmYKRKSS / TfrmYFRKSS): `FormMode`
// chooses suppliers or handlers, and a double click writes the picked name into the caller's control. In the
// supplier modes suppliers can be added, modified and deleted from here. For a stock-out (TfrmYKCKSS /
// TfrmYFCKSS) it lists the receiving units of pharmacy kind or the handlers of the stock-out header dialog.
class PartyPickList : public QDialog
{
    Q_OBJECT
public:
    PartyPickList(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);
    PartyPickList(AppContext& ctx, DocumentKind kind, QWidget* parent = nullptr);

    // Runs the current search again (after a supplier was saved elsewhere).
    void refresh();
    // Called by the supplier editors after a save while this list is open.
    Q_INVOKABLE void refreshSuppliers() { refresh(); }
    // Builds the columns, sets caption and strip and lists every row, as on opening.
    void reload();

signals:
    void picked(const QString& name);

private:
    void search();
    void pick(int row);
    void addSupplier();
    void modifySupplier();
    void deleteSupplier();
    void openSupplierEditor();

    AppContext& m_ctx;
    StoreSide m_side;
    std::optional<PickModes::Mode> m_mode;
    bool m_bottomStrip; // the stock-out pick lists have neither hint nor buttons
    ListFrame m_list;
    QLabel* m_hint;
    QLineEdit* m_idPass;
};
