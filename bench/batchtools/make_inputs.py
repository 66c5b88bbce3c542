# make_inputs.py JOB FOLDER SCALE: writes the inputs of one job of bench_batchtools at SCALE times its base size
# into FOLDER (its "in" folder; for removedir the folder tree "tree").
import datetime, os, shutil, sys
import openpyxl
from openpyxl.styles import Font

job, folder, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
src = os.path.join(folder, 'in')
os.makedirs(src, exist_ok=True)


def table(ws, rows, first=0):
    ws.append(['列%d' % c for c in range(1, 11)])
    for r in range(first, first + rows):
        ws.append([r * 1.5, '北京%d' % (r % 97), datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 900),
                   r, '文本%d' % r, r % 7, 'x', '00%d' % r, '上海', r / 3])


def books(count, make):
    make(os.path.join(src, 'book0.xlsx'))
    for i in range(1, count):
        shutil.copy(os.path.join(src, 'book0.xlsx'), os.path.join(src, 'book%d.xlsx' % i))


def plain(path, rows=2000, hidden=()):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sheet1'
    table(ws, rows)
    for r in hidden:
        ws.row_dimensions[r].hidden = True
    wb.save(path)


if job == 'createsheet':
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('名单')
    for i in range(500 * scale):
        ws.append(['部门%d' % i])
    wb.save(os.path.join(folder, 'task.xlsx'))
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '模板'
    ws['A1'] = '{工作表名}报表'
    ws['A1'].font = Font(bold=True)
    for r in range(2, 21):
        for c in range(1, 11):
            ws.cell(r, c, r * c)
    wb.save(os.path.join(folder, 'template.xlsx'))
elif job == 'createdir':
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('文件夹')
    ws.append(['文件夹'])
    for i in range(2000 * scale):
        ws.append(['部门%d/组%d/员工%d' % (i % 20, i % 100, i)])
    wb.save(os.path.join(folder, 'folders.xlsx'))
elif job == 'removedir':
    tree = os.path.join(folder, 'tree')
    for i in range(2000 * scale):
        leaf = os.path.join(tree, '部门%d' % (i % 40), '组%d' % (i % 400), '人%d' % i)
        os.makedirs(leaf, exist_ok=True)
        if i % 10 == 0:
            open(os.path.join(leaf, '记录.txt'), 'w').write('x')
elif job == 'inserthead':
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(['{文件名}工资表'] + [None] * 9)
    ws.append(['部门', '姓名', '日期', '编号', '备注', '级别', '类', '工号', '城市', '比例'])
    wb.save(os.path.join(folder, 'head.xlsx'))
    books(20 * scale, plain)
elif job == 'insertcell':
    books(20 * scale, plain)
elif job == 'removecell':
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Sheet1')
    ws.append(['列%d' % c for c in range(1, 11)])
    for r in range(25000 * scale):
        ws.append([r, '北京%d' % (r % 97), '删除' if r % 10 == 3 else '保留', r * 1.5, '文本%d' % r, r % 7, 'x',
                   '00%d' % r, '上海', r / 3])
    wb.save(os.path.join(src, 'rows.xlsx'))
elif job == 'showcell':
    books(50 * scale, lambda path: plain(path, hidden=range(10, 21)))
elif job == 'password':
    books(20 * scale, plain)
elif job == 'renamesheet':
    def three(path):
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = '数据一'
        table(ws, 2000)
        table(wb.create_sheet('数据二'), 2000, 5)
        table(wb.create_sheet('备注'), 200)
        wb.save(path)
    books(50 * scale, three)
else:
    sys.exit('unknown job ' + job)
