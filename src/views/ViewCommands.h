#pragma once

class CommandWindows;

// Adds the windows that the main window's commands of this subsystem open.
void addViewWindows(CommandWindows& windows);
