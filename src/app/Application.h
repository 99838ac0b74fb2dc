#pragma once

// Starts the program: application object, fonts, the database in the program folder, the main window.
int runApplication(int argc, char* argv[]);
