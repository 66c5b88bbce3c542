# compare.py JOB OURS THEIRS: the outputs of both sides of one job agree. Workbooks (files, or the first and last
# of two folders): sheet names, states, every value, the hidden rows of the first 30 and the borders of row 5;
# folder jobs: the folders present below both; passwords: both need the password and hold the same values.
import io, os, sys
import openpyxl

job, ours, theirs = sys.argv[1:4]


def norm(v):
    if isinstance(v, float) and v == int(v):
        return int(v)
    return v


def opened(path):
    if job != 'password':
        return openpyxl.load_workbook(path)
    import msoffcrypto
    with open(path, 'rb') as f:
        sealed = msoffcrypto.OfficeFile(f)
        assert sealed.is_encrypted(), path
        sealed.load_key(password='pw1234')
        plain = io.BytesIO()
        sealed.decrypt(plain)
    return openpyxl.load_workbook(plain)


def same_books(a, b):
    wa, wb = opened(a), opened(b)
    assert wa.sheetnames == wb.sheetnames, (wa.sheetnames[:5], wb.sheetnames[:5])
    cells = 0
    for x, y in zip(wa.worksheets, wb.worksheets):
        assert x.sheet_state == y.sheet_state, (x.title, x.sheet_state, y.sheet_state)
        rx = [tuple(norm(v) for v in row) for row in x.iter_rows(values_only=True)]
        ry = [tuple(norm(v) for v in row) for row in y.iter_rows(values_only=True)]
        assert rx == ry, (x.title, next((i, p, q) for i, (p, q) in enumerate(zip(rx, ry)) if p != q) if rx[:len(ry)] != ry[:len(rx)] else (len(rx), len(ry)))
        cells += sum(len(r) for r in rx)
        hx = [r for r in range(1, 31) if x.row_dimensions[r].hidden]
        hy = [r for r in range(1, 31) if y.row_dimensions[r].hidden]
        assert hx == hy, (x.title, hx, hy)
        bx = [x.cell(5, c).border.top.style for c in range(1, x.max_column + 1)]
        by = [y.cell(5, c).border.top.style for c in range(1, y.max_column + 1)]
        assert bx == by, (x.title, bx, by)
    return cells


def folders(top):
    return sorted(os.path.relpath(os.path.join(root, d), top) for root, dirs, _ in os.walk(top) for d in dirs)


if job in ('createdir', 'removedir'):
    a, b = folders(ours), folders(theirs)
    assert a == b, (len(a), len(b), sorted(set(a) ^ set(b))[:5])
    print('equal (%d folders)' % len(a))
elif os.path.isdir(ours):
    names = sorted(os.listdir(theirs))
    assert sorted(os.listdir(ours)) == names, (len(os.listdir(ours)), len(names))
    cells = sum(same_books(os.path.join(ours, n), os.path.join(theirs, n)) for n in {names[0], names[-1]})
    print('equal (%d files, %d cells of the first and last)' % (len(names), cells))
else:
    print('equal (%d cells)' % same_books(ours, theirs))
