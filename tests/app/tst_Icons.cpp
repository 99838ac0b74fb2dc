/*
 * Tests the built-in command glyphs returned by commandIcon and the mapping from menu component
 * codes given by commandIconName. The helpers render an icon at an exact pixel size and count
 * pixels that are painted or that differ between two renderings. From these, the slots check that
 * every listed glyph draws at several sizes, that its disabled form is a grey copy of the same
 * shape, and that every pair of glyphs differs visibly. They also check that unknown names give a
 * null icon and that each menu command maps to its own glyph.
 */
#include "app/Icons.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

QImage render(const QString& name, int size, QIcon::Mode mode = QIcon::Normal)
{
    // A device pixel ratio of 1.0 makes the image exactly size by size pixels whatever the screen
    // scaling, and ARGB32 gives every pixel() call the same layout.
    return commandIcon(name).pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 40;
    return count;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The channel differences are summed over all four channels. For example, opaque red
            // against fully transparent black gives 255 + 255 = 510, which is above 120 and counts
            // as differing.
            count += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                         + std::abs(qAlpha(p) - qAlpha(q)) > 120;
        }
    return count;
}

} // namespace

class TstIcons : public QObject
{
    Q_OBJECT
private slots:
    void everyGlyphDrawsAtAnySize_data();
    void everyGlyphDrawsAtAnySize();
    void glyphsAreTellableApart();
    void unknownNamesGiveNoIcon_data();
    void unknownNamesGiveNoIcon();
    void everyMenuCommandHasAGlyph();
};

void TstIcons::everyGlyphDrawsAtAnySize_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : commandIconNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TstIcons::everyGlyphDrawsAtAnySize()
{
    QFETCH(QString, name);
    QVERIFY(!commandIcon(name).isNull());
    for (int size : {16, 32, 48, 96}) {
        const QImage image = render(name, size);
        QCOMPARE(image.size(), QSize(size, size));
        const int painted = paintedPixels(image);
        // At 16 px more than 25 of 256 pixels must be painted, and at least one pixel must stay
        // below the alpha threshold.
        QVERIFY2(painted > size * size / 10, qPrintable(QString("%1 px: %2 painted").arg(size).arg(painted)));
        QVERIFY2(painted < size * size, "the glyph should leave its corners clear");
    }
    // a disabled button shows the same shape in grey
    const QImage normal = render(name, 48);
    const QImage disabled = render(name, 48, QIcon::Disabled);
    QVERIFY(paintedPixels(disabled) > 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const QRgb c = disabled.pixel(x, y);
            // Grey means red, green and blue lie within 2 of each other in every pixel,
            // transparent ones included.
            QVERIFY(std::abs(qRed(c) - qGreen(c)) <= 2 && std::abs(qGreen(c) - qBlue(c)) <= 2);
            // Where the normal glyph is fully transparent, the disabled one must be too, so
            // greying never grows the shape.
            if (qAlpha(normal.pixel(x, y)) == 0)
                QCOMPARE(qAlpha(c), 0);
        }
}

void TstIcons::glyphsAreTellableApart()
{
    const QStringList names = commandIconNames();
    // The name list must hold no duplicates, or the pairwise comparison would pit a glyph against
    // itself.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QList<QImage> images;
    for (const QString& name : names)
        images << render(name, 32);
    for (int a = 0; a < names.size(); ++a)
        for (int b = a + 1; b < names.size(); ++b)
            QVERIFY2(differingPixels(images[a], images[b]) > 32 * 32 / 20,
                     qPrintable(names[a] + " and " + names[b] + " look alike"));
}

void TstIcons::unknownNamesGiveNoIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("not a glyph") << "printer";
    QTest::newRow("wrong case") << "StockIn";
    QTest::newRow("pharmacy alone") << "pharmacy";
    QTest::newRow("pharmacy form of a non-stock glyph") << "pharmacyQuit";
}

void TstIcons::unknownNamesGiveNoIcon()
{
    QFETCH(QString, name);
    QVERIFY(commandIcon(name).isNull());
}

void TstIcons::everyMenuCommandHasAGlyph()
{
    const QStringList components{
        "N011", "N021", "N031", "N041", "N051", "N061", "N071", "N083", "N012", "N022", "N032", "N042", "N5",
        "N062", "N072", "N081", "N091", "N013", "N023", "N033", "N043", "N052", "N014", "N024", "N034", "N044",
        "N053", "N063", "N073", "N082", "N092", "N015", "N025", "N035", "N045", "N054", "N016", "N026", "N036",
        "N046", "N055", "N064", "N23",  "N074", "N26",  "N018", "N028", "N047", "N057", "N056"};
    QSet<QString> used;
    for (const QString& component : components) {
        const QString name = commandIconName(component);
        QVERIFY2(!commandIcon(name).isNull(), qPrintable(component));
        used.insert(name);
    }
    // The count matches only if no two codes map to the same name and the code list itself holds
    // no repeats.
    QCOMPARE(used.size(), components.size()); // no two commands share a picture
    QCOMPARE(commandIconName("N012"), "stockIn");
    QCOMPARE(commandIconName("N014"), "pharmacyStockIn");
    QCOMPARE(commandIconName("N056"), "quit");
    QVERIFY(commandIconName("N1").isEmpty()); // a top-level menu, not a command
    QVERIFY(commandIconName("N999").isEmpty());
}

QTEST_MAIN(TstIcons)
#include "tst_Icons.moc"
