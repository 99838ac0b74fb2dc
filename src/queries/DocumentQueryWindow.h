#pragma once

#include "documents/DocumentKind.h"
#include "queries/DocumentQuery.h"
#include "ui/ListFrame.h"
#include "ui/TotalsLine.h"

#include <QDialog>

struct AppContext;

// The saved documents of one store and direction (TfrmYkRkCx, TfrmYfRkCx, TfrmYkCkCx, TfrmYfCkCx): the headers
// with a totals line over their lines, quick search, the advanced query, the detail of one document and printing
// of one document or of the list.
class DocumentQueryWindow : public QDialog
{
    Q_OBJECT
public:
    DocumentQueryWindow(AppContext& ctx, DocumentKind kind, QWidget* parent = nullptr);

    // Lists the documents of `documents` and shows their totals; false (after the error box) when the list
    // statement fails, which leaves the grid empty and the totals line as it was.
    bool apply(const DocumentList& documents, TotalsLine::When when = TotalsLine::When::Now);
    const DocumentList& current() const { return m_documents; }

private:
    void showAll();
    void openAdvancedQuery();
    void openDetail();
    void printDocument();
    void printList();

    AppContext& m_ctx;
    DocumentKind m_kind;
    DocumentList m_documents;
    ListFrame m_list;
};

// The lines of one document (TfrmYkRkCxS …) with their totals line.
class DocumentDetailWindow : public QDialog
{
    Q_OBJECT
public:
    DocumentDetailWindow(AppContext& ctx, DocumentKind kind, const QString& number, QWidget* parent = nullptr);
};
