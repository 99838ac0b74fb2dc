/*
 * Generates the 53 skins from three tables of hues and turns a skin into an application palette
 * and style sheet. skinLook picks the family by number range and fills every surface colour from
 * the hue with fixed saturation and lightness. It then adjusts the accent, bar and header until
 * their text reaches a contrast of 4.6, and picks near-black or white text for each surface.
 * skinPalette and skinStyleSheet read only that SkinLook; applySkin installs both and records the
 * number in g_currentSkin, the one piece of shared state.
 */
#include "app/Skins.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace {

constexpr int LightCount = 18;
constexpr int TintedCount = 18;
constexpr int DarkCount = 17;
// Skin numbers 1 to 18, 19 to 36 and 37 to 53 index the three hue tables in that order.
constexpr int SkinTotal = LightCount + TintedCount + DarkCount;

// 0 means no skin has been applied in this run; applySkin only ever stores a number from 1 to 53.
int g_currentSkin = 0;

// Hue in degrees, saturation and lightness 0..1.
QColor hsl(double hue, double saturation, double lightness)
{
    // fmod keeps the sign of a negative hue, so -30 stays -30 and becomes 330 after the addition;
    // 370 gives 10.
    double h = std::fmod(hue, 360.0);
    if (h < 0)
        h += 360.0;
    // fromHslF takes hue as a fraction of a full turn, so 180 degrees becomes 0.5.
    return QColor::fromHslF(float(h / 360.0), float(saturation), float(lightness)).toRgb();
}

struct Hue
{
    double degrees;
    const char* name;
};

// The hues of each family, spaced so that neighbours stay apart where the eye tells hues apart least
// (yellows and greens).
const Hue LightHues[LightCount] = {{210, "湛蓝"}, {232, "宝蓝"}, {255, "靛蓝"}, {278, "紫罗兰"}, {300, "紫红"},
                                  {322, "玫红"}, {342, "胭脂"}, {2, "朱红"}, {20, "橙红"}, {34, "橘黄"},
                                  {48, "金黄"}, {75, "黄绿"}, {100, "草绿"}, {122, "翠绿"}, {145, "青绿"},
                                  {163, "碧绿"}, {180, "青色"}, {195, "天青"}};
const Hue TintedHues[TintedCount] = {{18, "橙红"}, {34, "橘黄"}, {50, "金黄"}, {75, "黄绿"}, {100, "草绿"},
                                     {122, "翠绿"}, {145, "青绿"}, {163, "碧绿"}, {180, "青色"}, {195, "天青"},
                                     {210, "湛蓝"}, {232, "宝蓝"}, {255, "靛蓝"}, {278, "紫罗兰"}, {300, "紫红"},
                                     {322, "玫红"}, {342, "胭脂"}, {2, "朱红"}};
const Hue DarkHues[DarkCount] = {{200, "天青"}, {220, "湛蓝"}, {240, "宝蓝"}, {262, "靛蓝"}, {285, "紫罗兰"},
                                 {305, "紫红"}, {325, "玫红"}, {345, "胭脂"}, {5, "朱红"}, {25, "橙红"},
                                 {40, "橘黄"}, {55, "金黄"}, {80, "黄绿"}, {110, "草绿"}, {135, "翠绿"},
                                 {158, "碧绿"}, {180, "青色"}};

double relativeLuminance(const QColor& c)
{
    // Each channel is linearised from its 0..1 value: values at or below 0.03928 are divided by
    // 12.92, the others go through the 2.4 power curve. The weights then favour green.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Near-black or white, whichever reads better on `background`.
QColor readableOn(const QColor& background)
{
    const QColor dark(0x1b, 0x1b, 0x1b);
    const QColor light(Qt::white);
    // On a tie the near-black text wins.
    return contrastRatio(dark, background) >= contrastRatio(light, background) ? dark : light;
}

// `background` made darker (for white text) or lighter (for dark text) until that text reads well on it.
QColor fitForText(const QColor& background, bool lightText)
{
    const QColor text = lightText ? QColor(Qt::white) : QColor(0x1b, 0x1b, 0x1b);
    QColor c = background;
    // Each step moves lightness by 0.01 in the direction that helps the chosen text, for at most
    // 100 steps, which spans the whole 0..1 range. A colour that already reaches 4.6 comes back
    // unchanged.
    for (int step = 0; step < 100 && contrastRatio(text, c) < 4.6; ++step) {
        const double l = std::clamp(c.lightnessF() + (lightText ? -0.01 : 0.01), 0.0, 1.0);
        // Hue and saturation are kept, so only lightness changes. For example, a light skin's
        // accent at lightness 0.40 is darkened one hundredth at a time until white text reaches a
        // ratio of 4.6.
        c = QColor::fromHslF(c.hslHueF(), c.hslSaturationF(), float(l)).toRgb();
    }
    return c;
}

QString css(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Adding 0.05 to both luminances bounds the ratio: white against white gives 1, and white
    // (luminance 1) against black (0) gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int skinCount()
{
    return SkinTotal;
}

int validSkinId(int skinId)
{
    // Zero, negative numbers and numbers above 53 all become 1.
    return skinId >= 1 && skinId <= SkinTotal ? skinId : 1;
}

SkinLook skinLook(int skinId)
{
    SkinLook look;
    look.id = validSkinId(skinId);
    // The corner radius cycles with the number: skin 1 gets 3 pixels, skin 2 gets 6, skin 3 gets
    // 0, and so on up to skin 53, which gets 6.
    look.radius = QList<int>{0, 3, 6}.at(look.id % 3);
    look.flatButtons = look.id % 2 == 0;
    // Even-numbered skins get flat buttons and also take their family's alternate variant: a
    // coloured menu bar for light skins, a deeper window for tinted ones and coloured column
    // titles for dark ones.
    const bool alternate = look.id % 2 == 0;

    if (look.id <= LightCount) {
        // Light: near-white surfaces; the hue shows in the selection, frames and column titles.
        const Hue& hue = LightHues[look.id - 1];
        const double h = hue.degrees;
        look.family = SkinFamily::Light;
        look.name = QStringLiteral("浅色·") + QString::fromUtf8(hue.name);
        look.window = hsl(h, 0.22, 0.95);
        look.base = QColor(Qt::white);
        look.alternateBase = hsl(h, 0.40, 0.97);
        look.button = hsl(h, 0.20, 0.99);
        look.buttonShade = hsl(h, 0.22, 0.87);
        look.border = hsl(h, 0.22, 0.70);
        look.accent = hsl(h, 0.80, 0.40);
        // every other light skin wears a coloured menu bar
        look.bar = alternate ? hsl(h, 0.60, 0.34) : hsl(h, 0.42, 0.90);
        look.header = hsl(h, 0.50, 0.85);
        look.disabledText = QColor(0x8c, 0x8c, 0x8c);
    } else if (look.id <= LightCount + TintedCount) {
        // Tinted: pastel surfaces of the hue, a strongly coloured menu bar.
        const Hue& hue = TintedHues[look.id - LightCount - 1];
        const double h = hue.degrees;
        look.family = SkinFamily::Tinted;
        look.name = QStringLiteral("彩色·") + QString::fromUtf8(hue.name);
        // deeper and paler pastels take turns
        look.window = alternate ? hsl(h, 0.55, 0.80) : hsl(h, 0.28, 0.90);
        look.base = hsl(h, 0.45, 0.97);
        look.alternateBase = hsl(h, 0.40, 0.92);
        look.button = hsl(h, 0.45, 0.93);
        look.buttonShade = hsl(h, 0.40, 0.80);
        look.border = hsl(h, 0.30, 0.60);
        look.accent = hsl(h, 0.60, 0.36);
        look.bar = alternate ? hsl(h, 0.55, 0.42) : hsl(h, 0.35, 0.28);
        look.header = hsl(h, 0.42, 0.78);
        look.disabledText = hsl(h, 0.10, 0.52);
    } else {
        // Dark: deep surfaces faintly of the hue, a bright accent.
        const Hue& hue = DarkHues[look.id - LightCount - TintedCount - 1];
        const double h = hue.degrees;
        look.family = SkinFamily::Dark;
        look.name = QStringLiteral("深色·") + QString::fromUtf8(hue.name);
        look.window = hsl(h, 0.16, 0.18);
        look.base = hsl(h, 0.16, 0.11);
        look.alternateBase = hsl(h, 0.16, 0.15);
        look.button = hsl(h, 0.16, 0.29);
        look.buttonShade = hsl(h, 0.16, 0.22);
        look.border = hsl(h, 0.14, 0.38);
        look.accent = hsl(h, 0.62, 0.56);
        look.bar = hsl(h, 0.20, 0.13);
        // every other dark skin colours its column titles
        look.header = alternate ? hsl(h, 0.45, 0.32) : hsl(h, 0.12, 0.24);
        look.disabledText = hsl(h, 0.06, 0.50);
    }
    const bool dark = look.family == SkinFamily::Dark;
    // Only dark skins put dark text on the accent, because their accent is bright; light and
    // tinted skins darken the accent until white text reads on it.
    look.accent = fitForText(look.accent, !dark);
    // The bar's own lightness chooses its text: below 0.6 the bar is darkened further for white
    // text, otherwise it is lightened for dark text.
    look.bar = fitForText(look.bar, look.bar.lightnessF() < 0.6);
    // Dark skins darken their column titles for white text; the other families lighten them for
    // dark text.
    look.header = fitForText(look.header, dark);
    // Text colours are chosen after these adjustments, so each one is measured against the final
    // surface.
    look.windowText = readableOn(look.window);
    look.text = readableOn(look.base);
    // Button text is measured against buttonShade, the bottom of the gradient, which is the darker
    // end in every family.
    look.buttonText = readableOn(look.buttonShade);
    look.accentText = readableOn(look.accent);
    look.barText = readableOn(look.bar);
    look.headerText = readableOn(look.header);
    return look;
}

QPalette skinPalette(const SkinLook& look)
{
    QPalette p;
    p.setColor(QPalette::Window, look.window);
    p.setColor(QPalette::WindowText, look.windowText);
    p.setColor(QPalette::Base, look.base);
    p.setColor(QPalette::AlternateBase, look.alternateBase);
    p.setColor(QPalette::Text, look.text);
    p.setColor(QPalette::Button, look.button);
    p.setColor(QPalette::ButtonText, look.buttonText);
    p.setColor(QPalette::BrightText, look.accentText);
    p.setColor(QPalette::Highlight, look.accent);
    p.setColor(QPalette::HighlightedText, look.accentText);
    p.setColor(QPalette::ToolTipBase, look.base);
    p.setColor(QPalette::ToolTipText, look.text);
    p.setColor(QPalette::PlaceholderText, look.disabledText);
    // Dark skins show links 30 percent lighter than the accent; the other families use the accent
    // as it is.
    p.setColor(QPalette::Link, look.family == SkinFamily::Dark ? look.accent.lighter(130) : look.accent);
    p.setColor(QPalette::Light, look.button.lighter(125));
    p.setColor(QPalette::Midlight, look.button.lighter(110));
    p.setColor(QPalette::Mid, look.border);
    p.setColor(QPalette::Dark, look.border.darker(140));
    p.setColor(QPalette::Shadow, look.family == SkinFamily::Dark ? QColor(Qt::black) : look.border.darker(200));
    // These settings touch only the Disabled group; the active and inactive roles keep the colours
    // set above.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, look.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, look.window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, look.border);
    return p;
}

QString skinStyleSheet(const SkinLook& l)
{
    // Buttons, tool buttons, group boxes and progress bars use the full radius, while editors cap
    // it at 4 pixels.
    const QString r = QString::number(l.radius);
    const QString editRadius = QString::number(std::min(l.radius, 4));
    // Flat skins (even numbers) paint a plain face 2 percent darker than button; the others paint
    // a vertical gradient from button to buttonShade.
    const QString buttonFace = l.flatButtons
        ? css(l.button.darker(102))
        : QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
              .arg(css(l.button), css(l.buttonShade));
    const QString hoverFace = css(l.family == SkinFamily::Dark ? l.button.lighter(118) : l.buttonShade.lighter(104));
    const QString focusFrame = css(l.family == SkinFamily::Dark ? l.accent : l.accent.lighter(115));
    QString s;
    // %6 appears several times because the accent serves as the hover border, the pressed face and
    // the default button's 2-pixel frame.
    s += QStringLiteral(
        "QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: %4px;"
        " padding: 4px 14px; min-height: 18px; }\n"
        "QPushButton:hover { background: %5; border-color: %6; }\n"
        "QPushButton:pressed, QPushButton:checked { background: %6; color: %7; border-color: %6; }\n"
        "QPushButton:default { border: 2px solid %6; }\n"
        "QPushButton:disabled { color: %8; border-color: %3; }\n")
             .arg(css(l.buttonText), buttonFace, css(l.border), r, hoverFace, css(l.accent), css(l.accentText),
                  css(l.disabledText));
    s += QStringLiteral(
        "QToolButton { color: %1; border: 1px solid transparent; border-radius: %2px; padding: 2px; }\n"
        "QToolButton:hover { background: %3; border-color: %4; }\n"
        "QToolButton:pressed, QToolButton:checked { background: %4; color: %5; }\n"
        "QToolButton:disabled { color: %6; }\n")
             .arg(css(l.windowText), r, hoverFace, css(l.accent), css(l.accentText), css(l.disabledText));
    // Read-only and disabled editors take the window colour as their background, which sets them
    // apart from the base colour of editable ones.
    s += QStringLiteral(
        "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit, QTextEdit,"
        " QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; padding: 2px 4px;"
        " selection-background-color: %5; selection-color: %6; }\n"
        "QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus,"
        " QDateTimeEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1px solid %7; }\n"
        "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled,"
        " QDateTimeEdit:disabled { color: %8; background: %9; }\n"
        "QLineEdit[readOnly=\"true\"] { background: %9; }\n"
        "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid %3;"
        " selection-background-color: %5; selection-color: %6; }\n")
             .arg(css(l.text), css(l.base), css(l.border), editRadius, css(l.accent), css(l.accentText), focusFrame,
                  css(l.disabledText), css(l.window));
    // The menu bar and status bar share the bar colours. The open menu item uses the accent,
    // darkened by 25 percent on tinted skins as in the swatch.
    s += QStringLiteral(
        "QMenuBar { color: %1; background: %2; }\n"
        "QMenuBar::item { background: transparent; padding: 4px 10px; }\n"
        "QMenuBar::item:selected, QMenuBar::item:pressed { color: %3; background: %4; }\n"
        "QMenu { color: %5; background: %6; border: 1px solid %7; }\n"
        "QMenu::item { padding: 5px 26px 5px 22px; }\n"
        "QMenu::item:selected { color: %3; background: %4; }\n"
        "QMenu::item:disabled { color: %8; }\n"
        "QMenu::separator { height: 1px; background: %7; margin: 3px 6px; }\n"
        "QStatusBar { color: %1; background: %2; }\n")
             .arg(css(l.barText), css(l.bar), css(l.accentText),
                  css(l.family == SkinFamily::Tinted ? l.accent.darker(125) : l.accent), css(l.text), css(l.base),
                  css(l.border), css(l.disabledText));
    s += QStringLiteral(
        "QHeaderView::section { color: %1; background: %2; border: none; border-right: 1px solid %3;"
        " border-bottom: 1px solid %3; padding: 3px 5px; }\n"
        "QTableView, QTreeView, QListView { color: %4; background: %5; alternate-background-color: %6;"
        " gridline-color: %3; selection-background-color: %7; selection-color: %8; }\n"
        "QTableCornerButton::section { background: %2; border: none; }\n")
             .arg(css(l.headerText), css(l.header), css(l.border), css(l.text), css(l.base), css(l.alternateBase),
                  css(l.accent), css(l.accentText));
    // Group box titles use the accent, 20 percent lighter on dark skins and 10 percent darker
    // elsewhere. Selected tabs and progress chunks use the accent as their face.
    s += QStringLiteral(
        "QGroupBox { border: 1px solid %1; border-radius: %2px; margin-top: 1.1em; padding-top: 4px; }\n"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %3; }\n"
        "QTabWidget::pane { border: 1px solid %1; }\n"
        "QTabBar::tab { color: %4; background: %5; border: 1px solid %1; padding: 4px 12px; margin-right: 1px; }\n"
        "QTabBar::tab:selected { color: %6; background: %7; }\n"
        "QProgressBar { border: 1px solid %1; border-radius: %2px; text-align: center; }\n"
        "QProgressBar::chunk { background: %7; }\n"
        "QToolTip { color: %8; background: %9; border: 1px solid %1; }\n"
        "QToolBox::tab { color: %4; background: %5; border: 1px solid %1; border-radius: %2px; padding-left: 6px; }\n"
        "QToolBox::tab:selected { color: %6; background: %7; }\n")
             .arg(css(l.border), r,
                  css(l.family == SkinFamily::Dark ? l.accent.lighter(120) : l.accent.darker(110)),
                  css(l.buttonText), css(l.buttonShade), css(l.accentText), css(l.accent), css(l.text),
                  css(l.base));
    return s;
}

void applySkin(int skinId)
{
    // Fusion is installed only on the first call in a run. The flag is set even when the style
    // cannot be created, so creation is not retried.
    static bool fusionSet = false;
    if (!fusionSet) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        fusionSet = true;
    }
    const SkinLook look = skinLook(skinId);
    // The palette is set before the style sheet, and both apply to every widget of the
    // application.
    QApplication::setPalette(skinPalette(look));
    qApp->setStyleSheet(skinStyleSheet(look));
    // The validated number is recorded, so applySkin(99) records 1.
    g_currentSkin = look.id;
}

int currentSkin()
{
    return g_currentSkin;
}
