#pragma once

#include "db/Statement.h"

class Database;
class QComboBox;
class QWidget;

// Fills a pick-only drop-down with the first column of every row of `statement` (trimmed when asked), in the
// rows' order, and leaves nothing chosen, which counts as the empty text. A database error is shown over `parent`.
void fillChoiceList(QComboBox* list, Database& db, const Statement& statement, bool trimmed, QWidget* parent);
