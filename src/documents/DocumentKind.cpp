/*
 * Maps a kind's side and direction to its window and header names, captions, tables and special
 * PrintKind, each choosing its warehouse or pharmacy variant through StoreSide::pick().
 */
#include "documents/DocumentKind.h"

QString DocumentKind::windowName() const
{
    return isIn() ? side.pick("TfrmYkRk", "TfrmYfRk") : side.pick("TfrmYkCk", "TfrmYfCk");
}

QString DocumentKind::headerName() const
{
    // The header dialog's name is the window's name with S appended, so TfrmYfCk gives TfrmYfCkS.
    return windowName() + 'S';
}

QString DocumentKind::caption() const
{
    return isIn() ? side.pick("药库：购货入库", "药房：购货入库") : side.pick("药库：药品出库", "药房：药品出库");
}

QString DocumentKind::headerCaption() const
{
    return isIn() ? side.pick("请选择供货单位、药库、采购人员", "请选择供货单位、药房、采购人员")
                  : side.pick("请选择领货单位、出库药库、领货人员", "请选择领货单位、出库药房、领货人员");
}

int DocumentKind::specialPrintKind() const
{
    return isIn() ? (side.isWarehouse() ? 2 : 15) : (side.isWarehouse() ? 8 : 21);
}
