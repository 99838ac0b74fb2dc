/*
 * Dialog for the one-time numbering rule: the constructor fills the fields from
 * DrugNumbering::rule(), and save() passes both texts to DrugNumbering::setRule() and shows a
 * message for each result. Enter moves from the prefix to the initial value and then to the save
 * button, and presses whichever button has focus; F2 and Escape press save and close.
 */
#include "masterdata/DrugNumberingWindow.h"

#include "core/AppContext.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DrugNumberingWindow::DrugNumberingWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_numbering(ctx.db), m_prefix(new QLineEdit), m_initial(new QLineEdit("10001"))
    , m_saveButton(new QPushButton("保存 F2")), m_closeButton(new QPushButton("返回 ESC"))
{
    setObjectName("TfrmSzYpBh");
    setWindowTitle("设置药品编号规则");

    auto* hint = new QLabel("提示：默认药品编号为5位数字，默认为10001。用户可自定义位数，如四位、三位、两位、一位。"
                            "该规则只能更改一次。");
    hint->setObjectName("lblHint");
    hint->setWordWrap(true);
    m_prefix->setObjectName("edtLetter");
    m_initial->setObjectName("edtInitial");
    m_saveButton->setObjectName("btnSave");
    m_closeButton->setObjectName("btnClose");
    // With auto-default off, Enter is handled only by the moveOn() binding and does not also press
    // a default button.
    for (QPushButton* button : {m_saveButton, m_closeButton})
        button->setAutoDefault(false);

    auto* fields = new QFormLayout;
    fields->addRow("药品编号字母：", m_prefix);
    fields->addRow("药品编号初始值：", m_initial);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_saveButton, &QPushButton::clicked, this, &DrugNumberingWindow::save);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_saveButton, false);
    keys->bindButton(Qt::Key_Escape, m_closeButton, false);
    keys->bind(Qt::Key_Return, [this] { moveOn(); });

    QString error;
    // When no row is stored, the fields keep their defaults: an empty prefix and 10001.
    if (const std::optional<DrugNumbering::Rule> rule = m_numbering.rule(&error)) {
        m_initial->setText(rule->initial);
        m_prefix->setText(rule->prefix);
    } else if (!error.isEmpty()) {
        // The error is shown from the event loop, once the dialog is running, rather than from
        // inside the constructor.
        QTimer::singleShot(0, this, [this, error] { showDatabaseError(this, error); });
    }
    m_prefix->setFocus();
}

// Enter moves to the next field; on a button it presses the button.
void DrugNumberingWindow::moveOn()
{
    QWidget* focused = focusWidget();
    if (focused == m_prefix)
        m_initial->setFocus();
    else if (focused == m_initial)
        m_saveButton->setFocus();
    else if (auto* button = qobject_cast<QPushButton*>(focused))
        button->click();
}

void DrugNumberingWindow::save()
{
    QString error;
    // setRule checks the trimmed length before it touches the database, so BadLength sends focus
    // back to the initial field; AlreadySet leaves the dialog open.
    switch (m_numbering.setRule(m_prefix->text(), m_initial->text(), &error)) {
    case DrugNumbering::SaveResult::BadLength:
        showMessage(this, "编号初始值位数不在1至5之间");
        m_initial->setFocus();
        return;
    case DrugNumbering::SaveResult::AlreadySet:
        showMessage(this, "您已经设定编号规则，不能再次设定！");
        return;
    case DrugNumbering::SaveResult::Failed:
        showDatabaseError(this, error);
        return;
    case DrugNumbering::SaveResult::Saved:
        showMessage(this, "编号规则设定成功！");
        // The dialog is accepted only after the rule is stored.
        accept();
        return;
    }
}
