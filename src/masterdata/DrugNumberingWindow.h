#pragma once

#include "masterdata/DrugNumbering.h"

#include <QDialog>

struct AppContext;
class QLineEdit;
class QPushButton;

// 设置药品编号规则 (TfrmSzYpBh): the operator's one-time numbering rule, a letter prefix and an initial value.
class DrugNumberingWindow : public QDialog
{
    Q_OBJECT

public:
    DrugNumberingWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    void save();
    void moveOn();

    DrugNumbering m_numbering;
    QLineEdit* m_prefix;
    QLineEdit* m_initial;
    QPushButton* m_saveButton;
    QPushButton* m_closeButton;
};
