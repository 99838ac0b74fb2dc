#pragma once

class QApplication;
class QWidget;

// Names for accessibility tools. With the environment variable YKYF_A11Y_IDS set, every widget carries its
// objectName in its accessible description (unless it already has a description, or the name is one of Qt's
// own "qt_" names), so screen readers and AT-SPI based tools can find each window and control by name.
// Without the variable nothing changes.

// Installs the application-wide filter when YKYF_A11Y_IDS is set; true when it did (or had already).
bool installAccessibilityIds(QApplication& app);
// Copies the objectName of `widget` into its accessible description under the rule above.
void exposeObjectName(QWidget* widget);
