# Writes the xlwt fixtures of the reader test into the folder argv[1].
import datetime
import os
import sys
import PIL.Image
import xlwt

out = sys.argv[1]


def formats():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Formats")
    styles = [
        "font: name Arial, height 200",
        "font: name Times New Roman, height 210, bold on, italic on, colour red, underline single; "
        "align: horiz centre, vert top",
        "font: name 宋体, height 280, colour blue, underline double; align: horiz right, vert centre, wrap on; "
        "pattern: pattern solid, fore_colour yellow",
        "font: height 180, colour 0x7FFF; align: horiz left, vert bottom; pattern: pattern solid, fore_colour 22",
        "align: horiz filled; pattern: pattern fine_dots, fore_colour green, back_colour gray25",
        "align: horiz justified, vert justified",
        "align: horiz centre_across_selection, vert distributed",
        "font: bold on, colour 63; pattern: pattern solid, fore_colour 64",
    ]
    for r, spec in enumerate(styles):
        style = xlwt.easyxf(spec)
        sheet.write(r, 0, "text %d" % r, style)
        sheet.write(r, 1, r * 1.5, style)
    sheet.write_merge(1, 2, 3, 6, "merged across rows and columns")
    sheet.write_merge(9, 9, 0, 2, "merged in one row")
    sheet.write_merge(11, 14, 1, 1, "merged in one column")
    sheet.row(0).height_mismatch = True
    sheet.row(0).height = 600
    sheet.row(3).height_mismatch = True
    sheet.row(3).height = 210
    sheet.row(5).hidden = True
    sheet.col(0).width = 5000
    sheet.col(2).width = 256 * 3
    sheet.col(4).hidden = True
    second = book.add_sheet("第二页 Ünïcode")
    second.write(0, 0, "ä€😀 mixed")
    hidden = book.add_sheet("Hidden")
    hidden.visibility = 1
    hidden.write(0, 0, 1)
    book.save(os.path.join(out, "formats.xls"))


def values():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Values")
    numbers = [0, 1, -1, 100, 0.5, -0.25, 1e-300, 1.7976931348623157e308, 123456789, 536870911, -536870912,
               536870912, 12.34, 0.1, 3.0, 1234.5678, -98765.4321, 1e15, 2 ** 40]
    for r, n in enumerate(numbers):
        sheet.write(r, 0, n)
    texts = ["", "plain", "tab\there", "line\nbreak", 'quote " and \\', "中文字符", "x" * 300]
    for r, t in enumerate(texts):
        sheet.write(r, 1, t)
    sheet.write(0, 2, True)
    sheet.write(1, 2, False)
    sheet.write(2, 2, xlwt.Formula("A2+A3"))
    sheet.write(3, 2, xlwt.Formula('"a"&"b"'))
    sheet.write(4, 4, None, xlwt.easyxf("pattern: pattern solid, fore_colour red"))
    row = sheet.row(6)
    for c in range(3, 9):
        row.set_cell_blank(c, xlwt.easyxf("font: bold on"))
    row = sheet.row(7)
    for c in range(3, 9):
        row.set_cell_number(c, c * 10)
    sheet.write(40, 255, "last column")
    book.save(os.path.join(out, "values.xls"))


def longSst():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Strings")
    for r in range(3000):
        if r % 3 == 0:
            t = "row %d " % r + "abcdefghij" * (r % 17)
        elif r % 3 == 1:
            t = "行 %d " % r + "汉字" * (r % 29)
        else:
            t = "mixed é %d " % r + "ü" * (r % 400)
        sheet.write(r, 0, t)
        sheet.write(r, 1, t[::-1])
    sheet.write(3000, 0, "y" * 9000)
    sheet.write(3001, 0, "长" * 5000)
    book.save(os.path.join(out, "longsst.xls"))


def extent():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Extent")
    sheet.write(0, 0, "title")
    sheet.write(0, 1, "only row 1")
    sheet.row(65535).height_mismatch = True
    sheet.row(65535).height = 300
    book.save(os.path.join(out, "extent.xls"))


def numfmt():
    # Number formats of every kind: custom codes, built-in ids and a CJK date id (which xlwt knows no code for:
    # the XF names the id and no FORMAT record is written, as Excel does), in both date systems.
    for name, mac in (("numfmt.xls", False), ("numfmt1904.xls", True)):
        book = xlwt.Workbook(encoding="utf-8")
        book.dates_1904 = mac
        book._Workbook__styles._num_formats["CJK long date"] = 31
        sheet = book.add_sheet("Formats")
        cases = [
            (datetime.date(2024, 3, 1), "yyyy-mm-dd"),
            (datetime.datetime(2024, 3, 1, 8, 30), "yyyy-mm-dd hh:mm"),
            (datetime.time(8, 30), "h:mm:ss"),
            (datetime.date(2024, 3, 1), "M/D/YY"),
            (0.125, "0.00%"),
            (1234.5, "#,##0.00"),
            (12.5, '"Total "0.0'),
            (datetime.date(2024, 3, 1), "CJK long date"),
            (3, "general"),
        ]
        for r, (value, code) in enumerate(cases):
            sheet.write(r, 0, value, xlwt.easyxf(num_format_str=code))
        sheet.write(0, 1, "plain text")
        book.save(os.path.join(out, name))


def engine():
    # What the office engine must keep through a save in xls: values, formats, sizes, merges and sheet states.
    book = xlwt.Workbook(encoding="utf-8")
    first = book.add_sheet("一月")
    first.write(0, 0, "标题", xlwt.easyxf("font: name 宋体, height 220, bold on; align: horiz centre, vert top; "
                                        "pattern: pattern solid, fore_colour light_green"))
    first.write(0, 1, "note", xlwt.easyxf("font: name Arial, height 180, italic on, underline single, colour red; "
                                        "align: horiz right, wrap on"))
    first.write(1, 0, 12.5, xlwt.easyxf("borders: left thin, right medium, top dashed, bottom thin, "
                                        "left_colour blue, right_colour red, top_colour green; "
                                        "pattern: pattern solid, fore_colour yellow", num_format_str="0.00"))
    first.write(1, 1, 45413, xlwt.easyxf(num_format_str="M/D/YY"))
    first.write(2, 0, 45413.75, xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
    first.write(2, 1, True)
    first.write(3, 0, 7)
    first.write(3, 1, "中文 text")
    first.write_merge(4, 5, 0, 2, "merged")
    first.write(6, 0, 123456789)
    first.row(7).set_cell_error(0, 0x2A, xlwt.easyxf("font: bold on"))
    first.row(7).set_cell_error(1, 0x07)
    first.row(4).height_mismatch = True
    first.row(4).height = 600
    first.row(6).hidden = True
    first.col(2).width = 20 * 256
    first.col(3).hidden = True
    second = book.add_sheet("二月")
    second.write(0, 0, 2)
    second.visibility = 1
    third = book.add_sheet("三月")
    third.write(0, 0, "三")
    third.visibility = 2
    book.save(os.path.join(out, "engine.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sums")
    sheet.write(0, 0, 2)
    sheet.write(1, 0, 3)
    sheet.write(2, 0, xlwt.Formula("A1+A2"))
    sheet.write(3, 0, "after")
    sheet.write(0, 1, xlwt.Formula("SUM(A1:A2)*2"))
    sheet.write(1, 1, xlwt.Formula('IF(A1>2,"big","small")'))
    book.add_sheet("明细").write(0, 0, xlwt.Formula("Sums!A1*10"))
    book.save(os.path.join(out, "formula.xls"))

    # A picture in an xls file.
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Pictured")
    sheet.write(0, 0, 1)
    bitmap = os.path.join(out, "picture.bmp")
    PIL.Image.new("RGB", (4, 4), (255, 0, 0)).save(bitmap)
    sheet.insert_bitmap(bitmap, 2, 2)
    book.save(os.path.join(out, "pictured.xls"))


formats()
numfmt()
values()
longSst()
extent()
engine()
