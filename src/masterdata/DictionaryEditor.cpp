/*
 * Builds a record-editor dialog from a DictionaryKind: one labelled line edit per field, an
 * optional kind drop-down, and save and cancel buttons. The session's AddMode is read once in the
 * constructor. When changing a row, the row's stored values are loaded into the edits by position.
 * Saving trims each field, inserts or updates through DictionaryTable, runs the after-save hook,
 * emits saved and closes the dialog.
 */
#include "masterdata/DictionaryEditor.h"

#include "core/AppContext.h"
#include "masterdata/InputCodeFill.h"
#include "ui/FieldOrder.h"
#include "ui/Messages.h"
#include "ui/EditorButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The column must be non-empty, since its first character is capitalised in place: "dz" gives
// "edtDz".
QString dictionaryFieldName(const DictionaryKind& kind, const QString& column)
{
    if (column == kind.nameColumn)
        return QStringLiteral("edtName");
    QString name = column;
    name[0] = name[0].toUpper();
    return QStringLiteral("edt") + name;
}

DictionaryEditor::DictionaryEditor(AppContext& ctx, const DictionaryKind& kind, qint64 id, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_table(ctx.db, kind), m_id(id), m_adding(ctx.session.AddMode)
{
    setObjectName(kind.editorWindow);
    setWindowTitle(kind.editorCaption);

    auto* grid = new QGridLayout;
    for (int i = 0; i < kind.fields.size(); ++i) {
        const DictionaryField& field = kind.fields[i];
        auto* label = new QLabel(field.label);
        label->setObjectName(QStringLiteral("lbl%1").arg(i + 1));
        auto* edit = new QLineEdit;
        edit->setObjectName(dictionaryFieldName(kind, field.column));
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        m_edits << edit;
    }
    // The drop-down is created only when the kind has choices and at least one field exists. It
    // sits in the third grid column of the last field's row.
    if (!kind.kindChoices.isEmpty() && !m_edits.isEmpty()) {
        m_kindChoice = new QComboBox;
        m_kindChoice->setObjectName(QStringLiteral("cbbKind"));
        m_kindChoice->addItems(kind.kindChoices);
        // Starting at -1 shows no choice, and the index handler below skips negative indexes, so
        // opening the editor never overwrites a loaded value.
        m_kindChoice->setCurrentIndex(-1);
        grid->addWidget(m_kindChoice, int(m_edits.size()) - 1, 2);
        // choosing a kind, also the one already shown, overwrites what was typed in the kind field
        connect(m_kindChoice, &QComboBox::activated, this,
                [this](int index) { m_edits.last()->setText(m_kindChoice->itemText(index).trimmed()); });
        // This covers index changes that do not come through activation. The guard skips the -1
        // that clearing the selection produces.
        connect(m_kindChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                m_edits.last()->setText(m_kindChoice->itemText(index).trimmed());
        });
    }

    const EditorButtons buttons(this, QStringLiteral("取消 ESC"));
    QPushButton* saveButton = buttons.save;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);
    connect(saveButton, &QPushButton::clicked, this, &DictionaryEditor::save);

    // Code filling is attached only when there are at least three fields, taking the first three
    // as name, 拼音码 and 五笔码.
    if (m_edits.size() >= 3)
        new InputCodeFill(m_edits[0], m_edits[1], m_edits[2]);
    QList<QWidget*> order(m_edits.begin(), m_edits.end());
    // The callback moves focus to the save button with a tab reason, rather than saving directly.
    new FieldOrder(order, [saveButton] { saveButton->setFocus(Qt::TabFocusReason); }, this);
    QWidget::setTabOrder(order.last(), saveButton);

    // Wraps the kind's hook so it gets this dialog's objectName. Calling setAfterSave afterwards
    // replaces the wrapper.
    if (kind.afterSave) {
        const auto afterSave = kind.afterSave;
        m_afterSave = [this, afterSave] { afterSave(m_ctx, objectName()); };
    }
    if (!m_adding)
        load();
    if (!m_edits.isEmpty())
        m_edits.first()->setFocus();
}

void DictionaryEditor::load()
{
    QString error;
    const std::optional<QStringList> values = m_table.load(m_id, &error);
    // The error is checked first because load returns nullopt both on failure and on a missing
    // row. A missing row leaves the edits empty without a message.
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    if (!values)
        return;
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(values->value(i));
}

void DictionaryEditor::save()
{
    QStringList values;
    for (QLineEdit* edit : std::as_const(m_edits))
        values << edit->text().trimmed();
    QString error;
    // On failure the message is shown and the dialog stays open with its text intact.
    const bool ok = m_adding ? m_table.insert(values, &error) : m_table.update(m_id, values, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    // The hook runs before saved is emitted, so listeners that reload see the hook's effects.
    if (m_afterSave)
        m_afterSave();
    emit saved();
    accept();
}
