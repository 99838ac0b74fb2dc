/*
 * Declares the organisation dialog, which holds its own Organisation over the context's database
 * and pointers to its three edits and two buttons.
 */
#pragma once

#include "admin/Organisation.h"

#include "ui/ButtonsOnlyDialog.h"

struct AppContext;
class QLineEdit;
class QPushButton;

// Edits the organisation's name, address and telephone ("设置单位信息").
class OrganisationDialog : public ButtonsOnlyDialog
{
    Q_OBJECT
public:
    explicit OrganisationDialog(AppContext& ctx, QWidget* parent = nullptr);

private:
    void save();

    Organisation m_organisation;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_telephone;
    QPushButton* m_saveButton;
    QPushButton* m_exitButton;
};
