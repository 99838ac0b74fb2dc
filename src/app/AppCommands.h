#pragma once

#include "core/CommandWindows.h"

// Adds the windows that the main window's own commands open (lock screen, exit, skins, about).
void addAppWindows(CommandWindows& windows);
// The windows of every command of the main window, from every subsystem.
CommandWindows allCommandWindows();
