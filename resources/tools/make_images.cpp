// Draws the program's icons and pictures into resources/ once; the PNGs are committed, so the build never runs this.
// Build and run from this folder:
//   g++ -std=c++17 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images ..
// Glyphs use the CJK font of fonts-wqy-microhei.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

namespace {

// Painter colours are built before main runs. That works because a QColor parsed from a "#rrggbb"
// string needs no application object, unlike fonts and text.
const QColor ink("#555555");
const QColor accent("#00A289");
// Qt replaces a family that is not installed with another one and reports no error, so a changed
// look of the glyphs points to the fonts of the machine.
const QString glyphFamily = QStringLiteral("WenQuanYi Micro Hei");
// Root that save() resolves its names against. main sets it before the first picture is saved; a
// default QDir means the working directory.
QDir out;

// Gives the icon functions a transparent image, so that what lies outside their shapes stays
// see-through in the PNG. The premultiplied format is the one QPainter blends into most directly.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The QImage constructor leaves its pixels uninitialised, so without this fill random memory
    // would show around the shapes.
    img.fill(Qt::transparent);
    return img;
}

// Writes one picture below `out`; `name` may hold folders, as in images/button/ok.png, and its
// suffix selects the file format. A failed write is reported on stderr and the run goes on with
// the next picture.
void save(const QImage &img, const QString &name)
{
    const QString path = out.filePath(name);
    // QImage::save does not create folders, so the parent path is made first. mkpath also succeeds
    // when the path is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A filled triangle pointing in one direction, centred in a w x h image.
QImage arrow(int w, int h, char dir, const QColor &color, double size)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // `size` is the length of the triangle's base, and the tip stands half of that away from it.
    // For 'u' with size 8 in a 12 x 12 image, r is 4: the base runs from (2, 8) to (10, 8) and the
    // tip is at (6, 4).
    const double cx = w / 2.0, cy = h / 2.0, r = size / 2.0;
    QPolygonF t;
    switch (dir) {
    case 'u': t << QPointF(cx - r, cy + r / 2) << QPointF(cx + r, cy + r / 2) << QPointF(cx, cy - r / 2); break;
    case 'd': t << QPointF(cx - r, cy - r / 2) << QPointF(cx + r, cy - r / 2) << QPointF(cx, cy + r / 2); break;
    case 'l': t << QPointF(cx + r / 2, cy - r) << QPointF(cx + r / 2, cy + r) << QPointF(cx - r / 2, cy); break;
    // A letter other than u, d or l ends here and points right; main passes 'r' for it.
    default: t << QPointF(cx - r / 2, cy - r) << QPointF(cx - r / 2, cy + r) << QPointF(cx + r / 2, cy); break;
    }
    p.drawPolygon(t);
    return img;
}

// Draws the box first and the white mark over it. The state is compared as text, and anything but
// "unchecked" fills the box, so a misspelt state would give a filled box without a mark. Hovering
// changes only the border of the unchecked box, since a filled one has the accent border already.
QImage checkbox(const QString &state, bool hover)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the thin border on the middle of a pixel row instead of between
    // two, which keeps it crisp. The box spans 2.5 to 17.5 and so stays centred in the 20 pixels.
    const QRectF box(2.5, 2.5, 15, 15);
    const bool filled = state != QLatin1String("unchecked");
    p.setPen(QPen(hover || filled ? accent : QColor("#888888"), 1.2));
    p.setBrush(filled ? accent : QColor(Qt::white));
    p.drawRoundedRect(box, 2, 2);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == QLatin1String("checked")) {
        QPolygonF tick;
        // The tick's points lie inside the box with room for the 2.2 wide pen and its round ends.
        tick << QPointF(6, 10.2) << QPointF(9, 13.2) << QPointF(14.2, 7);
        p.drawPolyline(tick);
    } else if (state == QLatin1String("indeterminate")) {
        p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    }
    return img;
}

// Draws four dots in a row along the axis chosen by `vertical`, centred on the other axis.
QImage dots(int w, int h, bool vertical)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#888888"));
    for (int i = 0; i < 4; ++i) {
        // (i - 1.5) * 5 gives the offsets -7.5, -2.5, 2.5 and 7.5, which keeps the row centred.
        // With a length of 30 the dots sit at 7.5, 12.5, 17.5 and 22.5.
        const double along = (vertical ? h : w) / 2.0 + (i - 1.5) * 5;
        p.drawEllipse(vertical ? QPointF(w / 2.0, along) : QPointF(along, h / 2.0), 1.2, 1.2);
    }
    return img;
}

QImage sizeGrip()
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#888888"));
    // Starting the columns at 2 - row gives one, two and three dots per row, a triangle filling
    // the lower right corner. Row 0 has a dot at x = 13 only, row 2 has them at 5, 9 and 13.
    for (int row = 0; row < 3; ++row)
        for (int col = 2 - row; col < 3; ++col)
            p.drawEllipse(QPointF(5 + col * 4, 5 + row * 4), 1.1, 1.1);
    return img;
}

// A round badge with a white symbol drawn by `paint` in a 32 x 32 frame.
template <typename Paint> QImage badge(const QColor &color, Paint paint, int size = 32)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale makes the coordinates in `paint` independent of the image size: with size 64, a
    // point at (16, 16) lands on pixel (32, 32). It has to be set before anything is drawn.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    // This pen and brush are what `paint` starts with. A callback that draws an outline
    // (rectangle, ellipse or path) must switch the brush off, or its inside is filled white too.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    paint(p);
    return img;
}

// Tool icon: a rounded square in the group's colour with one white glyph.
QImage toolIcon(const QColor &color, const QString &glyph)
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The gradient uses the painter's coordinates and runs over the full height of the icon, from
    // a lighter tone at the top to the group's own colour at the bottom.
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, color.lighter(118));
    fill.setColorAt(1, color);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font(glyphFamily);
    font.setBold(true);
    // One character gets the large size, a longer text the small one so that it fits the square.
    // size() counts UTF-16 units, so a character outside the basic plane would count as two.
    font.setPixelSize(glyph.size() > 1 ? 14 : 21);
    p.setFont(font);
    p.setPen(Qt::white);
    // The rectangle is one pixel less high than the icon, which lifts the centred glyph by half a
    // pixel.
    p.drawText(QRectF(0, 0, 32, 31), Qt::AlignCenter, glyph);
    return img;
}

// The program's mark: a table on the bright gradient.
QImage logo(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below belong to a 64 x 64 frame. welcomePicture asks for 160 and gets them
    // scaled by 2.5 as vector shapes, sharper than an enlarged image.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor("#00ADF3"));
    fill.setColorAt(1, QColor("#00E37C"));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(13, 14, 38, 36), 3, 3);
    p.setBrush(QColor("#00A289"));
    // Painted after the white table because it covers the table's top 9 units, including the two
    // rounded corners there.
    p.drawRect(QRectF(13, 14, 38, 9));
    p.setPen(QPen(QColor("#00A289"), 2));
    // The title band ends at y = 23, so the lines fall on 32 and 41 and leave three rows of 9
    // units down to the table's edge at 50.
    for (int i = 1; i < 3; ++i)
        p.drawLine(QPointF(13, 23 + i * 9), QPointF(51, 23 + i * 9));
    // The column lines start at 23 to leave the title band whole. They split the 38 units of width
    // into 13, 12 and 13.
    p.drawLine(QPointF(26, 23), QPointF(26, 50));
    p.drawLine(QPointF(38, 23), QPointF(38, 50));
    return img;
}

// Composes the logo and two lines of text on an opaque white ground. It uses no alpha channel
// because main saves the result as JPEG, which cannot store one.
QImage welcomePicture()
{
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The target has the same size as the logo, so the image is copied without resampling; 70
    // pixels remain on either side of it.
    p.drawImage(QRect(70, 36, 160, 160), logo(160));
    QFont font(glyphFamily);
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor("#00A289"));
    p.drawText(QRect(0, 206, 300, 48), Qt::AlignCenter, QStringLiteral("Tabulon"));
    font.setPixelSize(20);
    font.setBold(false);
    // The painter keeps its own copy of the font, so the new size and weight take effect only when
    // the font is set again.
    p.setFont(font);
    p.setPen(QColor("#555555"));
    p.drawText(QRect(0, 250, 300, 30), Qt::AlignCenter, QStringLiteral("表格批量处理程序"));
    return img;
}


// A small sheet of rows x cols cells at (x, y), its cells `cell` wide and 12 high, filled in `color`.
void drawGrid(QPainter &p, double x, double y, int rows, int cols, const QColor &color, double cell = 16)
{
    // The painter's pen and brush stay changed after the call, so a caller that goes on drawing
    // has to set its own.
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(color.lighter(150));
    // Cells are placed exactly one cell width and 12 units apart, so neighbours share their
    // border. A 2 x 2 grid at (4, 4) with the default width reaches to (36, 28).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.drawRect(QRectF(x + c * cell, y + r * 12, cell, 12));
}

// Draws a shaft from the first point to the second and two short strokes at the second point as
// the head. Like drawGrid, it leaves its pen set on the painter.
void drawArrow(QPainter &p, double x1, double y1, double x2, double y2)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    // The line runs backwards, from the tip to the start, because setLength and setAngle keep a
    // line's first point fixed: both wings stay attached to the tip. For an arrow pointing right,
    // line.angle() is 180 and the wings lie at 210 and 150 degrees.
    const QLineF line(QPointF(x2, y2), QPointF(x1, y1));
    QLineF wing = line;
    // The head has a fixed length, so long and short arrows get the same one.
    wing.setLength(6);
    for (double angle : {30.0, -30.0}) {
        QLineF side = wing;
        side.setAngle(line.angle() + angle);
        p.drawLine(side);
    }
}

// Merging pictures of the merge-sheets dialog: two sheets turned into one, stacked or side by side.
QImage mergeDirection(bool stacked)
{
    QImage img = canvas(150, 60);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor a("#5DADE2"), b("#F5B041");
    // Each source sheet has its own colour, and the result repeats the colours to show where its
    // cells came from.
    drawGrid(p, 4, 4, 2, 2, a);
    drawGrid(p, 4, 34, 2, 2, b);
    drawArrow(p, 44, 30, 68, 30);
    if (stacked) {
        drawGrid(p, 80, 6, 2, 2, a);
        // y = 30 is 6 plus two rows of 12, so the second block touches the first and both read as
        // one sheet.
        drawGrid(p, 80, 30, 2, 2, b);
    } else {
        drawGrid(p, 80, 18, 2, 2, a);
        // x = 112 is 80 plus two cells of 16, so here the blocks touch at their sides.
        drawGrid(p, 112, 18, 2, 2, b);
    }
    return img;
}

// Merge modes: 1 all sheets into one sheet, 2 one sheet per name in one workbook, 3 one workbook per name.
QImage mergeMode(int mode)
{
    QImage img = canvas(220, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor a("#5DADE2"), b("#F5B041");
    // The four inputs form two columns with the same pair of colours in each. Modes 2 and 3 show
    // one block per colour on the right, mode 1 a single sheet.
    drawGrid(p, 4, 2, 1, 2, a, 12);
    drawGrid(p, 4, 22, 1, 2, b, 12);
    drawGrid(p, 36, 2, 1, 2, a, 12);
    drawGrid(p, 36, 22, 1, 2, b, 12);
    drawArrow(p, 72, 20, 100, 20);
    if (mode == 1) {
        drawGrid(p, 112, 2, 3, 2, a, 12);
    } else {
        drawGrid(p, 112, 4, 2, 2, a, 12);
        drawGrid(p, 150, 4, 2, 2, b, 12);
        // drawGrid left its own pen and a filling brush behind. Both are replaced here, as a
        // filled frame would cover the grids drawn before it. One solid frame from x = 108 to 182
        // holds both grids in mode 2; otherwise each grid gets a dashed frame of its own.
        p.setPen(QPen(ink, 1, mode == 2 ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        if (mode == 2)
            p.drawRoundedRect(QRectF(108, 1, 74, 34), 4, 4);
        else
            for (double x : {108.0, 146.0})
                p.drawRoundedRect(QRectF(x, 1, 34, 34), 4, 4);
    }
    return img;
}

// How titles of several rows are matched: the texts of a column's title cells form its key; equal keys share
// an output column whatever their order.
QImage autoHeadPicture()
{
    QImage img(770, 360, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(glyphFamily);
    font.setPixelSize(16);
    p.setFont(font);
    // Draws one table with a column per entry of `heads`, whose "upper/lower" text is split over
    // two title rows; two empty data rows follow. Cells are 70 x 30, so a table is 120 high.
    const auto table = [&](double x, double y, const QStringList &heads, const QColor &color) {
        for (int c = 0; c < heads.size(); ++c) {
            const QStringList parts = heads.at(c).split('/');
            for (int r = 0; r < 2; ++r) {
                const QRectF cell(x + c * 70, y + r * 30, 70, 30);
                p.setPen(QPen(color.darker(140), 1));
                p.setBrush(r < 2 ? color.lighter(160) : Qt::white);
                p.drawRect(cell);
                p.setPen(ink);
                // value() gives an empty string when an entry has no second part, where at() would
                // go out of range.
                p.drawText(cell, Qt::AlignCenter, parts.value(r));
            }
            for (int r = 2; r < 4; ++r) {
                p.setPen(QPen(color.darker(140), 1));
                p.setBrush(Qt::white);
                p.drawRect(QRectF(x + c * 70, y + r * 30, 70, 30));
            }
        }
    };
    // The two inputs share two titles in different positions, so their six columns become four in
    // the result: the shared ones appear once and the second table's own title comes last.
    table(30, 60, {"姓名/甲", "金额/乙", "日期/丙"}, QColor("#5DADE2"));
    table(30, 220, {"日期/丙", "姓名/甲", "备注/丁"}, QColor("#F5B041"));
    drawArrow(p, 270, 180, 340, 180);
    table(370, 140, {"姓名/甲", "金额/乙", "日期/丙", "备注/丁"}, QColor("#58D68D"));
    p.setPen(ink);
    p.drawText(QRectF(30, 20, 720, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("标题区域每列的文字组成关键字，关键字相同的列合并到同一列"));
    return img;
}

// The totals tool's examples: a small sheet with a total row under its data, or a total column beside it, the
// totals in bold between borders.
QImage totalsPicture(bool row)
{
    QImage img(300, 230, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(glyphFamily);
    font.setPixelSize(13);
    const QStringList heads = {QStringLiteral("姓名"), QStringLiteral("一月"), QStringLiteral("二月"),
                               QStringLiteral("三月")};
    // One inner list per data row, one number per month. Both variants of the picture use these
    // numbers, so their totals can be compared.
    const QList<QList<int>> values = {{12, 30, 25}, {18, 22, 40}, {9, 15, 21}, {27, 11, 16}};
    // The total takes an extra row or an extra column: 4 columns by 6 rows (title, four data rows,
    // total), or 5 columns by 5 rows.
    const int columns = row ? 4 : 5;
    const int rows = row ? 6 : 5;
    // The table is centred from its own size: with a total row it measures 224 x 168 and starts at
    // (38, 31), with a total column 280 x 140 and starts at (10, 45).
    const double w = 56, h = 28, x0 = (300 - columns * w) / 2, y0 = (230 - rows * h) / 2;
    const QColor head("#D6EAF8"), total("#FDEBD0");
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x0 + c * w, y0 + r * h, w, h);
            // In the column variant this also holds for the title cell of the total column. The
            // fill below tests r == 0 first, so that cell keeps the title's ground but gets the
            // total's text colour.
            const bool isTotal = row ? r == rows - 1 : c == columns - 1;
            p.setPen(QPen(QColor("#8899AA"), 1));
            p.setBrush(r == 0 ? head : isTotal ? total : QColor(Qt::white));
            p.drawRect(cell);
            QString text;
            // The order of the tests matters: title row, total row and name column are dealt with
            // before the plain numbers, where r - 1 and c - 1 skip the titles and names. `heads`
            // has four entries, so a fifth column must not index it. The first month's total is 12
            // + 18 + 9 + 27 = 66, the first person's 12 + 30 + 25 = 67.
            if (r == 0)
                text = c < 4 ? heads.at(c) : QStringLiteral("合计");
            else if (row && r == rows - 1)
                text = c == 0 ? QStringLiteral("合计") : QString::number(values[0][c - 1] + values[1][c - 1]
                                                                          + values[2][c - 1] + values[3][c - 1]);
            else if (c == 0)
                text = QStringLiteral("员工%1").arg(r);
            else if (c < 4)
                text = QString::number(values[r - 1][c - 1]);
            else
                text = QString::number(values[r - 1][0] + values[r - 1][1] + values[r - 1][2]);
            // Working on a copy keeps the bold of one cell from carrying over to the next.
            QFont cellFont = font;
            cellFont.setBold(isTotal || r == 0);
            p.setFont(cellFont);
            p.setPen(isTotal ? QColor("#C0392B") : ink);
            p.drawText(cell, Qt::AlignCenter, text);
        }
    }
    return img;
}

// The unpivot tool's examples: a small table before and after the unpivot, with one title row (months as columns)
// or with two (the months merged over two product columns each).
QImage unpivotPicture(bool single)
{
    QImage img(560, 170, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(glyphFamily);
    font.setPixelSize(12);
    p.setFont(font);
    const QColor head("#D6EAF8"), grid("#8899AA");
    // The two-title variant has a source table of five columns and needs narrower cells: from x =
    // 10 it ends at 230, just before its arrow at 240.
    const double w = single ? 48 : 44, h = 22;
    // One table: cells given row by row; a cell "<" continues the one on its left, "^" the one above (merged).
    const auto table = [&](double x, double y, const QList<QStringList> &rows, int headRows) {
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QString text = rows.at(r).at(c);
                // A marker cell draws nothing, because the cell it continues has already painted a
                // rectangle over its place.
                if (text == QLatin1String("<") || text == QLatin1String("^"))
                    continue;
                // The extent of a merged cell is found by counting the markers after it, to the
                // right in its row and down in its column. A month followed by one "<" becomes 88
                // wide at a cell width of 44; the first title with a "^" below it becomes 44 high.
                int span = 1, down = 1;
                while (c + span < rows.at(r).size() && rows.at(r).at(c + span) == QLatin1String("<"))
                    ++span;
                // value() returns an empty string for a row that is too short, which ends the
                // count.
                while (r + down < rows.size() && rows.at(r + down).value(c) == QLatin1String("^"))
                    ++down;
                const QRectF cell(x + c * w, y + r * h, w * span, h * down);
                p.setPen(QPen(grid, 1));
                p.setBrush(r < headRows ? head : QColor(Qt::white));
                p.drawRect(cell);
                p.setPen(ink);
                p.drawText(cell, Qt::AlignCenter, text);
            }
        }
    };
    // The numbers are the same on both sides of the arrow. Two people with two months each give
    // four result rows; in the other variant it is one person with two months of two products.
    if (single) {
        table(20, 40, {{"人员", "1月", "2月"}, {"张三", "100", "200"}, {"李四", "300", "400"}}, 1);
        drawArrow(p, 180, 80, 240, 80);
        table(260, 40, {{"人员", "月份", "金额"}, {"张三", "1月", "100"}, {"张三", "2月", "200"},
                        {"李四", "1月", "300"}, {"李四", "2月", "400"}}, 1);
    } else {
        table(10, 40, {{"人员", "1月", "<", "2月", "<"}, {"^", "产品A", "产品B", "产品A", "产品B"},
                       {"张三", "100", "200", "300", "400"}}, 2);
        drawArrow(p, 240, 80, 290, 80);
        table(300, 40, {{"人员", "月份", "产品", "金额"}, {"张三", "1月", "产品A", "100"},
                        {"张三", "1月", "产品B", "200"}, {"张三", "2月", "产品A", "300"},
                        {"张三", "2月", "产品B", "400"}}, 1);
    }
    p.setPen(ink);
    // The caption has to agree with the tables above: the column letters name the source columns
    // that hold numbers, and the new column names are the titles the result table adds.
    p.drawText(QRectF(10, 6, 540, 26), Qt::AlignLeft | Qt::AlignVCenter,
               single ? QStringLiteral("标题行数量：1，要转换的列：B-C，新增的列名：月份;金额")
                      : QStringLiteral("标题行数量：2，要转换的列：B-E，新增的列名：月份;产品;金额"));
    return img;
}

// `name` becomes the file name of the icon and `glyph` is the UTF-8 text drawn on it. Both are
// plain pointers that own nothing; main fills them with string literals, which live as long as the
// program.
struct Tool {
    const char *name;
    const char *glyph;
};

struct Group {
    const char *color;
    QList<Tool> tools;
};

} // namespace

int main(int argc, char **argv)
{
    // Fonts and text drawing in Qt need a live QGuiApplication, so it is created before any
    // picture is drawn.
    QGuiApplication app(argc, argv);
    // The output root comes from the first argument. Without one it is the parent of the working
    // directory, not of the program's own folder.
    out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".."));

    // Arrows of headers, scroll bars, tabs, combo boxes and spin boxes.
    const struct { const char *name; char dir; } arrows[] = {
        {"top", 'u'}, {"bottom", 'd'}, {"left", 'l'}, {"right", 'r'}};
    for (const auto &a : arrows) {
        save(arrow(12, 12, a.dir, ink, 8), QStringLiteral("images/%1.png").arg(a.name));
        save(arrow(12, 12, a.dir, accent, 8), QStringLiteral("images/%1_hover.png").arg(a.name));
    }
    save(arrow(16, 16, 'd', ink, 9), QStringLiteral("images/comboBox.png"));
    save(arrow(10, 10, 'u', ink, 7), QStringLiteral("images/up.png"));
    save(arrow(10, 10, 'd', ink, 7), QStringLiteral("images/down.png"));
    // The word chooses the drawing and also goes into the file name, so it must be spelt as
    // checkbox() compares it.
    for (const char *state : {"unchecked", "checked", "indeterminate"}) {
        save(checkbox(QLatin1String(state), false), QStringLiteral("images/checkbox_%1.png").arg(state));
        save(checkbox(QLatin1String(state), true), QStringLiteral("images/checkbox_%1_hover.png").arg(state));
    }
    // Qt calls a splitter horizontal when its panes lie side by side. Its handle is then a tall,
    // narrow strip, so the dots run vertically.
    save(dots(6, 30, true), QStringLiteral("images/splitter_horizontal.png"));
    save(dots(30, 6, false), QStringLiteral("images/splitter_vertical.png"));
    save(sizeGrip(), QStringLiteral("images/sizegrip.png"));

    // Buttons.
    save(badge(QColor("#27AE60"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF() << QPointF(9, 16.5) << QPointF(14, 21.5) << QPointF(23, 11));
         }),
         QStringLiteral("images/button/ok.png"));
    save(badge(accent, [](QPainter &p) {
             // Without this, the badge's 3 wide white pen would outline the triangle, making it
             // larger and its corners round.
             p.setPen(Qt::NoPen);
             p.drawPolygon(QPolygonF() << QPointF(12.5, 9) << QPointF(12.5, 23) << QPointF(23.5, 16));
         }, 64),
         QStringLiteral("images/button/start.png"));
    for (char dir : {'l', 'r'}) {
        save(badge(QColor("#9A9A9A"), [dir](QPainter &p) {
                 p.setBrush(Qt::NoBrush);
                 // The two chevrons mirror each other about the centre at x = 16: 18.5 and 13.5
                 // add up to 32, and so do 11.5 and 20.5.
                 const double x = dir == 'l' ? 18.5 : 13.5, tip = dir == 'l' ? 11.5 : 20.5;
                 p.drawPolyline(QPolygonF() << QPointF(x, 9) << QPointF(tip, 16) << QPointF(x, 23));
             }),
             dir == 'l' ? QStringLiteral("images/button/left.png") : QStringLiteral("images/button/right.png"));
    }
    save(badge(QColor("#2D7DD2"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(16, 7.5), QPointF(16, 19));
             p.drawPolyline(QPolygonF() << QPointF(11, 14.5) << QPointF(16, 19.5) << QPointF(21, 14.5));
             p.drawLine(QPointF(9.5, 24), QPointF(22.5, 24));
         }),
         QStringLiteral("images/button/download.png"));
    save(badge(QColor("#E67E22"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
             // Eight short rays, 45 degrees apart, around the ring. The origin is moved to the
             // centre before rotating, so that the rays turn about it, and save/restore keeps the
             // turns from adding up. A ray runs from 8 to 10.5 units out, clear of the ring's
             // radius of 5.5.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(16, 16);
                 p.rotate(i * 45);
                 p.drawLine(QPointF(0, -8), QPointF(0, -10.5));
                 p.restore();
             }
         }),
         QStringLiteral("images/button/check.png"));
    save(badge(QColor("#2D7DD2"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(9, 12), QPointF(22, 12));
             p.drawPolyline(QPolygonF() << QPointF(18.5, 8.5) << QPointF(22, 12) << QPointF(18.5, 15.5));
             p.drawLine(QPointF(23, 20), QPointF(10, 20));
             p.drawPolyline(QPolygonF() << QPointF(13.5, 16.5) << QPointF(10, 20) << QPointF(13.5, 23.5));
         }),
         QStringLiteral("images/button/trans.png"));
    save(badge(QColor("#27AE60"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(16, 9), QPointF(16, 23));
             p.drawLine(QPointF(9, 16), QPointF(23, 16));
         }),
         QStringLiteral("images/button/add.png"));
    save(badge(QColor("#2D7DD2"), [](QPainter &p) {
             // An arrow entering an open tray.
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF() << QPointF(9, 17) << QPointF(9, 23) << QPointF(23, 23) << QPointF(23, 17));
             p.drawLine(QPointF(16, 7.5), QPointF(16, 18.5));
             p.drawPolyline(QPolygonF() << QPointF(12, 14.5) << QPointF(16, 18.5) << QPointF(20, 14.5));
         }),
         QStringLiteral("images/button/import.png"));
    save(badge(QColor("#1D7044"), [](QPainter &p) {
             // A sheet's grid behind a bold X: a workbook.
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(9, 9, 14, 14));
             // The diagonals get a thinner pen than the badge's default, set only after the square
             // has been drawn with that default.
             p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawLine(QPointF(12, 12), QPointF(20, 20));
             p.drawLine(QPointF(20, 12), QPointF(12, 20));
         }),
         QStringLiteral("images/button/xlsx.png"));
    save(badge(QColor("#8E44AD"), [](QPainter &p) {
             // "fx": a hooked f and a small x.
             p.setBrush(Qt::NoBrush);
             QPainterPath f;
             f.moveTo(16, 9.5);
             f.cubicTo(13, 8.5, 12, 10.5, 12, 13);
             f.lineTo(12, 23.5);
             // drawPath fills even an open path with the current brush, so the brush must be off
             // here or the hook of the letter would become a white patch.
             p.drawPath(f);
             p.drawLine(QPointF(9.5, 15), QPointF(15, 15));
             p.drawLine(QPointF(17, 16.5), QPointF(23, 23.5));
             p.drawLine(QPointF(23, 16.5), QPointF(17, 23.5));
         }),
         QStringLiteral("images/button/formula.png"));
    save(badge(QColor("#2D7DD2"), [](QPainter &p) {
             // Two arrows passing each other: the sides swap.
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(11, 9), QPointF(11, 23));
             p.drawPolyline(QPolygonF() << QPointF(7.5, 12.5) << QPointF(11, 9) << QPointF(14.5, 12.5));
             p.drawLine(QPointF(21, 23), QPointF(21, 9));
             p.drawPolyline(QPolygonF() << QPointF(17.5, 19.5) << QPointF(21, 23) << QPointF(24.5, 19.5));
         }),
         QStringLiteral("images/button/guest.png"));
    save(badge(QColor("#27AE60"), [](QPainter &p) {
             // Two ticks, one over the other.
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF() << QPointF(8.5, 11.5) << QPointF(12, 15) << QPointF(18.5, 8.5));
             p.drawPolyline(QPolygonF() << QPointF(12.5, 18.5) << QPointF(16, 22) << QPointF(23.5, 14.5));
         }),
         QStringLiteral("images/button/select_all.png"));
    save(badge(QColor("#9A9A9A"), [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(11, 11), QPointF(21, 21));
             p.drawLine(QPointF(21, 11), QPointF(11, 21));
         }),
         QStringLiteral("images/button/clear.png"));
    save(badge(QColor("#C0392B"), [](QPainter &p) {
             // A row taking a value from the side: an arrow into a bar.
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(8, 16), QPointF(18, 16));
             p.drawPolyline(QPolygonF() << QPointF(14.5, 12.5) << QPointF(18, 16) << QPointF(14.5, 19.5));
             p.drawLine(QPointF(23, 9.5), QPointF(23, 22.5));
         }),
         QStringLiteral("images/button/reference.png"));

    // Tool icons, coloured by group. The name is the icon key of the tool tree.
    const QList<Group> groups = {
        {"#00A289", {{"UnionBook", "簿"}, {"UnionSheet", "表"}, {"CsvUnion", "C"}}},
        {"#E67E22", {{"SplitBook", "簿"}, {"SplitSheet", "拆"}, {"CsvSplit", "C"}}},
        {"#2D7DD2", {{"SaveAs", "存"}, {"CsvConvert", "码"}, {"UnionRows", "并"}, {"SplitRows", "分"},
                     {"PivotTable", "透"}, {"PivotCancel", "维"}, {"TransTable", "转"}}},
        {"#8E44AD", {{"DataToolBox", "列"}, {"DiffColumn", "比"}, {"DiffSheet", "对"}}},
        {"#C0392B", {{"VLookup", "引"}, {"GroupStat", "统"}}},
        {"#16A085", {{"CreateExcel", "建"}, {"CreateWord", "W"}, {"CreateSheet", "空"}, {"CreateDir", "夹"},
                     {"RemoveDir", "删"}}},
        {"#34495E", {{"PrintSet", "页"}, {"PrintExcel", "印"}}},
        {"#D35400", {{"LoseWeight", "减"}, {"RemoveEmpty", "空"}, {"ReplaceCell", "替"}, {"FormulaEdit", "式"},
                     {"FormulaClear", "清"}, {"InsertHead", "头"}, {"AppendSum", "Σ"}, {"InsertCell", "插"},
                     {"RemoveCell", "删"}, {"HideCell", "隐"}, {"ShowCell", "显"}, {"PasswordSetup", "密"},
                     {"FontColor", "色"}}},
        {"#27AE60", {{"InsertSheet", "插"}, {"RenameSheet", "名"}, {"RemoveSheet", "删"}, {"HideSheet", "隐"},
                     {"ShowSheet", "显"}}},
        {"#2980B9", {{"ExtrFileInfo", "文"}, {"ExtrSheetInfo", "信"}, {"ExtrPos", "位"}, {"ExtrCell", "行"},
                     {"ExtrUnique", "唯"}, {"ExtrWordTable", "W"}}},
        {"#7F8C8D", {{"SpanCells", "合"}, {"SpanCancel", "拆"}, {"SpanSum", "Σ"}, {"DiffColor", "间"}}},
    };
    // The glyphs are decoded explicitly as UTF-8, so this source file must stay saved in that
    // encoding. Tool names must differ across all groups, since the icons share one folder and a
    // repeated name would overwrite the earlier file.
    for (const Group &group : groups)
        for (const Tool &tool : group.tools)
            save(toolIcon(QColor(group.color), QString::fromUtf8(tool.glyph)),
                 QStringLiteral("images/app/%1.png").arg(tool.name));
    save(toolIcon(QColor("#9A9A9A"), QStringLiteral("表")), QStringLiteral("images/app/item.png"));


    // Pictures of the merge-sheets dialog.
    save(mergeDirection(true), QStringLiteral("images/desc/vertical.png"));
    save(mergeDirection(false), QStringLiteral("images/desc/horizontal.png"));
    // mergeMode tells only 1 and 2 apart from the rest, so a further number would repeat the
    // picture of mode 3.
    for (int mode = 1; mode <= 3; ++mode)
        save(mergeMode(mode), QStringLiteral("images/desc/unionType%1.png").arg(mode));
    save(autoHeadPicture(), QStringLiteral("images/desc/AutoHead.png"));
    save(totalsPicture(true), QStringLiteral("images/desc/AppendRows.png"));
    save(totalsPicture(false), QStringLiteral("images/desc/AppendColumns.png"));
    save(unpivotPicture(true), QStringLiteral("images/desc/Pivot1.png"));
    save(unpivotPicture(false), QStringLiteral("images/desc/Pivot2.png"));

    save(logo(64), QStringLiteral("Tabulon.png"));
    QImage picture = welcomePicture();
    const QString picturePath = out.filePath(QStringLiteral("WeiXinHao.jpg"));
    // Saved directly and not through save(), which passes no quality. The folder exists by now, as
    // saving the logo just before has created the output root.
    if (!picture.save(picturePath, "JPG", 85))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picturePath));
    return 0;
}
