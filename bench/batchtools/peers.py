# peers.py JOB ARGS...: the script a user would write for each job of bench_batchtools (same arguments), with
# openpyxl and the os module (the password job's peer is password_peer.js).
import os, sys
import openpyxl
from openpyxl.styles import Border, Side

job, args = sys.argv[1], sys.argv[2:]


def target(folder, path):
    return os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + '.xlsx')


if job == 'createsheet':
    task, template, out = args
    names = [row[0] for row in openpyxl.load_workbook(task, read_only=True).worksheets[0].iter_rows(values_only=True)]
    wb = openpyxl.load_workbook(template)
    model = wb.worksheets[0]
    for name in names:
        ws = wb.copy_worksheet(model)
        ws.title = str(name)
        for row in ws.iter_rows():
            for cell in row:
                if isinstance(cell.value, str) and '{工作表名}' in cell.value:
                    cell.value = cell.value.replace('{工作表名}', ws.title)
    wb.remove(model)
    wb.save(out)
elif job == 'createdir':
    table, base = args
    rows = openpyxl.load_workbook(table, read_only=True).worksheets[0].iter_rows(min_row=2, values_only=True)
    for row in rows:
        if row and row[0]:
            os.makedirs(os.path.join(base, str(row[0])), exist_ok=True)
elif job == 'removedir':
    for top in args:
        for root, dirs, files in os.walk(top, topdown=False):
            if not os.listdir(root):
                os.rmdir(root)
elif job == 'inserthead':
    head, out, files = args[0], args[1], args[2:]
    lines = [list(row) for row in openpyxl.load_workbook(head).active.iter_rows(values_only=True)]
    for path in files:
        wb = openpyxl.load_workbook(path)
        ws = wb.active
        ws.insert_rows(1, len(lines))
        base = os.path.splitext(os.path.basename(path))[0]
        for r, line in enumerate(lines, 1):
            for c, value in enumerate(line, 1):
                ws.cell(r, c, value.replace('{文件名}', base) if isinstance(value, str) else value)
        wb.save(target(out, path))
elif job == 'insertcell':
    out, files = args[0], args[1:]
    thin = Side(style='thin')
    for path in files:
        wb = openpyxl.load_workbook(path)
        ws = wb.active
        ws.insert_rows(5, 2)
        for r in (5, 6):
            for c in range(1, ws.max_column + 1):
                cell = ws.cell(r, c, '新增')
                cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
        wb.save(target(out, path))
elif job == 'removecell':
    # Deleting the rows one by one (ws.delete_rows) moves every row below each time; the rows kept are written
    # to a new workbook instead.
    out, files = args[0], args[1:]
    for path in files:
        src = openpyxl.load_workbook(path).active
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = src.title
        for row in src.iter_rows(values_only=True):
            if row[2] != '删除':
                ws.append(row)
        wb.save(target(out, path))
elif job == 'showcell':
    out, files = args[0], args[1:]
    for path in files:
        wb = openpyxl.load_workbook(path)
        for ws in wb.worksheets:
            for r in range(10, 21):
                ws.row_dimensions[r].hidden = False
        wb.save(target(out, path))
elif job == 'renamesheet':
    out, files = args[0], args[1:]
    for path in files:
        wb = openpyxl.load_workbook(path)
        for ws in wb.worksheets:
            ws.title = ws.title.replace('数据', '资料')
        wb.save(target(out, path))
else:
    sys.exit('unknown job ' + job)
