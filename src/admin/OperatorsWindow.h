#pragma once

#include "admin/Operators.h"

#include <QDialog>
#include <optional>

struct AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RecordGrid;

// "用户设置": adds, modifies and deletes operators and sets each operator's permissions.
class OperatorsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OperatorsWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    enum class Mode { Idle, Adding, Modifying };

    void showOperators();
    void showRow(int row);
    void showRights(const QString& number);
    void setMode(Mode mode);
    void setBoxes(const QList<bool>& boxes);
    QList<bool> boxes() const;
    void clearBoxes();
    std::optional<QString> collectRights();
    // The checks of a save in their order; the permission string to store, or nothing when refused.
    // `ownNumber` is the number the operator had before (empty when adding).
    std::optional<QString> checkedRights(const QString& number, const QString& name, const QString& ownNumber);
    void toggleWholePage();

    void addClicked();
    void modifyClicked();
    void deleteClicked();
    bool saveNew();
    bool saveModified();

    AppContext& m_ctx;
    Operators m_operators;
    Mode m_mode = Mode::Idle;
    QString m_oldNumber;
    QLineEdit* m_number;
    QLineEdit* m_name;
    QLineEdit* m_shownName;
    QPushButton* m_addButton;
    QPushButton* m_modifyButton;
    QPushButton* m_deleteButton;
    QPushButton* m_collectButton;
    QPushButton* m_wholePageButton;
    QPushButton* m_closeButton;
    RecordGrid* m_grid;
    QTabWidget* m_pages;
    QList<QCheckBox*> m_boxes;
};
