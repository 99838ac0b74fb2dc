/*
 * Edits this computer's traceability-code settings. The constructor fills a mode list, a
 * prefix-length spin box and a separator-substitute field from AppContext's settings. save checks
 * the substitute, writes all three values back through Settings and closes the dialog; nothing is
 * written unless the check passes.
 */
#include "admin/TraceSettingsDialog.h"

#include "core/AppContext.h"
#include "ui/EditorButtons.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TraceSettingsDialog::TraceSettingsDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_mode(new QComboBox), m_prefix(new QSpinBox), m_gsSubstitute(new QLineEdit)
{
    setObjectName(QStringLiteral("TfrmZsmSz"));
    setWindowTitle(QStringLiteral("追溯码设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_mode->setObjectName(QStringLiteral("cbbMode"));
    m_prefix->setObjectName(QStringLiteral("spnPrefix"));
    m_gsSubstitute->setObjectName(QStringLiteral("edtGs"));
    // in the order of Settings::TraceMode
    m_mode->addItems({QStringLiteral("不采集追溯码"), QStringLiteral("采集，数量不符时提醒"),
                      QStringLiteral("采集，标记的药品必须逐盒扫描")});
    // A 20-digit code's product part takes 1 to 19 digits, so at least one digit is always left
    // after it.
    m_prefix->setRange(1, 19);
    // Up to four characters may stand in for one separator.
    m_gsSubstitute->setMaxLength(4);

    const Settings settings = ctx.settings();
    // The enum value is used directly as the list index, so the enum's order must match the items
    // added above.
    m_mode->setCurrentIndex(int(settings.traceMode()));
    m_prefix->setValue(settings.traceProductPrefixLength());
    m_gsSubstitute->setText(settings.traceGsSubstitute());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("采集方式："), m_mode);
    form->addRow(QStringLiteral("20位追溯码的产品码位数："), m_prefix);
    form->addRow(QStringLiteral("扫码枪代替GS分隔符的字符："), m_gsSubstitute);
    auto* hint = new QLabel(QStringLiteral("扫码枪直接发送GS分隔符（Ctrl+]）时，最后一项留空。"));
    hint->setObjectName(QStringLiteral("lblHint"));

    const EditorButtons buttons(this, QStringLiteral("取消 ESC"));
    // Save does not become the default button just by taking focus.
    buttons.save->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons.save, &QPushButton::clicked, this, &TraceSettingsDialog::save);
}

void TraceSettingsDialog::save()
{
    const QString substitute = m_gsSubstitute->text();
    // a substitute that codes themselves hold would cut every code it appears in
    for (const QChar c : substitute) {
        // Empty text passes, which means the scanner sends the separator itself. On a rejected
        // character the dialog stays open with the field focused and nothing saved.
        if (c.isLetterOrNumber() || c.isSpace() || c == '(' || c == ')') {
            showMessage(this, QStringLiteral("代替GS分隔符的字符不能是字母、数字、空格或括号，请另选一个（如 ~ 或 |）。"));
            m_gsSubstitute->setFocus();
            return;
        }
    }
    Settings settings = m_ctx.settings();
    settings.setTraceMode(Settings::TraceMode(m_mode->currentIndex()));
    settings.setTraceProductPrefixLength(m_prefix->value());
    settings.setTraceGsSubstitute(substitute);
    showMessage(this, QStringLiteral("设置已保存，之后打开的入库和出库窗口按新设置采集追溯码。"));
    accept();
}
