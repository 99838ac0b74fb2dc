#pragma once

#include "db/StoreSide.h"
#include "views/StockStatus.h"

#include <QDialog>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The advanced stock query (TfrmYkKcGjCx / TfrmYfKcGjCx): five criteria by supplier, store, type, category and
// drug name; the run of ticked boxes from the first ticked one forms the condition.
class StockQueryDialog : public QDialog
{
    Q_OBJECT
public:
    StockQueryDialog(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    // The statements of the last "开始查询 F2".
    const StockQuery& query() const { return m_query; }

private:
    void run();

    AppContext& m_ctx;
    StoreSide m_side;
    StockQuery m_query;
    QList<QCheckBox*> m_checks;
    QLineEdit* m_supplier;
    QComboBox* m_store;
    QComboBox* m_type;
    QComboBox* m_category;
    QLineEdit* m_name;
};
