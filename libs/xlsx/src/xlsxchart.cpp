// The chart part of a chart of the common kinds, in the order the schema gives each element.
#include "xlsxchart.h"
#include "xlsxworkbook_p.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace Xlsx {

namespace {

const QString chartNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString relNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
constexpr int CategoryAxis = 500000, ValueAxis = 500001;

// Writes the commonest form in a chart part, an empty element whose setting is in its val
// attribute.
void value(QXmlStreamWriter &w, const QString &name, const QString &val)
{
    w.writeEmptyElement(name);
    w.writeAttribute(QStringLiteral("val"), val);
}

// Serves the chart and its axes alike: the text becomes one paragraph with one run, and the
// overlay of 0 keeps the title from lying over the plot.
void title(QXmlStreamWriter &w, const QString &text)
{
    w.writeStartElement(QStringLiteral("c:title"));
    w.writeStartElement(QStringLiteral("c:tx"));
    w.writeStartElement(QStringLiteral("c:rich"));
    w.writeEmptyElement(QStringLiteral("a:bodyPr"));
    w.writeEmptyElement(QStringLiteral("a:lstStyle"));
    w.writeStartElement(QStringLiteral("a:p"));
    w.writeStartElement(QStringLiteral("a:r"));
    w.writeTextElement(QStringLiteral("a:t"), text);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    value(w, QStringLiteral("c:overlay"), QStringLiteral("0"));
    w.writeEndElement();
}

// A reference to cells: "c:strRef" or "c:numRef" around its formula.
void reference(QXmlStreamWriter &w, const QString &outer, const QString &kind, const QString &formula)
{
    // No cached values are written beside the formula, so a program that opens the chart has to
    // take them from the cells.
    w.writeStartElement(outer);
    w.writeStartElement(kind);
    w.writeTextElement(QStringLiteral("c:f"), formula);
    w.writeEndElement();
    w.writeEndElement();
}

// Columns and bars share one chart element and differ in its direction, so most choices treat them
// as one kind.
bool isBar(Chart::Kind kind) { return kind == Chart::Column || kind == Chart::Bar; }
bool isRound(Chart::Kind kind) { return kind == Chart::Pie || kind == Chart::Doughnut; }
bool isRadar(Chart::Kind kind) { return kind == Chart::Radar || kind == Chart::FilledRadar; }

// `index` is the position in the whole chart, not in the group, which keeps c:idx and c:order
// unique when several groups are drawn together.
void series(QXmlStreamWriter &w, const Chart::Group &group, const ChartSeries &s, int index)
{
    w.writeStartElement(QStringLiteral("c:ser"));
    value(w, QStringLiteral("c:idx"), QString::number(index));
    value(w, QStringLiteral("c:order"), QString::number(index));
    // A cell reference wins over a literal name; with neither, no c:tx is written and the name is
    // left to the reading program.
    if (!s.nameCell.isEmpty()) {
        reference(w, QStringLiteral("c:tx"), QStringLiteral("c:strRef"), s.nameCell);
    } else if (!s.name.isEmpty()) {
        w.writeStartElement(QStringLiteral("c:tx"));
        w.writeTextElement(QStringLiteral("c:v"), s.name);
        w.writeEndElement();
    }
    // Lines without markers say so; with them, the suite chooses each series' marker.
    if (group.kind == Chart::Scatter || ((group.kind == Chart::Line || group.kind == Chart::Radar) && !group.markers)) {
        // Scatter series get circles whatever group.markers says.
        w.writeStartElement(QStringLiteral("c:marker"));
        value(w, QStringLiteral("c:symbol"), group.kind == Chart::Scatter ? QStringLiteral("circle") : QStringLiteral("none"));
        w.writeEndElement();
    }
    // Keeps negative bars in the fill of their series instead of an inverted one.
    if (isBar(group.kind))
        value(w, QStringLiteral("c:invertIfNegative"), QStringLiteral("0"));
    const bool scatter = group.kind == Chart::Scatter;
    // Categories are optional. A scatter chart has numbers on both axes, so its categories become
    // x values and are referenced as numbers rather than as text.
    if (!s.categories.isEmpty())
        reference(w, scatter ? QStringLiteral("c:xVal") : QStringLiteral("c:cat"),
                  scatter ? QStringLiteral("c:numRef") : QStringLiteral("c:strRef"), s.categories);
    reference(w, scatter ? QStringLiteral("c:yVal") : QStringLiteral("c:val"), QStringLiteral("c:numRef"), s.values);
    // Asks for straight segments between the points instead of a smoothed curve.
    if (group.kind == Chart::Line || scatter)
        value(w, QStringLiteral("c:smooth"), QStringLiteral("0"));
    w.writeEndElement();
}

// The ids of a pair of axes: the first pair, or the second one on the other side.
int categoryAxisId(bool secondary) { return secondary ? CategoryAxis + 2 : CategoryAxis; }
// The second pair gets 500002 and 500003. A group, its axes and their c:crossAx must all take ids
// from these two functions, or the chart refers to axes it doesn't have.
int valueAxisId(bool secondary) { return secondary ? ValueAxis + 2 : ValueAxis; }

// One axis of the pair the group `group` (the first group on those axes) is drawn on. The second pair's category
// axis is not shown, and its value axis stands on the right (at the top for bars), where the categories end.
void axis(QXmlStreamWriter &w, bool category, const Chart::Group &group, const QString &text)
{
    const bool scatter = group.kind == Chart::Scatter;
    const bool bar = group.kind == Chart::Bar;
    const bool secondary = group.secondary;
    // A scatter chart has two value axes, as its x positions are numbers and not labels.
    w.writeStartElement(category && !scatter ? QStringLiteral("c:catAx") : QStringLiteral("c:valAx"));
    value(w, QStringLiteral("c:axId"), QString::number(category ? categoryAxisId(secondary) : valueAxisId(secondary)));
    w.writeStartElement(QStringLiteral("c:scaling"));
    value(w, QStringLiteral("c:orientation"), QStringLiteral("minMax"));
    w.writeEndElement();
    // The second category axis is written although it is hidden, because the second value axis
    // names it as the axis it crosses.
    value(w, QStringLiteral("c:delete"), secondary && category ? QStringLiteral("1") : QStringLiteral("0"));
    // Horizontal bars put the categories on the left and the values at the bottom.
    QString position = category != bar ? QStringLiteral("b") : QStringLiteral("l");
    if (secondary && !category)
        position = bar ? QStringLiteral("t") : QStringLiteral("r");
    // Columns thus have categories at "b" and values at "l", bars the reverse. A second value axis
    // moves across to "r", or to "t" for bars.
    value(w, QStringLiteral("c:axPos"), position);
    // The first value axis alone draws gridlines, so two scales don't lay two grids over each
    // other.
    if (!category && !secondary)
        w.writeEmptyElement(QStringLiteral("c:majorGridlines"));
    if (!text.isEmpty())
        title(w, text);
    // Axes that show numbers need a number format; sourceLinked takes it from the cells the values
    // come from.
    if (!category || scatter) {
        w.writeEmptyElement(QStringLiteral("c:numFmt"));
        w.writeAttribute(QStringLiteral("formatCode"), QStringLiteral("General"));
        w.writeAttribute(QStringLiteral("sourceLinked"), QStringLiteral("1"));
    }
    value(w, QStringLiteral("c:majorTickMark"), QStringLiteral("out"));
    value(w, QStringLiteral("c:minorTickMark"), QStringLiteral("none"));
    value(w, QStringLiteral("c:tickLblPos"), QStringLiteral("nextTo"));
    // The partner always comes from the same pair, so each axis of a pair names the other.
    value(w, QStringLiteral("c:crossAx"), QString::number(category ? valueAxisId(secondary) : categoryAxisId(secondary)));
    // "max" sets the second value axis at the far end of its categories, opposite the first one.
    value(w, QStringLiteral("c:crosses"), secondary && !category ? QStringLiteral("max") : QStringLiteral("autoZero"));
    // The closing elements differ by axis type, so this test must stay the same as the one that
    // chose c:catAx above.
    if (category && !scatter) {
        value(w, QStringLiteral("c:auto"), QStringLiteral("1"));
        value(w, QStringLiteral("c:lblAlgn"), QStringLiteral("ctr"));
        value(w, QStringLiteral("c:lblOffset"), QStringLiteral("100"));
        value(w, QStringLiteral("c:noMultiLvlLbl"), QStringLiteral("0"));
    } else {
        // "midCat" lets areas and points start on the axis itself, while "between" leaves half a
        // category free at each end, which bars need.
        value(w, QStringLiteral("c:crossBetween"), scatter || group.kind == Chart::Area ? QStringLiteral("midCat")
                                                                                        : QStringLiteral("between"));
    }
    w.writeEndElement();
}

// For groups that aren't stacked the word depends on the kind: "clustered" belongs to bar charts,
// the others say "standard".
QString groupingText(const Chart::Group &group)
{
    switch (group.grouping) {
    case Chart::Stacked: return QStringLiteral("stacked");
    case Chart::Percent: return QStringLiteral("percentStacked");
    default: return isBar(group.kind) ? QStringLiteral("clustered") : QStringLiteral("standard");
    }
}

// The element of one chart group, with its series (numbered across the chart).
void chartGroup(QXmlStreamWriter &w, const Chart &chart, const QVector<Chart::Group> &groups, int index)
{
    const Chart::Group &group = groups.at(index);
    // Indexed by Chart::Kind, so the entries must follow the order of its values, and a new kind
    // needs its entry here, or the lookup reads past the end.
    static const char *const elements[] = {"c:barChart", "c:barChart", "c:lineChart", "c:pieChart", "c:areaChart",
                                           "c:scatterChart", "c:doughnutChart", "c:radarChart", "c:radarChart"};
    w.writeStartElement(QLatin1String(elements[group.kind]));
    // This stands apart from the chain below: a bar group gets its direction here and then its
    // grouping from the chain's last branch.
    if (isBar(group.kind))
        value(w, QStringLiteral("c:barDir"), group.kind == Chart::Bar ? QStringLiteral("bar") : QStringLiteral("col"));
    if (group.kind == Chart::Scatter)
        value(w, QStringLiteral("c:scatterStyle"), QStringLiteral("lineMarker"));
    else if (isRadar(group.kind))
        value(w, QStringLiteral("c:radarStyle"), group.kind == Chart::FilledRadar ? QStringLiteral("filled")
                                                  : group.markers                 ? QStringLiteral("marker")
                                                                                  : QStringLiteral("standard"));
    else if (!isRound(group.kind))
        value(w, QStringLiteral("c:grouping"), groupingText(group));
    // The slices of a pie or doughnut belong to one series, so they need a colour each; elsewhere
    // a series keeps a single colour.
    value(w, QStringLiteral("c:varyColors"), isRound(group.kind) ? QStringLiteral("1") : QStringLiteral("0"));
    for (int k = 0; k < chart.series.size(); ++k) {
        // The group number is clamped, so each series lands in exactly one group: with two groups,
        // 5 goes to the last and -1 to the first.
        if (qBound(0, chart.series.at(k).group, groups.size() - 1) == index)
            series(w, group, chart.series.at(k), k);
    }
    if (isBar(group.kind)) {
        // The gap is a percentage of the bar width. An overlap of 100 puts the parts of a stack on
        // one another, where they would otherwise stand side by side.
        value(w, QStringLiteral("c:gapWidth"), QStringLiteral("150"));
        if (group.grouping != Chart::Standard)
            value(w, QStringLiteral("c:overlap"), QStringLiteral("100"));
    }
    // Allows markers for the group as a whole; series without them have already said "none" for
    // themselves.
    if (group.kind == Chart::Line)
        value(w, QStringLiteral("c:marker"), QStringLiteral("1"));
    if (isRound(group.kind)) {
        value(w, QStringLiteral("c:firstSliceAng"), QStringLiteral("0"));
        // Brought into 10 to 90: a hole of 5 is written as 10, one of 95 as 90.
        if (group.kind == Chart::Doughnut)
            value(w, QStringLiteral("c:holeSize"), QString::number(qBound(10, group.holeSize, 90)));
    } else {
        // Pies and doughnuts have no axes, so these ids come only for the other kinds, and
        // chartXml() skips the round ones in the same way when it writes the axes.
        value(w, QStringLiteral("c:axId"), QString::number(categoryAxisId(group.secondary)));
        value(w, QStringLiteral("c:axId"), QString::number(valueAxisId(group.secondary)));
    }
    w.writeEndElement();
}

} // namespace

QByteArray chartXml(const Chart &chart)
{
    // An empty result is the sign of failure, which addChartSheet() checks before it touches the
    // workbook.
    if (chart.series.isEmpty())
        return QByteArray();
    QVector<Chart::Group> groups = chart.groups;
    // A chart without groups is drawn as one group of the chart's own kind; the clamp in
    // chartGroup() then sends all its series there.
    if (groups.isEmpty()) {
        Chart::Group group;
        group.kind = chart.kind;
        group.grouping = chart.grouping;
        group.markers = false;
        groups.append(group);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("c:chartSpace"));
    // Element names carry their prefixes as plain text, so the prefixes are declared by hand as
    // attributes on the root.
    w.writeAttribute(QStringLiteral("xmlns:c"), chartNamespace);
    w.writeAttribute(QStringLiteral("xmlns:a"), mainNamespace);
    w.writeAttribute(QStringLiteral("xmlns:r"), relNamespace);
    value(w, QStringLiteral("c:roundedCorners"), QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("c:chart"));
    if (!chart.title.isEmpty())
        title(w, chart.title);
    // Without a title this must be 1, or a program may show the name of a lone series as the
    // title.
    value(w, QStringLiteral("c:autoTitleDeleted"), chart.title.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("c:plotArea"));
    w.writeEmptyElement(QStringLiteral("c:layout"));
    for (int g = 0; g < groups.size(); ++g)
        chartGroup(w, chart, groups, g);
    // Each pair of axes once, as the first group drawn on it has them: the first pair before the second.
    for (const bool secondary : {false, true}) {
        for (const Chart::Group &group : std::as_const(groups)) {
            // The first group that passes settles the sides and axis types for its pair, then the
            // loop ends. A second pair no group uses is not written.
            if (isRound(group.kind) || group.secondary != secondary)
                continue;
            // The second category axis is hidden, so it gets no title.
            axis(w, true, group, secondary ? QString() : chart.categoryAxisTitle);
            axis(w, false, group, secondary ? chart.secondaryValueAxisTitle : chart.valueAxisTitle);
            break;
        }
    }
    w.writeEndElement(); // plotArea
    if (chart.legend) {
        w.writeStartElement(QStringLiteral("c:legend"));
        value(w, QStringLiteral("c:legendPos"), QString(QLatin1Char(chart.legendPosition)));
        value(w, QStringLiteral("c:overlay"), QStringLiteral("0"));
        w.writeEndElement();
    }
    value(w, QStringLiteral("c:plotVisOnly"), QStringLiteral("1"));
    // Empty cells break a line instead of pulling it down to zero.
    value(w, QStringLiteral("c:dispBlanksAs"), QStringLiteral("gap"));
    w.writeEndElement(); // chart
    w.writeEndElement(); // chartSpace
    w.writeEndDocument();
    return bytes;
}

AbstractSheet *addChartSheet(Workbook &workbook, int index, const QString &name, const Chart &chart,
                             AbstractSheet::SheetState state)
{
    WorkbookData *book = SheetAccess::data(workbook);
    const QByteArray xml = chartXml(chart);
    // All the checks come before the first insertion, so a refused call leaves no stray parts in
    // the workbook.
    if (!book || xml.isEmpty() || !WorkbookData::isValidName(name) || book->nameTaken(name))
        return nullptr;
    // The sheet's part names its drawing, which holds the chart in one frame over the whole sheet.
    const QString chartPart = book->unusedPartName(QStringLiteral("xl/charts/chart%1.xml"));
    book->parts.insert(chartPart, xml);
    // Each new part gets its content type beside it, since a package has to declare what its parts
    // hold.
    book->types.overrides.insert(chartPart, chartContentType());
    const QString drawingPart = book->unusedPartName(QStringLiteral("xl/drawings/drawing%1.xml"));
    // The frame holds no chart data: its rId1 leads through the drawing's relationships to the
    // chart part. The chart namespace fills %3 twice, as the uri of the graphic and as the prefix
    // of the chart element.
    book->parts.insert(drawingPart,
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                                      "xmlns:a=\"%1\" xmlns:r=\"%2\"><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/>"
                                      "<xdr:ext cx=\"8666667\" cy=\"6293304\"/><xdr:graphicFrame macro=\"\">"
                                      "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
                                      "<xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr>"
                                      "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
                                      "</xdr:xfrm><a:graphic><a:graphicData uri=\"%3\"><c:chart xmlns:c=\"%3\" r:id=\"rId1\"/>"
                                      "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor>"
                                      "</xdr:wsDr>")
                           .arg(mainNamespace, relNamespace, chartNamespace)
                           .toUtf8());
    book->types.overrides.insert(drawingPart, QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
    // Relationship ids need to be unique only within their source part. The drawing and the sheet
    // have one each, so both can use rId1.
    const auto relation = [](const char *type, const QString &from, const QString &part) {
        Relationship rel;
        rel.id = QStringLiteral("rId1");
        rel.type = Rel::typeUri(type);
        rel.part = part;
        rel.target = Rel::relativeTarget(from, part);
        return rel;
    };
    const Relationships drawingRels{relation("chart", drawingPart, chartPart)};
    // The relationships are stored twice, as a list under the lower-cased part name and as the
    // written XML part, so a change to one must be made to the other.
    book->partRels.insert(drawingPart.toLower(), drawingRels);
    book->parts.insert(Rel::relsPartOf(drawingPart), Rel::write(drawingRels));

    auto *data = new SheetData;
    data->type = AbstractSheet::ST_ChartSheet;
    data->state = state;
    data->name = name;
    data->workbook = book;
    data->sheetId = book->nextSheetId();
    data->partName = book->unusedPartName(QStringLiteral("xl/chartsheets/sheet%1.xml"));
    data->contentType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml");
    // This id must match the r:id of the drawing element in the sheet's XML below.
    data->rels.append(relation("drawing", data->partName, drawingPart));
    // The sheet has no cells, so its whole part is given as finished XML, with the relationships
    // namespace filled in for %1.
    data->rawPart = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                   "xmlns:r=\"%1\"><sheetPr/><sheetViews><sheetView zoomToFit=\"1\" workbookViewId=\"0\"/>"
                                   "</sheetViews><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                   "header=\"0.3\" footer=\"0.3\"/><drawing r:id=\"rId1\"/></chartsheet>")
                         .arg(relNamespace)
                         .toUtf8();
    // From here on the record belongs to the sheet, whose base class deletes it.
    AbstractSheet *sheet = SheetAccess::makeOtherSheet(book->facade.get(), data);
    // A negative index becomes 0 and one past the end appends. The clamped value also decides
    // which local names move: with a sheet inserted at 1, a localSheetId of 1 becomes 2 and 0
    // stays.
    index = qBound(0, index, int(book->sheets.size()));
    book->insertSheet(index, sheet);
    // Names local to the sheets after it move along.
    for (DefinedName &dn : book->names)
        if (const int local = dn.localSheet(); local >= index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local + 1));
    // Comes last, when the sheet list and the local names agree again.
    book->noteSheetsChanged();
    return sheet;
}

} // namespace Xlsx
