#pragma once

class QApplication;

// Names the application and gives it the look every window is designed for: style and font.
void setUpApplication(QApplication& app);

// Starts the program: application object, fonts, the database in the program folder, the main window.
int runApplication(int argc, char* argv[]);
