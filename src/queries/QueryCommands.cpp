#include "app/CommandWindows.h"
#include "queries/DocumentQueryWindow.h"

namespace {

void addDocumentQuery(CommandWindows& windows, const QString& command, DocumentKind kind)
{
    windows.add(command, [kind](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new DocumentQueryWindow(ctx, kind, parent);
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
}
