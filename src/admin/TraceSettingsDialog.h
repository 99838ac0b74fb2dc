#pragma once

#include <QDialog>

struct AppContext;
class QComboBox;
class QLineEdit;
class QSpinBox;

// How this computer collects the boxes' traceability codes ("追溯码设置"): not at all, with a reminder, or required
// for the drugs marked so; how many leading digits of a 20-digit code name the product; what the scanners send in
// place of a GS1 code's group separator. Kept in Sys.ini.
class TraceSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TraceSettingsDialog(AppContext& ctx, QWidget* parent = nullptr);

private:
    void save();

    AppContext& m_ctx;
    QComboBox* m_mode;
    QSpinBox* m_prefix;
    QLineEdit* m_gsSubstitute;
};
