#pragma once

#include "trace/TraceCode.h"

#include <QList>
#include <QStringList>

// Traceability codes of a test's fixture, read as the program reads a scan; a text that is no code stops the test
// program, since the fixture itself is wrong.
namespace TraceCodes {

TraceCode::Code read(const QString& scanned);
QList<TraceCode::Code> read(const QStringList& scanned);

} // namespace TraceCodes
