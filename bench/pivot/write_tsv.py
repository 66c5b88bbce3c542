# The text form of a pivot both sides write when its columns do not fit into a sheet: a line per row, cells
# separated by tabs, numbers with 17 significant digits, empty cells empty.
def cell_text(value):
    if value is None:
        return ''
    if isinstance(value, float):
        return '%.17g' % value
    return str(value)


def write_tsv(path, rows):
    with open(path, 'w', encoding='utf-8') as out:
        for row in rows:
            out.write('\t'.join(cell_text(v) for v in row))
            out.write('\n')
