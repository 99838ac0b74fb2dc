#pragma once

#include <QString>

class Database;
class QWidget;
class RecordGrid;

// Fills `grid` with the catalogue drugs whose codes hold `text`, as the stock-in's drug search finds them, and shows
// it with its first row selected; hides it when nothing is found. A database error is told over `window`.
void showDrugSearch(QWidget* window, Database& db, RecordGrid* grid, const QString& text);
