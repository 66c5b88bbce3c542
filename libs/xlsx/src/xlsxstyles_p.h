#pragma once
#include "xlsxformat.h"
#include "xlsxxml_p.h"
#include <QColor>
#include <QHash>
#include <QMap>
#include <QVector>

namespace Xlsx {

// The colours a workbook's styles can name by number: its theme and its indexed palette.
class ColorContext
{
public:
    ColorContext();
    void readTheme(const QByteArray &themeXml);
    void setPalette(const QVector<QColor> &palette) { m_palette = palette; }
    // Resolves a <color>-like element's attributes (rgb, theme with tint, indexed, auto) to RGB; invalid for
    // automatic and system colours.
    QColor resolve(const QXmlStreamAttributes &attributes) const;
    static QColor applyTint(const QColor &color, double tint);
    // The colour of an index of the default palette (0..63); invalid past it.
    static QColor defaultPaletteColor(int index);
    // The theme part we give a new workbook.
    static QByteArray defaultThemeXml();

private:
    QVector<QColor> m_theme; // by theme index: lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink
    QVector<QColor> m_palette;
};

// styles.xml: the records as loaded, kept as written, and records added for new formats.
class StyleTable
{
public:
    StyleTable();
    // A copy is a table of its own: formats taken from one never pass for records of the other.
    StyleTable(const StyleTable &other);
    StyleTable &operator=(const StyleTable &other);
    bool read(const QByteArray &xml, const ColorContext &colors);
    void write(XmlOut &out) const;

    int xfCount() const { return m_xfs.size(); }
    // The format of a cell style record, with colours resolved; remembers where it came from.
    Format format(int xf) const;
    // The record for a format: its own when unchanged, else an equal one, else a new one. 0 for an invalid format.
    int xfFor(const Format &format);
    // A format that keeps `base` (a record's format) and adds the groups `changes` carries.
    bool isDateXf(int xf) const;

    // Differential formats (of conditional formats and tables), counted from 0. dxf() gives one as written, with
    // theme colours turned into the RGB this workbook's theme gives them, so it means the same in another
    // workbook; empty when there is none. addDxf() appends one (an equal one already there is shared) and gives
    // its index.
    QByteArray dxf(int index) const;
    int addDxf(const QByteArray &xml);

private:
    struct Xf {
        int numFmtId = 0, fontId = 0, fillId = 0, borderId = 0;
        QByteArray raw;
    };
    explicit StyleTable(const QByteArray &xml);
    Format parseXf(int index) const;
    QByteArray fontXml(const Format &format) const;
    QByteArray fillXml(const Format &format) const;
    QByteArray borderXml(const Format &format) const;
    int recordIndex(QVector<QByteArray> &records, QHash<QByteArray, int> &index, const QByteArray &xml);
    int numFmtIdFor(const Format &format);
    static QByteArray keyOf(const Format &format);

    quint64 m_serial;
    AttributeList m_rootAttributes;
    QVector<QPair<QString, QByteArray>> m_items; // top-level elements in order; empty bytes: generated
    QMap<int, QString> m_numFmts;
    QVector<QByteArray> m_fonts, m_fills, m_borders;
    QHash<QByteArray, int> m_fontIndex, m_fillIndex, m_borderIndex;
    QVector<Xf> m_xfs;
    QHash<QByteArray, int> m_xfByKey;
    mutable QVector<Format> m_formatCache;
    mutable QVector<qint8> m_dateCache; // -1 unknown, 0 no, 1 yes
    ColorContext m_colors;
};

} // namespace Xlsx
