#pragma once

#include "trace/TraceUpload.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

// The upload file of the boxes' movements: one row per movement under a heading row, in the columns columns()
// names, as .xlsx or as .csv (UTF-8 with a byte order mark, fields quoted as RFC 4180 says, lines ending in CRLF).
namespace TraceExport {

// 追溯码, 追溯码类型, 产品码, 药品名称, 规格, 生产厂商, 批号, 有效期, 单据类型, 单据号, 行号, 库房, 往来单位, 时间, 操作员
QStringList columns();
// A row's values in the order of columns(); 行号 is a number, the rest text.
QVariantList values(const TraceExportRow& row);

struct StockNameParts
{
    QString name;
    QString size;
    QString maker;
};
// A stock name 名称\规格\产地 in its parts: the maker after the last backslash, 规格 before it, the name the
// rest (so a backslash in a name survives). A name with fewer parts fills them from the left.
StockNameParts splitStockName(const QString& stockName);

// The .csv file's bytes.
QByteArray csv(const QList<TraceExportRow>& rows);
// Write the file in one step: a failure leaves no half-written file and keeps an earlier one of that name.
bool writeCsv(const QList<TraceExportRow>& rows, const QString& path, QString* error);
bool writeXlsx(const QList<TraceExportRow>& rows, const QString& path, QString* error);

} // namespace TraceExport

// The upload as a file the operator takes to the platform: .xlsx when the name ends so, .csv otherwise.
class TraceFileUpload : public TraceUpload
{
public:
    explicit TraceFileUpload(const QString& path) : m_path(path) {}
    bool send(const QList<TraceExportRow>& rows, QString* error) override;

private:
    QString m_path;
};
