#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The program's 53 numbered skins: a palette and an application style sheet on the Fusion style, applied to
// every window at once. Skins 1–18 are light, 19–36 tinted, 37–53 dark; within a family each skin has its own
// hue, and the corner shape and button finish change from skin to skin.

enum class SkinFamily { Light, Tinted, Dark };

// The colours and shape of one skin.
struct SkinLook
{
    int id = 1;
    QString name;           // "浅色·天青": family and hue, shown in the chooser's preview
    SkinFamily family = SkinFamily::Light;
    int radius = 0;         // corner radius of buttons, edit boxes and group boxes, in pixels
    bool flatButtons = false;
    QColor window, windowText;
    QColor base, alternateBase, text;
    QColor button, buttonShade, buttonText; // buttons run from `button` at the top to `buttonShade` at the bottom
    QColor border;
    QColor accent, accentText;              // selection, pressed buttons, focus frames
    QColor bar, barText;                    // menu bar and status bar
    QColor header, headerText;              // grid column titles
    QColor disabledText;
};

// How many skins there are (53).
int skinCount();
// `skinId` when it is a skin's number (1 to skinCount()), otherwise 1.
int validSkinId(int skinId);
// The look of skin `skinId` (1-based; a number outside the range gives skin 1).
SkinLook skinLook(int skinId);
QPalette skinPalette(const SkinLook& look);
QString skinStyleSheet(const SkinLook& look);

// Applies skin `skinId` to the whole application (Fusion style, palette, style sheet); a number outside
// 1 to skinCount() applies skin 1. Every open window takes the new look at once.
void applySkin(int skinId);
// The number of the skin applied last, or 0 while none has been applied in this run.
int currentSkin();

// WCAG contrast ratio of two colours (1 to 21); every skin keeps its texts readable by it.
double contrastRatio(const QColor& a, const QColor& b);
