/*
 * Lists the skins beside a miniature window that is repainted in the selected skin's colours, and
 * lets the operator apply a skin to the whole program or store it in the settings. List row k
 * stands for skin k + 1, so row 0 is skin 1 and row 52 is skin 53. Moving the selection only
 * repaints the swatch; the preview button or a double click applies the skin through applySkin,
 * and save writes the number without applying it.
 */
#include "app/SkinChooser.h"

#include "core/AppContext.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

SkinSwatch::SkinSwatch(QWidget* parent)
    : QWidget(parent), m_look(skinLook(1))
{
    setMinimumSize(220, 170);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SkinSwatch::showSkin(int skinId)
{
    m_look = skinLook(skinId);
    update();
}

void SkinSwatch::paintEvent(QPaintEvent*)
{
    const SkinLook& l = m_look;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    // One point smaller than the widget's font, but never below 7 points, so the miniature fits
    // more text.
    small.setPointSizeF(std::max(7.0, font().pointSizeF() - 1));
    p.setFont(small);
    const QFontMetrics fm(small);
    // Every strip (menu bar, edit box, buttons, grid rows, status bar) is one text line plus 6
    // pixels tall.
    const int line = fm.height() + 6;

    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(l.border, 1));
    p.setBrush(l.window);
    p.drawRect(frame);

    // menu bar
    QRectF bar(frame.left(), frame.top(), frame.width(), line);
    p.fillRect(bar, l.bar);
    p.setPen(l.barText);
    p.drawText(bar.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("基本设置   药库管理"));
    // The highlight sits over the second menu title. It starts 4 pixels before that title (8
    // pixels of padding plus the advance of the first title and its spaces) and is 8 pixels wider
    // than the title, leaving 4 on each side.
    const QRectF openMenu(bar.left() + 8 + fm.horizontalAdvance(QStringLiteral("基本设置   ")) - 4, bar.top(),
                          fm.horizontalAdvance(QStringLiteral("药库管理")) + 8, bar.height());
    // Tinted skins darken the open menu by the same factor the style sheet uses for QMenuBar
    // items, so the miniature matches the applied skin.
    p.fillRect(openMenu, l.family == SkinFamily::Tinted ? l.accent.darker(125) : l.accent);
    p.setPen(l.accentText);
    p.drawText(openMenu, Qt::AlignCenter, QStringLiteral("药库管理"));

    // an edit box and two buttons
    const double margin = 8;
    double y = bar.bottom() + margin;
    // At the minimum width the frame is 218 pixels wide; a fifth of that is 43.6, so each button
    // gets 48.
    const double buttonWidth = std::max(48.0, frame.width() / 5);
    // The edit box takes the width left after both margins and two buttons with their 6-pixel
    // gaps.
    QRectF edit(frame.left() + margin, y, frame.width() - 2 * margin - 2 * (buttonWidth + 6), line);
    p.setPen(QPen(l.accent, 1));
    p.setBrush(l.base);
    // The corner radius of the edit box is capped at 4 pixels, as the style sheet does for its
    // editors.
    p.drawRoundedRect(edit, std::min(l.radius, 4), std::min(l.radius, 4));
    p.setPen(l.text);
    p.drawText(edit.adjusted(5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("AMXL"));
    QRectF button(edit.right() + 6, y, buttonWidth, line);
    QLinearGradient face(button.topLeft(), button.bottomLeft());
    face.setColorAt(0, l.flatButtons ? l.button.darker(102) : l.button);
    face.setColorAt(1, l.flatButtons ? l.button.darker(102) : l.buttonShade);
    p.setPen(QPen(l.border, 1));
    p.setBrush(face);
    p.drawRoundedRect(button, l.radius, l.radius);
    p.setPen(l.buttonText);
    p.drawText(button, Qt::AlignCenter, QStringLiteral("查询"));
    button.translate(buttonWidth + 6, 0);
    p.setPen(QPen(l.accent, 1));
    p.setBrush(l.accent);
    p.drawRoundedRect(button, l.radius, l.radius);
    p.setPen(l.accentText);
    p.drawText(button, Qt::AlignCenter, QStringLiteral("保存"));

    // a grid: column titles, plain, alternate and selected rows
    y = edit.bottom() + margin;
    // The grid stops one line and one margin above the frame's bottom, leaving room for the status
    // bar.
    const QRectF grid(frame.left() + margin, y, frame.width() - 2 * margin, frame.bottom() - y - line - margin);
    p.setPen(QPen(l.border, 1));
    p.setBrush(l.base);
    p.drawRect(grid);
    const QStringList titles{QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("结存")};
    const QList<QStringList> rows{{QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24"), QStringLiteral("120")},
                                  {QStringLiteral("板蓝根颗粒"), QStringLiteral("10g*20"), QStringLiteral("36")},
                                  {QStringLiteral("维生素C片"), QStringLiteral("0.1g*100"), QStringLiteral("80")},
                                  {QStringLiteral("复方甘草片"), QStringLiteral("100片"), QStringLiteral("15")}};
    const double columns[] = {0.0, 0.5, 0.8, 1.0};
    double rowTop = grid.top();
    // Row -1 draws the column titles. The loop stops before a row that would overrun the grid
    // (with half a pixel of slack), so a short swatch shows fewer rows.
    for (int r = -1; r < rows.size() && rowTop + line <= grid.bottom() + 0.5; ++r) {
        const QRectF row(grid.left(), rowTop, grid.width(), line);
        // Row 1 is drawn as the selected row. Of the rest, odd rows use the alternate base, so
        // rows 0 and 2 are plain and row 3 is alternate.
        QColor back = r < 0 ? l.header : (r == 1 ? l.accent : (r % 2 ? l.alternateBase : l.base));
        QColor fore = r < 0 ? l.headerText : (r == 1 ? l.accentText : l.text);
        p.fillRect(row.adjusted(0.5, 0.5, -0.5, 0), back);
        p.setPen(fore);
        for (int c = 0; c < 3; ++c) {
            // Column edges are fractions of the grid width (50, 30 and 20 percent). Each cell is
            // inset 4 pixels and loses 6 of its width, and its text is elided to fit.
            const QRectF cell(row.left() + grid.width() * columns[c] + 4, row.top(),
                              grid.width() * (columns[c + 1] - columns[c]) - 6, row.height());
            p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(r < 0 ? titles[c] : rows[r][c], Qt::ElideRight, int(cell.width())));
        }
        p.setPen(QPen(l.border, 1));
        p.drawLine(row.bottomLeft(), row.bottomRight());
        rowTop += line;
    }

    // status bar with the skin's name
    const QRectF status(frame.left(), frame.bottom() - line, frame.width(), line);
    p.fillRect(status, l.bar);
    p.setPen(l.barText);
    p.drawText(status.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("皮肤%1  %2").arg(l.id).arg(l.name));
}

SkinChooser::SkinChooser(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_list(new QListWidget)
    , m_swatch(new SkinSwatch)
    , m_previewButton(new QPushButton(QStringLiteral("预览(&P)")))
    , m_saveButton(new QPushButton(QStringLiteral("保存(&S)")))
    , m_backButton(new QPushButton(QStringLiteral("返回(&E)")))
{
    setObjectName(QStringLiteral("TfrmChangeSkins"));
    setWindowTitle(QStringLiteral("更换软件皮肤"));
    setSizeGripEnabled(true);
    resize(560, 400);

    auto* hint = new QLabel(QStringLiteral("请选从下面的列表中择需要进行更换的皮肤："));
    hint->setObjectName(QStringLiteral("hintLabel"));
    m_list->setObjectName(QStringLiteral("lst1"));
    m_swatch->setObjectName(QStringLiteral("skinSwatch"));
    m_previewButton->setObjectName(QStringLiteral("btnPre"));
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    m_backButton->setObjectName(QStringLiteral("btnBack"));
    for (auto* button : {m_previewButton, m_saveButton, m_backButton})
        button->setAutoDefault(false);

    for (int k = 1; k <= skinCount(); ++k)
        m_list->addItem(QStringLiteral("皮肤%1").arg(k));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_list, 2);
    lists->addWidget(m_swatch, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_backButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // A negative row (no current item) is ignored, so the swatch keeps the last skin it drew.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_swatch->showSkin(row + 1);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SkinChooser::preview);
    connect(m_previewButton, &QPushButton::clicked, this, &SkinChooser::preview);
    connect(m_saveButton, &QPushButton::clicked, this, &SkinChooser::save);
    connect(m_backButton, &QPushButton::clicked, this, &QDialog::reject);

    // the saved skin is selected; a number that names no skin selects skin 1, the one then in use
    const int saved = validSkinId(m_ctx.settings().skinId());
    m_list->setCurrentRow(saved - 1);
    m_swatch->showSkin(saved);
    m_list->setFocus();
}

void SkinChooser::preview()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // applySkin restyles every open window, this dialog included; the stored choice is not
    // touched.
    applySkin(m_list->row(selected.first()) + 1);
}

void SkinChooser::save()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        // Nothing to store: writing 0 would name no skin. The saved choice stays as it is.
        showMessage(this, QStringLiteral("请先在列表中选择一种皮肤！"));
        return;
    }
    // The choice is stored and the dialog closes, but the running skin is left as it is; only
    // preview applies a skin.
    m_ctx.settings().setSkinId(m_list->row(selected.first()) + 1);
    showMessage(this, QStringLiteral("保存成功！"));
    accept();
}
