#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

// A barcode scanner is a keyboard that types a whole code within milliseconds and ends it with Enter. Inside one
// window this sees such a burst: typed into the scan field, the group separator of a GS1 code (which a line edit
// would drop) is kept as the visible stand-in U+241D; typed into any other line edit, the burst is taken out of
// that field again and handed over as a scan, so a code never lands in a quantity or a price.
class ScanCatcher : public QObject
{
    Q_OBJECT
public:
    // Shorter bursts are typing: search codes, quantities and batch numbers stay where they were typed.
    static constexpr int MinLength = 16;
    // A scanner's keystrokes follow each other closer than this; a person's do not.
    static constexpr int MaxGapMs = 40;
    static constexpr char16_t GroupSeparatorStandIn = 0x241D;

    ScanCatcher(QWidget* window, QLineEdit* scanField);
    ~ScanCatcher() override;

    void setEnabled(bool enabled);

signals:
    // A burst caught in another field, as the scanner typed it.
    void scanned(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget();

    QWidget* m_window;
    QLineEdit* m_scanField;
    bool m_enabled = true;
    QPointer<QLineEdit> m_field; // where the burst is being typed
    QString m_before;            // that field's text before the burst
    QString m_burst;
    QElapsedTimer m_last;
};
