#pragma once

#include "documents/DocumentKind.h"
#include "queries/DocumentQuery.h"

#include <QDialog>
#include <functional>

struct AppContext;
class PeriodSelector;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The advanced query of a document query window (TfrmYkGjCx, TfrmYfGjCx, TfrmYkCkGjCx, TfrmYfCkGjCx): a period of
// document time and up to four exact header values. "开始查询" hands the documents to the query window and closes.
class DocumentAdvancedQuery : public QDialog
{
    Q_OBJECT
public:
    // `apply` lists the documents in the query window; it returns false when they could not be listed, and the
    // dialog then stays open.
    DocumentAdvancedQuery(AppContext& ctx, DocumentKind kind, std::function<bool(const DocumentList&)> apply,
                          QWidget* parent = nullptr);

private:
    void pick(int formMode);
    void run();

    AppContext& m_ctx;
    DocumentKind m_kind;
    std::function<bool(const DocumentList&)> m_apply;
    PeriodSelector* m_period;
    QList<QCheckBox*> m_checks;
    QLineEdit* m_party;
    QComboBox* m_store;
    QLineEdit* m_handler;
    QComboBox* m_operator;
};
