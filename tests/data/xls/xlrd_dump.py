# Prints what python3-xlrd reads from an xls file, one fact a line, in the form the reader test prints ours.
# With --formats (before the file) it prints each cell's resolved format instead of the XF table, as the writer
# test prints its model. With --number-formats first: the number format of every cell of the first sheet instead.
import sys
import xlrd

resolved = len(sys.argv) > 2 and sys.argv[1] == "--formats"
path = sys.argv[-1]


def text(s):
    out = []
    for ch in s.encode("utf-8"):
        out.append("\\x%02x" % ch if ch < 0x20 or ch in (0x22, 0x5C) else chr(ch))
    return '"' + "".join(out).encode("latin-1").decode("utf-8") + '"'


if sys.argv[1] == "--number-formats":
    # The number format of every cell: "row column format-index code", the code of the workbook's FORMAT record
    # for that index, or "-" for an index without one (a built-in format).
    book = xlrd.open_workbook(path, formatting_info=True)
    records = {f.format_key: f.format_str for f in book.format_list}
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            if sheet.cell(r, c).ctype != xlrd.XL_CELL_EMPTY:
                key = book.xf_list[sheet.cell(r, c).xf_index].format_key
                print("%d %d %d %s" % (r, c, key, text(records[key]) if key in records else "-"))
    sys.exit(0)

book = xlrd.open_workbook(path, formatting_info=True)
lines = []


def colour(index):
    rgb = book.colour_map.get(index)
    return "auto" if rgb is None else "%02X%02X%02X" % tuple(rgb)


def cell_format(xf_index):
    xf = book.xf_list[xf_index]
    f = book.font_list[xf.font_index]
    b = xf.border
    a = xf.alignment
    bg = xf.background
    sides = []
    for side in ("left", "right", "top", "bottom"):
        style = getattr(b, side + "_line_style")
        sides.append("%d:%s" % (style, colour(getattr(b, side + "_colour_index"))) if style else "0")
    fill = colour(bg.pattern_colour_index) if bg.fill_pattern == 1 else ("none" if bg.fill_pattern == 0 else
                                                                         "pattern%d:%s:%s" % (
        bg.fill_pattern, colour(bg.pattern_colour_index), colour(bg.background_colour_index)))
    return "font=%s,%d,b%d,i%d,u%d,s%d,%s fill=%s border=%s align=%d,%d,%d,%d numfmt=%s" % (
        text(f.name), f.height, f.bold, f.italic, f.underline_type, f.struck_out, colour(f.colour_index),
        fill, "/".join(sides), a.hor_align, a.vert_align, a.text_wrapped, a.indent_level,
        text(book.format_map[xf.format_key].format_str))


if resolved:
    lines.append("datemode %d" % book.datemode)
for i, xf in enumerate([] if resolved else book.xf_list):
    a = xf.alignment
    bg = xf.background
    lines.append("xf %d font=%d align=%d,%d,%d fill=%d,%d,%d" % (
        i, xf.font_index, a.hor_align, a.vert_align, a.text_wrapped,
        bg.fill_pattern, bg.pattern_colour_index, bg.background_colour_index))
    f = book.font_list[xf.font_index]
    lines.append("font %d height=%d italic=%d colour=%d weight=%d underline=%d name=%s" % (
        xf.font_index, f.height, f.italic, f.colour_index, f.weight, f.underline_type, text(f.name)))
kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "n",
         xlrd.XL_CELL_BOOLEAN: "b", xlrd.XL_CELL_ERROR: "e", xlrd.XL_CELL_BLANK: "blank"}
for si in range(book.nsheets):
    sh = book.sheet_by_index(si)
    lines.append("sheet %d %s visibility=%d" % (si, text(sh.name), sh.visibility))
    if resolved:
        lines.append("window selected=%d shown=%d" % (sh.sheet_selected, sh.sheet_visible))
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            kind = kinds[cell.ctype]
            if kind == "n":
                value = "%.17g" % cell.value
            elif kind == "s":
                value = text(cell.value)
            elif kind == "b":
                value = "TRUE" if cell.value else "FALSE"
            elif kind == "e":
                value = xlrd.error_text_from_code[cell.value]
            else:
                value = ""
            if resolved:
                lines.append("cell %d %d %s %s %s" % (r, c, kind, value, cell_format(cell.xf_index)))
            else:
                lines.append("cell %d %d %s xf=%d %s" % (r, c, kind, cell.xf_index, value))
    for r in sorted(sh.rowinfo_map):
        ri = sh.rowinfo_map[r]
        lines.append("row %d height=%d default=%d hidden=%d" % (r, ri.height, ri.has_default_height, ri.hidden))
    for c in sorted(sh.colinfo_map):
        ci = sh.colinfo_map[c]
        lines.append("col %d width=%d hidden=%d" % (c, ci.width, ci.hidden))
    lines.append("defcolwidth %s" % (sh.defcolwidth if sh.defcolwidth is not None else 8))
    for rlo, rhi, clo, chi in sorted(sh.merged_cells):
        lines.append("merge %d %d %d %d" % (rlo, rhi - 1, clo, chi - 1))
print("\n".join(lines))
