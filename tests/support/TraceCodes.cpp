/*
 * Reads fixture scan texts with TraceCode::read, passing no extra context, and aborts the whole
 * test process on the first text that is not a code; the list overload reads each text in order.
 */
#include "support/TraceCodes.h"

namespace TraceCodes {

TraceCode::Code read(const QString& scanned)
{
    TraceCode::Code code;
    QString error;
    if (!TraceCode::read(scanned, {}, &code, &error))
        qFatal("not a code in the fixture: %s", qPrintable(error));
    return code;
}

QList<TraceCode::Code> read(const QStringList& scanned)
{
    QList<TraceCode::Code> codes;
    for (const QString& s : scanned)
        codes << read(s);
    return codes;
}

} // namespace TraceCodes
