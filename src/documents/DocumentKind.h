#pragma once

#include "db/StoreSide.h"

#include <QString>

// Which stock document a document window books: the store side and the direction (stock-in or stock-out), with
// the names and captions that differ between the four windows of one design.
struct DocumentKind
{
    enum Direction { In, Out };

    StoreSide side;
    Direction direction = In;

    bool isIn() const { return direction == In; }
    // TfrmYkRk, TfrmYfRk, TfrmYkCk, TfrmYfCk
    QString windowName() const;
    // the header dialog: TfrmYkRkS …
    QString headerName() const;
    QString caption() const;
    QString headerCaption() const;
    // yk_rk, yk_ck, yf_rk, yf_ck
    QString headerTable() const { return side.table(isIn() ? "rk" : "ck"); }
    QString linesTable() const { return side.table(isIn() ? "rkyp" : "ckyp"); }
    // 入库 or 出库, as in "散量入库", "开始入库 F2"
    QString verb() const { return isIn() ? QStringLiteral("入库") : QStringLiteral("出库"); }
    // the stocktake (stock-in) or loss write-off (stock-out) PrintKind of this side
    int specialPrintKind() const;
};
