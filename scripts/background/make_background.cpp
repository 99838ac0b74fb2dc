// Draws the main window's default background picture, assets/defGround.jpg.
// Build and run once from the source folder (the picture is committed; the build only copies it):
//   g++ -std=c++20 -fPIC scripts/background/make_background.cpp -o /tmp/make_background \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_background assets/defGround.jpg
#include <QtGui>

namespace {

// Draws a two-tone capsule centred on `centre` and turned by `angle` degrees. The body is a
// rounded rectangle whose corner radius is half its width, so its ends are full half-circles. The
// whole body is filled in `right`, then its intersection with a rectangle over the left half is
// filled in `left`, so the colours meet exactly at the middle.
void capsule(QPainter& p, QPointF centre, double length, double width, double angle, QColor left, QColor right)
{
    // The translate and rotate below change the painter's transform; restore() puts it back so
    // later shapes are not turned.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF body(-length / 2, -width / 2, length, width);
    QPainterPath whole;
    whole.addRoundedRect(body, width / 2, width / 2);
    QPainterPath leftHalf;
    leftHalf.addRect(QRectF(body.left(), body.top(), length / 2, width));
    p.setPen(Qt::NoPen);
    p.setBrush(right);
    p.drawPath(whole);
    p.setBrush(left);
    p.drawPath(whole.intersected(leftHalf));
    p.setBrush(QColor(255, 255, 255, 70)); // a soft highlight along the top
    // The highlight is inset 0.35 of the width at each end and sits 0.18 of the width below the
    // top. For the 150×56 capsule: inset 19.6, length 110.8, height about 10.
    p.drawRoundedRect(QRectF(body.left() + width * 0.35, body.top() + width * 0.18, length - width * 0.7,
                             width * 0.18),
                      width * 0.09, width * 0.09);
    p.restore();
}

void tablet(QPainter& p, QPointF centre, double radius, QColor colour)
{
    p.setPen(QPen(colour.darker(115), radius * 0.08));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.drawLine(centre - QPointF(radius * 0.6, 0), centre + QPointF(radius * 0.6, 0));
}

// Draws a plus sign from two rounded bars, each a third of `size` thick. Winding fill keeps the
// square where the bars overlap filled, and simplified() merges them into one outline.
void cross(QPainter& p, QPointF centre, double size, QColor colour)
{
    const double arm = size / 3;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(centre.x() - arm / 2, centre.y() - size / 2, arm, size), arm * 0.18, arm * 0.18);
    path.addRoundedRect(QRectF(centre.x() - size / 2, centre.y() - arm / 2, size, arm), arm * 0.18, arm * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path.simplified());
}

// Draws a bowl whose rim is 0.55 of `size` above `base`, with a pestle leaning 35° into it. The
// pestle is drawn first so the bowl covers its lower end. For size 230 at y 850, the rim is at
// 723.5, the bowl bottom at 838.5 and the foot reaches about 857.
void mortar(QPainter& p, QPointF base, double size, QColor bowl, QColor pestle)
{
    // the pestle leans in the bowl
    p.save();
    p.translate(base + QPointF(size * 0.15, -size * 0.55));
    p.rotate(35);
    p.setPen(Qt::NoPen);
    p.setBrush(pestle);
    p.drawRoundedRect(QRectF(-size * 0.07, -size * 0.55, size * 0.14, size * 0.75), size * 0.07, size * 0.07);
    p.drawEllipse(QPointF(0, -size * 0.55), size * 0.11, size * 0.11);
    p.restore();
    QPainterPath cup;
    const double w = size;
    const double top = base.y() - size * 0.55;
    cup.moveTo(base.x() - w / 2, top);
    cup.lineTo(base.x() + w / 2, top);
    cup.cubicTo(base.x() + w / 2, top + size * 0.45, base.x() + w * 0.2, top + size * 0.5, base.x() + w * 0.15,
                top + size * 0.5);
    cup.lineTo(base.x() - w * 0.15, top + size * 0.5);
    cup.cubicTo(base.x() - w * 0.2, top + size * 0.5, base.x() - w / 2, top + size * 0.45, base.x() - w / 2, top);
    p.setBrush(bowl);
    p.drawPath(cup);
    p.setBrush(bowl.darker(110));
    p.drawRoundedRect(QRectF(base.x() - w * 0.28, top + size * 0.5, w * 0.56, size * 0.08), size * 0.03,
                      size * 0.03);
    p.setBrush(bowl.lighter(108));
    p.drawRoundedRect(QRectF(base.x() - w * 0.54, top - size * 0.05, w * 1.08, size * 0.08), size * 0.04,
                      size * 0.04);
}

// Draws a leaf from `at` to `size` along the turned x axis, using two mirrored cubic curves. A
// lighter vein runs to 0.9 of its length.
void leaf(QPainter& p, QPointF at, double size, double angle, QColor colour)
{
    p.save();
    p.translate(at);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(size * 0.3, -size * 0.35, size * 0.75, -size * 0.3, size, 0);
    path.cubicTo(size * 0.75, size * 0.3, size * 0.3, size * 0.35, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.setPen(QPen(colour.lighter(130), size * 0.03));
    p.drawLine(QPointF(0, 0), QPointF(size * 0.9, 0));
    p.restore();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // With no argument, the picture is written to defGround.jpg in the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("defGround.jpg");
    const QSize size(1600, 900);
    // The image starts uninitialised; the full-rect fill below covers every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // a calm sky-to-mint wash
    QLinearGradient wash(0, 0, size.width(), size.height());
    // The wash runs diagonally from the top-left corner to the bottom-right corner.
    wash.setColorAt(0.0, QColor(0xe9, 0xf3, 0xfb));
    wash.setColorAt(0.55, QColor(0xf3, 0xf8, 0xf7));
    wash.setColorAt(1.0, QColor(0xdc, 0xef, 0xe7));
    p.fillRect(image.rect(), wash);

    // soft light circles
    for (const auto& [x, y, r, a] : {std::tuple{1250.0, 180.0, 420.0, 60}, std::tuple{180.0, 820.0, 360.0, 45},
                                     std::tuple{820.0, 480.0, 260.0, 25}}) {
        // The centre alpha is three times `a`: 180, 135 and 75 for the three circles, fading to
        // nothing at the radius.
        QRadialGradient glow(QPointF(x, y), r);
        glow.setColorAt(0, QColor(255, 255, 255, a * 3));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // a faint hexagon lattice, the chemist's ring
    p.setPen(QPen(QColor(0x7c, 0xa9, 0xc9, 28), 2));
    p.setBrush(Qt::NoBrush);
    const double hex = 46;
    // The hexagons have a 46 px circumradius and a vertex pointing right. Columns are 1.5 radii
    // (69 px) apart and rows √3 radii (about 79.7 px) apart. Odd columns drop half a row (about
    // 39.8 px), so neighbours share edges.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 6; ++col) {
            const QPointF c(1020 + col * hex * 1.5, 520 + row * hex * 1.732 + (col % 2) * hex * 0.866);
            QPolygonF ring;
            for (int k = 0; k < 6; ++k)
                ring << c + QPointF(hex * std::cos(qDegreesToRadians(60.0 * k)),
                                    hex * std::sin(qDegreesToRadians(60.0 * k)));
            p.drawPolygon(ring);
        }

    // the pharmacy's cross
    cross(p, QPointF(1290, 330), 300, QColor(0x2f, 0xa8, 0x6a));
    // The smaller, lighter cross is drawn over the first, leaving a darker rim 19 px wide: (300 −
    // 262) / 2.
    cross(p, QPointF(1290, 330), 262, QColor(0x44, 0xbf, 0x80));

    // capsules and tablets
    capsule(p, QPointF(930, 250), 150, 56, -28, QColor(0xe2, 0x5b, 0x4d, 215), QColor(0xf6, 0xf0, 0xe6, 235));
    capsule(p, QPointF(1040, 690), 120, 44, 18, QColor(0x3a, 0x86, 0xc8, 205), QColor(0xf7, 0xd5, 0x5c, 220));
    capsule(p, QPointF(600, 720), 100, 38, -60, QColor(0x8e, 0x6c, 0xc9, 200), QColor(0xf4, 0xf4, 0xf4, 230));
    capsule(p, QPointF(210, 150), 90, 34, 35, QColor(0x2f, 0xa8, 0x6a, 120), QColor(0xff, 0xff, 0xff, 150));
    tablet(p, QPointF(1120, 140), 30, QColor(0xfb, 0xfb, 0xfb, 235));
    tablet(p, QPointF(1180, 205), 22, QColor(0xf9, 0xe0, 0x9b, 230));
    tablet(p, QPointF(1530, 470), 26, QColor(0xfb, 0xfb, 0xfb, 230));
    tablet(p, QPointF(880, 760), 24, QColor(0xf3, 0xc2, 0xb8, 220));

    // mortar and pestle with a few herb leaves
    mortar(p, QPointF(1360, 850), 230, QColor(0x6f, 0x8f, 0xa8), QColor(0x8c, 0x6a, 0x4c));
    leaf(p, QPointF(1470, 760), 110, -40, QColor(0x4c, 0xa3, 0x5a, 190));
    leaf(p, QPointF(1480, 770), 90, -5, QColor(0x6a, 0xb8, 0x6e, 180));
    leaf(p, QPointF(820, 120), 80, 150, QColor(0x4c, 0xa3, 0x5a, 110));

    // the title
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(92);
    title.setWeight(QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    const QString caption = QStringLiteral("药库药房管理系统");
    const QRectF titleBox(110, 300, 900, 130);
    p.setPen(QColor(255, 255, 255, 200));
    // The white copy, offset 3 px, is drawn first so the dark text lands over it as a shadow.
    p.drawText(titleBox.translated(3, 3), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setPen(QColor(0x1d, 0x4f, 0x7a));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, caption);

    // an underline in the cross's green and a quiet subtitle
    p.setPen(Qt::NoPen);
    // The gradient fades from solid green at x 110 to transparent at x 760, across a bar running
    // from 112 to 762.
    QLinearGradient line(110, 0, 760, 0);
    line.setColorAt(0, QColor(0x2f, 0xa8, 0x6a));
    line.setColorAt(1, QColor(0x2f, 0xa8, 0x6a, 0));
    p.setBrush(line);
    p.drawRoundedRect(QRectF(112, 440, 650, 6), 3, 3);
    QFont subtitle(QStringLiteral("Noto Sans CJK SC"));
    subtitle.setPixelSize(34);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(subtitle);
    p.setPen(QColor(0x3c, 0x6a, 0x8c));
    p.drawText(QRectF(112, 465, 900, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("入库 · 出库 · 调价 · 库存 · 查询统计"));
    // The painter is ended so all painting is complete before the image is written.
    p.end();

    // The JPEG is written at quality 88 as a progressive scan. On failure the program prints the
    // writer's error and returns 1.
    QImageWriter writer(out, "jpg");
    writer.setQuality(88);
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image)) {
        qWarning("cannot write %s: %s", qPrintable(out), qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
