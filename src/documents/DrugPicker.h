#pragma once

#include <QObject>
#include <QSqlRecord>

class Database;
class QLineEdit;
class QWidget;
class RecordGrid;

// Picks a catalogue drug by its input code inside a window: typing into `search` lists the drugs whose codes hold the
// text (as the stock-in's drug search finds them) in `grid`, hidden while nothing is found; Enter or Down in the field
// goes to the list, Enter or a double click there picks the drug, which hides the list and is announced.
class DrugPicker : public QObject
{
    Q_OBJECT
public:
    // Names the field `edtSearch` and the list `dbgrdDrug` and gives the list its columns.
    DrugPicker(QWidget* window, Database& db, QLineEdit* search, RecordGrid* grid);

signals:
    void picked(const QSqlRecord& drug);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void pick();

    QWidget* m_window;
    Database& m_db;
    QLineEdit* m_search;
    RecordGrid* m_grid;
};
