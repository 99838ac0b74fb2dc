#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;

// "数据初始": empties the chosen groups of tables for a fresh start.
class InitialisationWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InitialisationWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    void start();

    AppContext& m_ctx;
    QList<QCheckBox*> m_boxes;
};
