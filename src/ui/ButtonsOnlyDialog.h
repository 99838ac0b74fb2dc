#pragma once

#include <QDialog>

// A modal dialog without a close box that only its own buttons can leave: Esc and the window manager's close
// do nothing. The login window, the lock screen and the organisation dialog are of this kind.
class ButtonsOnlyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ButtonsOnlyDialog(QWidget* parent = nullptr);

    void reject() override;

protected:
    // Closes the dialog with `result` (QDialog::Accepted or QDialog::Rejected).
    void leave(int result);
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_leaving = false;
};
