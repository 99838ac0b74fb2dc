#pragma once

#include <QList>
#include <QString>

// One movement of a box as it is handed over for upload (the columns of the upload file, in order).
struct TraceExportRow
{
    QString code;         // 追溯码
    QString kind;         // 追溯码类型: 20位码, 企业码, GS1码
    QString productPart;  // 产品码
    QString name;         // 药品名称
    QString size;         // 规格: strength and pack size
    QString maker;        // 生产厂商
    QString batch;        // 批号
    QString expiry;       // 有效期
    QString documentKind; // 单据类型
    QString number;       // 单据号
    int line = 0;         // 行号
    QString store;        // 库房
    QString party;        // 往来单位
    QString time;         // 时间
    QString operatorName; // 操作员

    bool operator==(const TraceExportRow&) const = default;
};

// Hands the codes of a period to the traceability platform. The platform's own interface needs its credentials;
// until there are some, the codes go into a file the operator uploads (TraceFileUpload).
class TraceUpload
{
public:
    virtual ~TraceUpload() = default;
    // False with `error` (for the operator) when the rows could not be handed over; nothing is half sent.
    virtual bool send(const QList<TraceExportRow>& rows, QString* error) = 0;
};
