#pragma once

struct AppContext;
class QWidget;

// Opens the print toolbar modally for what the shared values name (`PrintKind` with `CurrentDocNo` or
// `PrintSql`) and deletes it when it closes. Every printable window prints through this.
void openPrintTools(AppContext& ctx, QWidget* parent);
