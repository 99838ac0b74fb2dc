#pragma once

#include "core/ProgramDatabase.h"

class QWidget;

// At start: a server that cannot be reached is tried again as long as the operator asks for it (重试); false when
// the operator quits instead. The file's faults are shown as before and the program starts. An older file's
// upgrade shows its progress window.
bool openProgramDatabaseOrQuit(AppContext& ctx, QWidget* parent);
