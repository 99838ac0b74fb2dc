#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The booking program of the reliability tests (ykyf_saver, built beside the test executables).
namespace Saver {

QString program();
// Starts `ykyf_saver <arguments>`; the caller owns the process.
QProcess* start(const QStringList& arguments, QObject* parent = nullptr);
// Creates a new database file at `path` with a catalogue of three drugs for the booking program to book.
bool createFile(const QString& path);
// How many rounds a reliability test runs: YKYF_RELIABILITY_ROUNDS when set (the full count of
// `make reliability`), else `quick`.
int rounds(int quick);

} // namespace Saver
