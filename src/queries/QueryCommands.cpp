/*
 * Binds the query subsystem's windows to the main window's command table. Each command code gets a
 * factory that builds a document query, statistics, price-record or trace window when the command
 * is run. The four helpers differ only in the window class they construct. Each captures its
 * document kind or store side by value, so every registration keeps its own. addQueryWindows pairs
 * the warehouse and pharmacy variants of each window.
 */
#include "queries/QueryCommands.h"

#include "core/CommandWindows.h"
#include "queries/DocumentQueryWindow.h"
#include "queries/PriceRecordWindow.h"
#include "queries/StatisticsWindow.h"
#include "queries/TraceQueryWindow.h"

namespace {

void addDocumentQuery(CommandWindows& windows, const QString& command, DocumentKind kind)
{
    // The factory gets the application context and parent only when the command opens, so nothing
    // is built at registration time.
    windows.add(command, [kind](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new DocumentQueryWindow(ctx, kind, parent);
    });
}

void addStatistics(CommandWindows& windows, const QString& command, DocumentKind kind)
{
    windows.add(command, [kind](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StatisticsWindow(ctx, kind, parent);
    });
}

void addPriceRecords(CommandWindows& windows, const QString& command, StoreSide side)
{
    windows.add(command, [side](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new PriceRecordWindow(ctx, side, parent);
    });
}

void addTraceQuery(CommandWindows& windows, const QString& command, StoreSide side)
{
    windows.add(command, [side](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new TraceQueryWindow(ctx, side, parent);
    });
}

} // namespace

// The windows that the main window's commands of this subsystem open.
void addQueryWindows(CommandWindows& windows)
{
    addDocumentQuery(windows, "N013", {StoreSide::warehouse(), DocumentKind::In});
    addDocumentQuery(windows, "N043", {StoreSide::warehouse(), DocumentKind::Out});
    addDocumentQuery(windows, "N015", {StoreSide::pharmacy(), DocumentKind::In});
    addDocumentQuery(windows, "N045", {StoreSide::pharmacy(), DocumentKind::Out});
    addStatistics(windows, "N023", {StoreSide::warehouse(), DocumentKind::In});
    addStatistics(windows, "N052", {StoreSide::warehouse(), DocumentKind::Out});
    addStatistics(windows, "N025", {StoreSide::pharmacy(), DocumentKind::In});
    addStatistics(windows, "N054", {StoreSide::pharmacy(), DocumentKind::Out});
    addPriceRecords(windows, "N033", StoreSide::warehouse());
    addPriceRecords(windows, "N035", StoreSide::pharmacy());
    addTraceQuery(windows, "N067", StoreSide::warehouse());
    addTraceQuery(windows, "N068", StoreSide::pharmacy());
}
