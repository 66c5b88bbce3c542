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

void value(QXmlStreamWriter &w, const QString &name, const QString &val)
{
    w.writeEmptyElement(name);
    w.writeAttribute(QStringLiteral("val"), val);
}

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
    w.writeStartElement(outer);
    w.writeStartElement(kind);
    w.writeTextElement(QStringLiteral("c:f"), formula);
    w.writeEndElement();
    w.writeEndElement();
}

void series(QXmlStreamWriter &w, const Chart &chart, const ChartSeries &s, int index)
{
    w.writeStartElement(QStringLiteral("c:ser"));
    value(w, QStringLiteral("c:idx"), QString::number(index));
    value(w, QStringLiteral("c:order"), QString::number(index));
    if (!s.nameCell.isEmpty()) {
        reference(w, QStringLiteral("c:tx"), QStringLiteral("c:strRef"), s.nameCell);
    } else if (!s.name.isEmpty()) {
        w.writeStartElement(QStringLiteral("c:tx"));
        w.writeTextElement(QStringLiteral("c:v"), s.name);
        w.writeEndElement();
    }
    if (chart.kind == Chart::Line || chart.kind == Chart::Scatter) {
        w.writeStartElement(QStringLiteral("c:marker"));
        value(w, QStringLiteral("c:symbol"), chart.kind == Chart::Line ? QStringLiteral("none") : QStringLiteral("circle"));
        w.writeEndElement();
    }
    if (chart.kind == Chart::Column || chart.kind == Chart::Bar)
        value(w, QStringLiteral("c:invertIfNegative"), QStringLiteral("0"));
    const bool scatter = chart.kind == Chart::Scatter;
    if (!s.categories.isEmpty())
        reference(w, scatter ? QStringLiteral("c:xVal") : QStringLiteral("c:cat"),
                  scatter ? QStringLiteral("c:numRef") : QStringLiteral("c:strRef"), s.categories);
    reference(w, scatter ? QStringLiteral("c:yVal") : QStringLiteral("c:val"), QStringLiteral("c:numRef"), s.values);
    if (chart.kind == Chart::Line || scatter)
        value(w, QStringLiteral("c:smooth"), QStringLiteral("0"));
    w.writeEndElement();
}

void axis(QXmlStreamWriter &w, bool category, const Chart &chart)
{
    const bool scatter = chart.kind == Chart::Scatter;
    const bool bar = chart.kind == Chart::Bar;
    w.writeStartElement(category && !scatter ? QStringLiteral("c:catAx") : QStringLiteral("c:valAx"));
    value(w, QStringLiteral("c:axId"), QString::number(category ? CategoryAxis : ValueAxis));
    w.writeStartElement(QStringLiteral("c:scaling"));
    value(w, QStringLiteral("c:orientation"), QStringLiteral("minMax"));
    w.writeEndElement();
    value(w, QStringLiteral("c:delete"), QStringLiteral("0"));
    // Horizontal bars put the categories on the left and the values at the bottom.
    value(w, QStringLiteral("c:axPos"), category != bar ? QStringLiteral("b") : QStringLiteral("l"));
    if (!category)
        w.writeEmptyElement(QStringLiteral("c:majorGridlines"));
    const QString text = category ? chart.categoryAxisTitle : chart.valueAxisTitle;
    if (!text.isEmpty())
        title(w, text);
    if (!category || scatter) {
        w.writeEmptyElement(QStringLiteral("c:numFmt"));
        w.writeAttribute(QStringLiteral("formatCode"), QStringLiteral("General"));
        w.writeAttribute(QStringLiteral("sourceLinked"), QStringLiteral("1"));
    }
    value(w, QStringLiteral("c:majorTickMark"), QStringLiteral("out"));
    value(w, QStringLiteral("c:minorTickMark"), QStringLiteral("none"));
    value(w, QStringLiteral("c:tickLblPos"), QStringLiteral("nextTo"));
    value(w, QStringLiteral("c:crossAx"), QString::number(category ? ValueAxis : CategoryAxis));
    value(w, QStringLiteral("c:crosses"), QStringLiteral("autoZero"));
    if (category && !scatter) {
        value(w, QStringLiteral("c:auto"), QStringLiteral("1"));
        value(w, QStringLiteral("c:lblAlgn"), QStringLiteral("ctr"));
        value(w, QStringLiteral("c:lblOffset"), QStringLiteral("100"));
        value(w, QStringLiteral("c:noMultiLvlLbl"), QStringLiteral("0"));
    } else {
        value(w, QStringLiteral("c:crossBetween"), scatter || chart.kind == Chart::Area ? QStringLiteral("midCat")
                                                                                         : QStringLiteral("between"));
    }
    w.writeEndElement();
}

QString groupingText(const Chart &chart)
{
    switch (chart.grouping) {
    case Chart::Stacked: return QStringLiteral("stacked");
    case Chart::Percent: return QStringLiteral("percentStacked");
    default:
        return chart.kind == Chart::Column || chart.kind == Chart::Bar ? QStringLiteral("clustered")
                                                                       : QStringLiteral("standard");
    }
}

} // namespace

QByteArray chartXml(const Chart &chart)
{
    if (chart.series.isEmpty())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("c:chartSpace"));
    w.writeAttribute(QStringLiteral("xmlns:c"), chartNamespace);
    w.writeAttribute(QStringLiteral("xmlns:a"), mainNamespace);
    w.writeAttribute(QStringLiteral("xmlns:r"), relNamespace);
    value(w, QStringLiteral("c:roundedCorners"), QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("c:chart"));
    if (!chart.title.isEmpty())
        title(w, chart.title);
    value(w, QStringLiteral("c:autoTitleDeleted"), chart.title.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("c:plotArea"));
    w.writeEmptyElement(QStringLiteral("c:layout"));
    const bool pie = chart.kind == Chart::Pie;
    switch (chart.kind) {
    case Chart::Column:
    case Chart::Bar: w.writeStartElement(QStringLiteral("c:barChart")); break;
    case Chart::Line: w.writeStartElement(QStringLiteral("c:lineChart")); break;
    case Chart::Pie: w.writeStartElement(QStringLiteral("c:pieChart")); break;
    case Chart::Area: w.writeStartElement(QStringLiteral("c:areaChart")); break;
    case Chart::Scatter: w.writeStartElement(QStringLiteral("c:scatterChart")); break;
    }
    if (chart.kind == Chart::Column || chart.kind == Chart::Bar)
        value(w, QStringLiteral("c:barDir"), chart.kind == Chart::Bar ? QStringLiteral("bar") : QStringLiteral("col"));
    if (chart.kind == Chart::Scatter)
        value(w, QStringLiteral("c:scatterStyle"), QStringLiteral("lineMarker"));
    else if (!pie)
        value(w, QStringLiteral("c:grouping"), groupingText(chart));
    value(w, QStringLiteral("c:varyColors"), pie ? QStringLiteral("1") : QStringLiteral("0"));
    for (int k = 0; k < chart.series.size(); ++k)
        series(w, chart, chart.series.at(k), k);
    if (chart.kind == Chart::Column || chart.kind == Chart::Bar) {
        value(w, QStringLiteral("c:gapWidth"), QStringLiteral("150"));
        if (chart.grouping != Chart::Standard)
            value(w, QStringLiteral("c:overlap"), QStringLiteral("100"));
    }
    if (chart.kind == Chart::Line)
        value(w, QStringLiteral("c:marker"), QStringLiteral("1"));
    if (pie) {
        value(w, QStringLiteral("c:firstSliceAng"), QStringLiteral("0"));
    } else {
        value(w, QStringLiteral("c:axId"), QString::number(CategoryAxis));
        value(w, QStringLiteral("c:axId"), QString::number(ValueAxis));
    }
    w.writeEndElement(); // the chart group
    if (!pie) {
        axis(w, true, chart);
        axis(w, false, chart);
    }
    w.writeEndElement(); // plotArea
    if (chart.legend) {
        w.writeStartElement(QStringLiteral("c:legend"));
        value(w, QStringLiteral("c:legendPos"), QString(QLatin1Char(chart.legendPosition)));
        value(w, QStringLiteral("c:overlay"), QStringLiteral("0"));
        w.writeEndElement();
    }
    value(w, QStringLiteral("c:plotVisOnly"), QStringLiteral("1"));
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
    if (!book || xml.isEmpty() || !WorkbookData::isValidName(name) || book->nameTaken(name))
        return nullptr;
    // The sheet's part names its drawing, which holds the chart in one frame over the whole sheet.
    const QString chartPart = book->unusedPartName(QStringLiteral("xl/charts/chart%1.xml"));
    book->parts.insert(chartPart, xml);
    book->types.overrides.insert(chartPart, chartContentType());
    const QString drawingPart = book->unusedPartName(QStringLiteral("xl/drawings/drawing%1.xml"));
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
    const auto relation = [](const char *type, const QString &from, const QString &part) {
        Relationship rel;
        rel.id = QStringLiteral("rId1");
        rel.type = Rel::typeUri(type);
        rel.part = part;
        rel.target = Rel::relativeTarget(from, part);
        return rel;
    };
    const Relationships drawingRels{relation("chart", drawingPart, chartPart)};
    book->partRels.insert(drawingPart.toLower(), drawingRels);
    book->parts.insert(Rel::relsPartOf(drawingPart), Rel::write(drawingRels));

    auto *data = new SheetData;
    data->type = AbstractSheet::ST_ChartSheet;
    data->state = state;
    data->name = name;
    data->workbook = book;
    for (const auto &sheet : book->sheets)
        data->sheetId = qMax(data->sheetId, SheetAccess::data(sheet.get())->sheetId);
    ++data->sheetId;
    data->partName = book->unusedPartName(QStringLiteral("xl/chartsheets/sheet%1.xml"));
    data->contentType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml");
    data->rels.append(relation("drawing", data->partName, drawingPart));
    data->rawPart = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                   "xmlns:r=\"%1\"><sheetPr/><sheetViews><sheetView zoomToFit=\"1\" workbookViewId=\"0\"/>"
                                   "</sheetViews><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                   "header=\"0.3\" footer=\"0.3\"/><drawing r:id=\"rId1\"/></chartsheet>")
                         .arg(relNamespace)
                         .toUtf8();
    AbstractSheet *sheet = SheetAccess::makeOtherSheet(book->facade.get(), data);
    index = qBound(0, index, int(book->sheets.size()));
    book->sheets.insert(book->sheets.begin() + index, std::unique_ptr<AbstractSheet>(sheet));
    // Names local to the sheets after it move along.
    for (DefinedName &dn : book->names)
        if (const int local = dn.localSheet(); local >= index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local + 1));
    book->noteSheetsChanged();
    return sheet;
}

} // namespace Xlsx
