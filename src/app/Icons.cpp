/*
 * Draws the toolbar and menu icons as vector glyphs painted on request, with no image files. Each
 * glyph is a drawing function on a 48 × 48 grid, kept by name in one static table, and built from
 * shared helper shapes such as cartons, arrows, cylinders, people and sheets. commandIcon turns a
 * name into a QIcon backed by GlyphIconEngine. The engine scales the grid to the requested square
 * and paints with the default colours, or, for a name prefixed with pharmacy, with green and a
 * cross badge; it greys the result for disabled buttons. commandIconName maps a component code to
 * an icon name, and commandIconNames lists every name commandIcon accepts.
 */
#include "app/Icons.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// The colours a glyph is drawn with; `main` is the side's colour (warehouse blue, pharmacy green).
struct Ink
{
    // Each paint builds a fresh Ink from these defaults and changes only main, to green, for
    // pharmacy icons. A glyph that should follow the side's colour must therefore draw with main.
    QColor main{0x1f, 0x6f, 0xc1};
    QColor dark{0x34, 0x3a, 0x44};
    QColor accent{0xe8, 0x8a, 0x14};
    QColor paper{0xff, 0xff, 0xff};
    QColor box{0xcd, 0x94, 0x55};
    QColor red{0xd2, 0x3a, 0x36};
    QColor green{0x2a, 0x9d, 0x4c};
};

// Glyphs draw on a 48 × 48 grid.
using Glyph = std::function<void(QPainter&, const Ink&)>;

// Round caps and joins keep stroke ends and corners rounded at any width; 2.5 grid units is the
// default stroke.
QPen pen(const QColor& c, double width = 2.5)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the shaft from `from` to `to`, then a filled triangular head at `to`. The head's two sides
// start from the reversed line (to → from), turned by ±35°, each 2.2 widths long: with width 4
// they are 8.8 grid units. The brush stays set to c afterwards.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double width = 4)
{
    p.setPen(pen(c, width));
    p.drawLine(from, to);
    const QLineF shaft(to, from);
    const double head = width * 2.2;
    QLineF left = shaft;
    left.setLength(head);
    left.setAngle(shaft.angle() + 35);
    QLineF right = shaft;
    right.setLength(head);
    right.setAngle(shaft.angle() - 35);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{to, left.p2(), right.p2()});
}

// A carton with its lid seam.
void carton(QPainter& p, const Ink& ink, QRectF r)
{
    p.setPen(pen(ink.dark, 2));
    p.setBrush(ink.box);
    p.drawRect(r);
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
    p.setPen(pen(ink.paper, 2));
    p.drawLine(QPointF(r.center().x() - 3, r.top() + r.height() * 0.55),
               QPointF(r.center().x() + 3, r.top() + r.height() * 0.55));
}

// The handle runs diagonally down-right from 0.7 to 1.6 radii out. It is drawn first so the lens,
// filled with a partly transparent colour (alpha 230), covers its inner end. With radius 8 at (32,
// 30) the handle ends at (44.8, 42.8).
void magnifier(QPainter& p, const Ink& ink, QPointF centre, double radius)
{
    p.setPen(pen(ink.dark, 4));
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.6, radius * 1.6));
    p.setPen(pen(ink.dark, 2.5));
    p.setBrush(QColor(0xdd, 0xee, 0xff, 230));
    p.drawEllipse(centre, radius, radius);
}

// The cap is an ellipse 22% of the height tall. The body path goes down the left side, along the
// lower half of a bottom ellipse and up the right side. Its fill closes straight across the top,
// and the cap ellipse drawn over it hides that edge. A lower-half arc at 36% of the height draws
// one band line. For (4, 4, 26, 36) the cap is 7.92 units tall.
void cylinder(QPainter& p, const Ink& ink, QRectF r)
{
    const double cap = r.height() * 0.22;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    p.setPen(pen(ink.dark, 2));
    p.setBrush(ink.main.lighter(150));
    p.drawPath(body);
    p.setBrush(ink.main.lighter(175));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.36, r.width(), cap), 180 * 16, 180 * 16);
}

// Shoulders are a cubic dome 22 × scale wide and 13 × scale tall, starting 7 × scale below the
// head's centre. The head circle of radius 6.5 × scale is drawn after them so it overlaps their
// top.
void person(QPainter& p, const QColor& colour, const QColor& outline, QPointF head, double scale)
{
    p.setPen(pen(outline, 1.8));
    p.setBrush(colour);
    QPainterPath shoulders;
    const double w = 11 * scale;
    const double top = head.y() + 7 * scale;
    shoulders.moveTo(head.x() - w, top + 13 * scale);
    shoulders.cubicTo(head.x() - w, top, head.x() + w, top, head.x() + w, top + 13 * scale);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.drawEllipse(head, 6.5 * scale, 6.5 * scale);
}

// The ruled lines are 6 units apart, starting 7 below the top and stopping before bottom − 4,
// inset 5 from each side. For (14, 4, 28, 38) they fall at y 11, 17, 23, 29 and 35.
void document(QPainter& p, const Ink& ink, QRectF r)
{
    p.setPen(pen(ink.dark, 2));
    p.setBrush(ink.paper);
    p.drawRect(r);
    p.setPen(pen(ink.main, 2));
    for (double y = r.top() + 7; y < r.bottom() - 4; y += 6)
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
}

void bars(QPainter& p, const Ink& ink, QRectF r)
{
    p.setPen(pen(ink.dark, 2));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
    const double heights[] = {0.45, 0.75, 0.3, 0.95};
    const double w = r.width() / 5.5;
    for (int i = 0; i < 4; ++i) {
        const QRectF bar(r.left() + 4 + i * (w + 2.5), r.bottom() - r.height() * heights[i], w,
                         r.height() * heights[i]);
        p.setPen(pen(ink.dark, 1.5));
        p.setBrush(i % 2 ? ink.main : ink.accent);
        p.drawRect(bar);
    }
}

// The tag is a pentagon whose point is at the left middle. Its hole sits half a height to the
// right of the point, and a bold yen sign at 80% of the height is centred right of 0.7 heights.
// For (3, 14, 30, 20) the point is (3, 24), the hole (13, 24) and the font 16 px.
void priceTag(QPainter& p, const Ink& ink, QRectF r)
{
    QPainterPath tag;
    tag.moveTo(r.left(), r.center().y());
    tag.lineTo(r.left() + r.height() / 2, r.top());
    tag.lineTo(r.right(), r.top());
    tag.lineTo(r.right(), r.bottom());
    tag.lineTo(r.left() + r.height() / 2, r.bottom());
    tag.closeSubpath();
    p.setPen(pen(ink.dark, 2));
    p.setBrush(ink.accent.lighter(130));
    p.drawPath(tag);
    p.setBrush(ink.paper);
    p.drawEllipse(QPointF(r.left() + r.height() / 2, r.center().y()), 2.5, 2.5);
    QFont f;
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.8));
    p.setFont(f);
    p.setPen(ink.dark);
    p.drawText(r.adjusted(r.height() * 0.7, 0, 0, 0), Qt::AlignCenter, QStringLiteral("¥"));
}

// Replaces the painter's font and pen, so a caller's dashed or wide pen does not reach the text.
// The pixel size is truncated to an integer.
void text(QPainter& p, const QColor& c, QRectF r, const QString& s, double size, bool bold = true)
{
    QFont f;
    f.setBold(bold);
    f.setPixelSize(int(size));
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

// The arc starts at 60° and sweeps 270° anticlockwise, ending at 330°, where the triangular head
// is placed. The sine is subtracted because Qt's angles grow anticlockwise on a downward y axis.
// For centre (35, 33) and radius 9 the end is about (42.8, 37.5).
void circularArrow(QPainter& p, const QColor& c, QPointF centre, double radius)
{
    p.setPen(pen(c, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawArc(box, 60 * 16, 270 * 16);
    const QPointF end(centre.x() + radius * std::cos(qDegreesToRadians(330.0)),
                      centre.y() - radius * std::sin(qDegreesToRadians(330.0)));
    p.setBrush(c);
    p.setPen(pen(c, 1));
    p.drawPolygon(QPolygonF{end + QPointF(-5, -1), end + QPointF(4, -4), end + QPointF(1, 5)});
}

// Drawn in grid coordinates over the glyph's lower right: a green disc of radius 8 at (39, 39)
// with a white rim that separates it from the glyph, and a white cross of two 3 × 10 bars.
void pharmacyBadge(QPainter& p, const Ink& ink)
{
    p.setPen(pen(ink.paper, 1.5));
    p.setBrush(ink.green);
    p.drawEllipse(QPointF(39, 39), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.paper);
    p.drawRect(QRectF(37.5, 34, 3, 10));
    p.drawRect(QRectF(34, 37.5, 10, 3));
}

// Built once, on the first call. Each drawing function receives a painter already scaled to the 48
// × 48 grid, with antialiasing on and no brush or pen guaranteed, so each glyph sets its own.
const QHash<QString, Glyph>& glyphs()
{
    static const QHash<QString, Glyph> table{
        {"stockIn", [](QPainter& p, const Ink& k) {
             carton(p, k, QRectF(8, 22, 32, 22));
             arrow(p, QPointF(24, 3), QPointF(24, 27), k.main, 5);
         }},
        {"stockOut", [](QPainter& p, const Ink& k) {
             carton(p, k, QRectF(4, 22, 30, 22));
             arrow(p, QPointF(19, 30), QPointF(43, 6), k.main, 5);
         }},
        {"stockInQuery", [](QPainter& p, const Ink& k) {
             // The query glyphs shrink the carton to free the lower right for the magnifier, which
             // is drawn last and overlaps the carton's corner.
             carton(p, k, QRectF(3, 18, 26, 20));
             arrow(p, QPointF(16, 2), QPointF(16, 22), k.main, 4);
             magnifier(p, k, QPointF(32, 30), 8);
         }},
        {"stockOutQuery", [](QPainter& p, const Ink& k) {
             carton(p, k, QRectF(3, 18, 26, 20));
             arrow(p, QPointF(14, 24), QPointF(32, 4), k.main, 4);
             magnifier(p, k, QPointF(32, 30), 8);
         }},
        {"stockInStats", [](QPainter& p, const Ink& k) {
             // The statistics glyphs put the arrow beside the chart: downward in main for stock
             // in, upward in red for stock out.
             bars(p, k, QRectF(4, 12, 30, 32));
             arrow(p, QPointF(40, 2), QPointF(40, 24), k.main, 4);
         }},
        {"stockOutStats", [](QPainter& p, const Ink& k) {
             bars(p, k, QRectF(4, 12, 30, 32));
             arrow(p, QPointF(40, 24), QPointF(40, 2), k.red, 4);
         }},
        {"stocktake", [](QPainter& p, const Ink& k) {
             // A clipboard: board, paper sheet and dark clip, then three rows 8 units apart. Each
             // row is a green tick and a line in main, so the pen changes twice per row.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.box.lighter(120));
             p.drawRoundedRect(QRectF(8, 6, 32, 40), 3, 3);
             p.setBrush(k.paper);
             p.drawRect(QRectF(12, 11, 24, 31));
             p.setBrush(k.dark);
             p.drawRoundedRect(QRectF(17, 3, 14, 6), 2, 2);
             for (int i = 0; i < 3; ++i) {
                 const double y = 18 + i * 8;
                 p.setPen(pen(k.green, 2.5));
                 p.drawPolyline(QPolygonF{QPointF(14, y), QPointF(16.5, y + 2.5), QPointF(20, y - 2)});
                 p.setPen(pen(k.main, 2));
                 p.drawLine(QPointF(23, y), QPointF(33, y));
             }
         }},
        {"lossOut", [](QPainter& p, const Ink& k) {
             // The red cross covers the carton's lower right, and a thinner red arrow leaves
             // upward above the lid.
             carton(p, k, QRectF(6, 16, 30, 24));
             p.setPen(pen(k.red, 5));
             p.drawLine(QPointF(26, 26), QPointF(42, 42));
             p.drawLine(QPointF(42, 26), QPointF(26, 42));
             arrow(p, QPointF(21, 14), QPointF(21, 1), k.red, 3);
         }},
        {"priceAdjust", [](QPainter& p, const Ink& k) {
             // A red arrow up and a green arrow down stand in one column beside the tag, with a
             // 4-unit gap at mid-height.
             priceTag(p, k, QRectF(3, 14, 30, 20));
             arrow(p, QPointF(39, 22), QPointF(39, 4), k.red, 3.5);
             arrow(p, QPointF(39, 26), QPointF(39, 44), k.green, 3.5);
         }},
        {"priceRecords", [](QPainter& p, const Ink& k) {
             // The tag is drawn after the ruled sheet so it overlaps the sheet's lower left.
             document(p, k, QRectF(14, 4, 28, 38));
             priceTag(p, k, QRectF(2, 26, 24, 16));
         }},
        {"stockStatus", [](QPainter& p, const Ink& k) {
             // A shelf frame of two uprights and two boards, with cartons on both levels and one
             // rounded block in main on the lower right.
             p.setPen(pen(k.dark, 2.5));
             p.drawLine(QPointF(4, 4), QPointF(4, 45));
             p.drawLine(QPointF(44, 4), QPointF(44, 45));
             p.drawLine(QPointF(4, 24), QPointF(44, 24));
             p.drawLine(QPointF(4, 44), QPointF(44, 44));
             carton(p, k, QRectF(8, 10, 14, 13));
             carton(p, k, QRectF(25, 13, 15, 10));
             carton(p, k, QRectF(8, 31, 12, 12));
             p.setPen(pen(k.dark, 1.5));
             p.setBrush(k.main);
             p.drawRoundedRect(QRectF(23, 29, 17, 14), 2, 2);
         }},
        {"overstock", [](QPainter& p, const Ink& k) {
             // The cartons are stacked bottom row first so the upper ones are drawn over the
             // lower; a red arrow points up beside the stack.
             carton(p, k, QRectF(3, 30, 18, 14));
             carton(p, k, QRectF(21, 30, 18, 14));
             carton(p, k, QRectF(12, 16, 18, 14));
             carton(p, k, QRectF(14, 3, 14, 13));
             arrow(p, QPointF(42, 26), QPointF(42, 4), k.red, 3.5);
         }},
        {"shortage", [](QPainter& p, const Ink& k) {
             // A plain dashed QPen outlines an empty box. text then sets its own solid red pen, so
             // the exclamation mark centred in the box is not dashed.
             p.setPen(QPen(k.dark, 2, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(4, 16, 28, 26));
             arrow(p, QPointF(40, 6), QPointF(40, 30), k.red, 3.5);
             text(p, k.red, QRectF(4, 16, 28, 26), QStringLiteral("!"), 22);
         }},
        {"expiry", [](QPainter& p, const Ink& k) {
             // A calendar page with a red header band and two binder rings, a 3 × 4 grid of dots 6
             // units apart from (10, 22), and a clock of radius 10 at (35, 35) over the page's
             // lower right.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.paper);
             p.drawRect(QRectF(4, 8, 32, 32));
             p.setBrush(k.red);
             p.drawRect(QRectF(4, 8, 32, 8));
             p.setPen(pen(k.dark, 3));
             p.drawLine(QPointF(12, 4), QPointF(12, 11));
             p.drawLine(QPointF(28, 4), QPointF(28, 11));
             p.setPen(pen(k.main, 1.5));
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 4; ++c)
                     p.drawPoint(QPointF(10 + c * 6, 22 + r * 6));
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.accent.lighter(140));
             p.drawEllipse(QPointF(35, 35), 10, 10);
             p.drawLine(QPointF(35, 35), QPointF(35, 28));
             p.drawLine(QPointF(35, 35), QPointF(40, 37));
         }},
        {"catalogue", [](QPainter& p, const Ink& k) {
             // A binder with a tab in main on top and, on a white label, a red cross drawn without
             // an outline.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.paper.darker(104));
             p.drawRoundedRect(QRectF(10, 12, 28, 34), 4, 4);
             p.setBrush(k.main);
             p.drawRect(QRectF(12, 3, 24, 9));
             p.setBrush(k.paper);
             p.drawRect(QRectF(13, 20, 22, 18));
             p.setPen(Qt::NoPen);
             p.setBrush(k.red);
             p.drawRect(QRectF(22, 22, 4, 14));
             p.drawRect(QRectF(17, 27, 14, 4));
         }},
        {"manufacturer", [](QPainter& p, const Ink& k) {
             // The outline is a sawtooth roof of three 10-unit teeth, closed back to the start at
             // the lower left. The chimney stands to its right, and a grey arc at its top reaches
             // above the grid's upper edge.
             QPainterPath factory;
             factory.moveTo(3, 44);
             factory.lineTo(3, 22);
             factory.lineTo(13, 16);
             factory.lineTo(13, 22);
             factory.lineTo(23, 16);
             factory.lineTo(23, 22);
             factory.lineTo(33, 16);
             factory.lineTo(33, 44);
             factory.closeSubpath();
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.main.lighter(140));
             p.drawPath(factory);
             p.setBrush(k.dark.lighter(150));
             p.drawRect(QRectF(35, 6, 8, 38));
             p.setBrush(k.accent);
             for (int i = 0; i < 3; ++i)
                 p.drawRect(QRectF(7 + i * 9, 29, 5, 6));
             p.setPen(pen(QColor(0x99, 0x99, 0x99), 2));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(34, -2, 12, 8), 0, 180 * 16);
         }},
        {"drugSpec", [](QPainter& p, const Ink& k) {
             // A blister card with two rows of three pockets. The last pocket of the second row
             // takes the card's own colour instead of accent.
             p.setPen(pen(k.dark, 2));
             p.setBrush(QColor(0xd8, 0xdc, 0xe2));
             p.drawRoundedRect(QRectF(5, 8, 38, 32), 5, 5);
             p.setBrush(k.paper);
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 3; ++c) {
                     p.setBrush(c == 2 && r == 1 ? QColor(0xd8, 0xdc, 0xe2) : k.accent.lighter(120));
                     p.drawEllipse(QPointF(14 + c * 10, 18 + r * 12), 4, 4);
                 }
         }},
        {"unit", [](QPainter& p, const Ink& k) {
             // A balance: post, base and beam, with two pans drawn as lower-half chords that hang
             // from the beam's ends on thin cords, and a knob in main where the post meets the
             // beam.
             p.setPen(pen(k.dark, 2.5));
             p.drawLine(QPointF(24, 8), QPointF(24, 42));
             p.drawLine(QPointF(14, 43), QPointF(34, 43));
             p.drawLine(QPointF(6, 12), QPointF(42, 12));
             p.setBrush(k.accent.lighter(130));
             p.drawChord(QRectF(1, 14, 16, 14), 180 * 16, 180 * 16);
             p.drawChord(QRectF(31, 14, 16, 14), 180 * 16, 180 * 16);
             p.setPen(pen(k.dark, 1.2));
             p.drawLine(QPointF(6, 12), QPointF(2, 21));
             p.drawLine(QPointF(6, 12), QPointF(16, 21));
             p.drawLine(QPointF(42, 12), QPointF(32, 21));
             p.drawLine(QPointF(42, 12), QPointF(46, 21));
             p.setBrush(k.main);
             p.drawEllipse(QPointF(24, 8), 3, 3);
         }},
        {"stores", [](QPainter& p, const Ink& k) {
             // A house outline in light main with a box-coloured door whose slats are 4 units
             // apart, from y 30 to 42.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.main.lighter(150));
             p.drawPolygon(QPolygonF{QPointF(3, 20), QPointF(24, 5), QPointF(45, 20), QPointF(45, 44),
                                     QPointF(3, 44)});
             p.setBrush(k.box);
             p.drawRect(QRectF(14, 26, 20, 18));
             p.setPen(pen(k.dark, 1.5));
             for (double y = 30; y < 44; y += 4)
                 p.drawLine(QPointF(14, y), QPointF(34, y));
         }},
        {"supplier", [](QPainter& p, const Ink& k) {
             // A truck: cargo box in light main, cab in accent with a white window, and two dark
             // wheels.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.main.lighter(130));
             p.drawRect(QRectF(2, 12, 28, 22));
             p.setBrush(k.accent);
             p.drawPolygon(QPolygonF{QPointF(30, 18), QPointF(40, 18), QPointF(46, 26), QPointF(46, 34),
                                     QPointF(30, 34)});
             p.setBrush(k.paper);
             p.drawRect(QRectF(33, 21, 6, 5));
             p.setBrush(k.dark);
             p.drawEllipse(QPointF(11, 37), 4.5, 4.5);
             p.drawEllipse(QPointF(38, 37), 4.5, 4.5);
         }},
        {"handler", [](QPainter& p, const Ink& k) {
             // One person at scale 1.5: shoulders 33 units wide and a head of radius 9.75.
             person(p, k.main, k.dark, QPointF(24, 14), 1.5);
         }},
        {"users", [](QPainter& p, const Ink& k) {
             // The smaller figure behind is drawn first so the larger one in front overlaps it.
             person(p, k.accent, k.dark, QPointF(32, 13), 1.1);
             person(p, k.main, k.dark, QPointF(18, 19), 1.25);
         }},
        {"changeUser", [](QPainter& p, const Ink& k) {
             person(p, k.main, k.dark, QPointF(17, 14), 1.15);
             circularArrow(p, k.green, QPointF(35, 33), 9);
         }},
        {"category", [](QPainter& p, const Ink& k) {
             // Three rows 14 units apart, each a square in its own colour followed by a white
             // label bar.
             const QColor colours[] = {k.main, k.accent, k.green};
             for (int i = 0; i < 3; ++i) {
                 const double y = 5 + i * 14;
                 p.setPen(pen(k.dark, 1.8));
                 p.setBrush(colours[i]);
                 p.drawRoundedRect(QRectF(4, y, 10, 10), 2, 2);
                 p.setBrush(k.paper);
                 p.drawRoundedRect(QRectF(18, y + 1, 26, 8), 2, 2);
             }
         }},
        {"backup", [](QPainter& p, const Ink& k) {
             // The database glyphs share this cylinder and differ by the mark to its right: a
             // green downward arrow here, a circular arrow for restore, and a red cross for
             // initialise.
             cylinder(p, k, QRectF(4, 4, 26, 36));
             arrow(p, QPointF(38, 14), QPointF(38, 44), k.green, 4);
         }},
        {"restore", [](QPainter& p, const Ink& k) {
             cylinder(p, k, QRectF(4, 4, 26, 36));
             circularArrow(p, k.accent, QPointF(35, 34), 9);
         }},
        {"initialise", [](QPainter& p, const Ink& k) {
             cylinder(p, k, QRectF(4, 4, 26, 36));
             // The cross is stroked twice, first wide in paper and then narrow in red, so a white
             // rim separates it from the cylinder it overlaps.
             p.setPen(pen(k.paper, 7));
             p.drawLine(QPointF(30, 30), QPointF(44, 44));
             p.drawLine(QPointF(44, 30), QPointF(30, 44));
             p.setPen(pen(k.red, 4));
             p.drawLine(QPointF(30, 30), QPointF(44, 44));
             p.drawLine(QPointF(44, 30), QPointF(30, 44));
         }},
        {"organisation", [](QPainter& p, const Ink& k) {
             // A building with four windows and a door in main, and a red cross without an outline
             // above the door.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.paper.darker(105));
             p.drawRect(QRectF(6, 12, 36, 32));
             p.setBrush(k.main.lighter(160));
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 2; ++c)
                     p.drawRect(QRectF(10 + c * 22, 26 + r * 8, 6, 5));
             p.setBrush(k.main);
             p.drawRect(QRectF(20, 34, 8, 10));
             p.setPen(Qt::NoPen);
             p.setBrush(k.red);
             p.drawRect(QRectF(21.5, 14, 5, 16));
             p.drawRect(QRectF(16, 19.5, 16, 5));
         }},
        {"drugNumber", [](QPainter& p, const Ink& k) {
             // A white card with "No." centred in main.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.paper);
             p.drawRoundedRect(QRectF(3, 9, 42, 30), 4, 4);
             text(p, k.main, QRectF(3, 9, 42, 30), QStringLiteral("No."), 15);
         }},
        {"supplierPayments", [](QPainter& p, const Ink& k) {
             // Two overlapping coins; the front coin, drawn second, carries a centred yen sign.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.accent.lighter(110));
             p.drawEllipse(QPointF(20, 28), 15, 15);
             p.setBrush(QColor(0xf4, 0xc4, 0x30));
             p.drawEllipse(QPointF(30, 18), 14, 14);
             text(p, k.dark, QRectF(16, 4, 28, 28), QStringLiteral("¥"), 18);
         }},
        {"background", [](QPainter& p, const Ink& k) {
             // A framed picture: a sun disc in accent and a green hill polygon along the bottom
             // edge.
             p.setPen(pen(k.dark, 2));
             p.setBrush(QColor(0xcf, 0xe8, 0xfb));
             p.drawRect(QRectF(3, 7, 42, 34));
             p.setBrush(k.accent);
             p.drawEllipse(QPointF(34, 16), 4, 4);
             p.setBrush(k.green);
             p.drawPolygon(QPolygonF{QPointF(4, 40), QPointF(17, 20), QPointF(26, 32), QPointF(32, 25),
                                     QPointF(44, 40)});
         }},
        {"skins", [](QPainter& p, const Ink& k) {
             // The thumb hole is subtracted from the palette path, so whatever lies behind the
             // icon shows through it; four colour spots follow.
             QPainterPath palette;
             palette.addEllipse(QRectF(3, 7, 42, 34));
             QPainterPath hole;
             hole.addEllipse(QRectF(29, 28, 8, 7));
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.box.lighter(130));
             p.drawPath(palette.subtracted(hole));
             const QColor spots[] = {k.red, k.accent, k.green, k.main};
             const QPointF at[] = {{14, 17}, {25, 13}, {36, 18}, {12, 29}};
             for (int i = 0; i < 4; ++i) {
                 p.setPen(pen(k.dark, 1));
                 p.setBrush(spots[i]);
                 p.drawEllipse(at[i], 4, 4);
             }
         }},
        {"password", [](QPainter& p, const Ink& k) {
             // A key: a round bow with a hole, a shaft and two teeth in a darker accent.
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.accent);
             p.drawEllipse(QPointF(14, 24), 10, 10);
             p.setBrush(k.paper);
             p.drawEllipse(QPointF(11, 24), 3, 3);
             p.setPen(pen(k.accent.darker(130), 5));
             p.drawLine(QPointF(24, 24), QPointF(44, 24));
             p.drawLine(QPointF(38, 24), QPointF(38, 32));
             p.drawLine(QPointF(44, 24), QPointF(44, 31));
         }},
        {"lock", [](QPainter& p, const Ink& k) {
             // The shackle is the upper half of an ellipse plus two short legs. The body, drawn
             // afterwards, covers the legs' lower ends, and the keyhole is a dot above a slot.
             p.setPen(pen(k.dark, 4));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(13, 4, 22, 26), 0, 180 * 16);
             p.drawLine(QPointF(13, 17), QPointF(13, 22));
             p.drawLine(QPointF(35, 17), QPointF(35, 22));
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.accent);
             p.drawRoundedRect(QRectF(8, 21, 32, 24), 3, 3);
             p.setBrush(k.dark);
             p.drawEllipse(QPointF(24, 31), 3, 3);
             p.drawRect(QRectF(23, 32, 2, 7));
         }},
        {"manual", [](QPainter& p, const Ink& k) {
             p.setPen(pen(k.dark, 2));
             p.setBrush(k.paper);
             QPainterPath left, right;
             left.moveTo(24, 12);
             left.cubicTo(18, 8, 8, 8, 3, 10);
             left.lineTo(3, 40);
             left.cubicTo(8, 38, 18, 38, 24, 42);
             left.closeSubpath();
             right.moveTo(24, 12);
             right.cubicTo(30, 8, 40, 8, 45, 10);
             right.lineTo(45, 40);
             right.cubicTo(40, 38, 30, 38, 24, 42);
             right.closeSubpath();
             p.drawPath(left);
             p.drawPath(right);
             p.setPen(pen(k.main, 1.6));
             for (int i = 0; i < 4; ++i) {
                 const double y = 17 + i * 6;
                 p.drawLine(QPointF(7, y), QPointF(20, y));
                 p.drawLine(QPointF(28, y), QPointF(41, y));
             }
         }},
        {"quit", [](QPainter& p, const Ink& k) {
             // The arc starts at 120° and runs 300° anticlockwise to 60°, leaving a gap at the top
             // where the vertical stroke stands.
             p.setPen(pen(k.red, 5));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(7, 8, 34, 34), 120 * 16, 300 * 16);
             p.drawLine(QPointF(24, 3), QPointF(24, 23));
         }},
    };
    return table;
}

const QStringList& pharmacyGlyphs()
{
    // The glyphs that have a pharmacy variant. commandIcon refuses pharmacy names outside this
    // list, and commandIconNames derives the variant names from it.
    static const QStringList names{"stockIn",       "stockOut",      "stockInQuery", "stockOutQuery",
                                   "stockInStats",  "stockOutStats", "stocktake",    "lossOut",
                                   "priceAdjust",   "priceRecords",  "stockStatus",  "overstock",
                                   "shortage",      "expiry"};
    return names;
}

// Draws a glyph at whatever size and device pixel ratio is asked; greys it out for a disabled button.
class GlyphIconEngine : public QIconEngine
{
public:
    // pharmacy selects the green colouring and the cross badge; clone passes both values on.
    GlyphIconEngine(Glyph glyph, bool pharmacy) : m_glyph(std::move(glyph)), m_pharmacy(pharmacy) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The ratio comes from the target device, or is 1.0 when the painter has no device.
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The image is sized in device pixels so the glyph stays sharp at high density: a 24 × 24
        // rect at ratio 2 gives a 48 × 48 image.
        QImage image(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // The painter lives in this inner scope, so it has finished with the image before the
            // pixels are greyed and drawn.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The grid is fitted to the shorter side and centred along the longer one. For a 32 ×
            // 24 rect the side is 24, the shift is 4 to the right and the scale is 0.5.
            const double side = std::min(rect.width(), rect.height());
            p.translate((rect.width() - side) / 2, (rect.height() - side) / 2);
            p.scale(side / 48.0, side / 48.0);
            Ink ink;
            // main is swapped before the glyph draws, and the badge is drawn after it, so the
            // badge lies on top.
            if (m_pharmacy)
                ink.main = ink.green;
            m_glyph(p, ink);
            if (m_pharmacy)
                pharmacyBadge(p, ink);
        }
        // Halves each pixel's alpha and blends its grey halfway towards white, keeping the
        // premultiplied form. The grey of the premultiplied colour is divided by the old alpha and
        // multiplied by the new one, and max(1, …) avoids dividing by zero on transparent pixels.
        // For alpha 255 and grey 100: a = 127, g = 49, and each channel becomes 88.
        if (mode == QIcon::Disabled) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = line[x];
                    const int a = qAlpha(c) / 2;
                    const int g = qGray(c) * a / std::max(1, qAlpha(c));
                    line[x] = qRgba((g + a) / 2, (g + a) / 2, (g + a) / 2, a);
                }
            }
        }
        // The image's device pixel ratio makes it fill rect at its logical size.
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The pixmap has size × scale device pixels and is tagged with scale, so paint reads that
    // ratio from it and draws at full resolution into the logical rect.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // A new engine with the same glyph function and side.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_pharmacy); }

private:
    Glyph m_glyph;
    bool m_pharmacy;
};

} // namespace

QIcon commandIcon(const QString& name)
{
    bool pharmacy = false;
    QString glyphName = name;
    // "pharmacy" is 8 characters. A longer name loses the prefix and its first letter is lowered,
    // so "pharmacyStockIn" becomes "stockIn" with green colouring. The bare word "pharmacy" is
    // looked up as an ordinary glyph name and finds none.
    if (name.startsWith(QLatin1String("pharmacy")) && name.size() > 8) {
        glyphName = name.mid(8);
        glyphName[0] = glyphName[0].toLower();
        if (!pharmacyGlyphs().contains(glyphName))
            return QIcon();
        pharmacy = true;
    }
    // Unknown names, and pharmacy names outside the list, give a null QIcon.
    const auto glyph = glyphs().constFind(glyphName);
    if (glyph == glyphs().constEnd())
        return QIcon();
    return QIcon(new GlyphIconEngine(*glyph, pharmacy));
}

// Every plain glyph name, plus the pharmacy variants built by reversing commandIcon's rule
// ("stockIn" → "pharmacyStockIn"), sorted. Each listed name therefore gives a non-null icon.
QStringList commandIconNames()
{
    QStringList names = glyphs().keys();
    for (const QString& name : pharmacyGlyphs())
        names << QStringLiteral("pharmacy") + name.at(0).toUpper() + name.mid(1);
    names.sort();
    return names;
}

QString commandIconName(const QString& component)
{
    // Built once, on the first call. Some codes map to plain glyphs and others to pharmacy
    // variants, which commandIcon resolves by their prefix.
    static const QHash<QString, QString> byComponent{
        {"N011", "catalogue"},         {"N021", "manufacturer"},         {"N031", "drugSpec"},
        {"N041", "unit"},              {"N051", "stores"},               {"N061", "supplier"},
        {"N071", "handler"},           {"N083", "category"},
        {"N012", "stockIn"},           {"N022", "stocktake"},            {"N032", "stockStatus"},
        {"N042", "overstock"},         {"N5", "shortage"},               {"N062", "expiry"},
        {"N072", "priceAdjust"},       {"N081", "stockOut"},             {"N091", "lossOut"},
        {"N013", "stockInQuery"},      {"N023", "stockInStats"},         {"N033", "priceRecords"},
        {"N043", "stockOutQuery"},     {"N052", "stockOutStats"},
        {"N014", "pharmacyStockIn"},   {"N024", "pharmacyStocktake"},    {"N034", "pharmacyStockStatus"},
        {"N044", "pharmacyOverstock"}, {"N053", "pharmacyShortage"},     {"N063", "pharmacyExpiry"},
        {"N073", "pharmacyPriceAdjust"}, {"N082", "pharmacyStockOut"},   {"N092", "pharmacyLossOut"},
        {"N015", "pharmacyStockInQuery"}, {"N025", "pharmacyStockInStats"}, {"N035", "pharmacyPriceRecords"},
        {"N045", "pharmacyStockOutQuery"}, {"N054", "pharmacyStockOutStats"},
        {"N016", "backup"},            {"N026", "restore"},              {"N036", "initialise"},
        {"N046", "users"},             {"N055", "organisation"},         {"N064", "drugNumber"},
        {"N23", "supplierPayments"},   {"N074", "background"},           {"N26", "skins"},
        {"N018", "password"},          {"N028", "lock"},                 {"N047", "changeUser"},
        {"N057", "manual"},            {"N056", "quit"},
    };
    // An unknown code gives an empty string, and commandIcon turns that into a null icon.
    return byComponent.value(component);
}
