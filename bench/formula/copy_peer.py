# The copy's peer: LibreOffice headless recalculates the workbook (openpyxl cannot compute a formula), then an
# openpyxl script copies the sheet's values and number formats into a new workbook, as the merge-sheets tool does.
# Usage: copy_peer.py OUTPUT INPUT
import os
import subprocess
import sys
import tempfile

import openpyxl

output, path = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as work:
    # A profile of its own, so that no running instance takes the job.
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--calc", "--convert-to", "xlsx", "--outdir", work, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    source = openpyxl.load_workbook(os.path.join(work, os.path.basename(path)), data_only=True).worksheets[0]
    out = openpyxl.Workbook()
    ws = out.active
    ws.title = "合并工作表"
    for row in source.iter_rows():
        for cell in row:
            if cell.value is not None:
                new = ws.cell(cell.row, cell.column, cell.value)
                new.number_format = cell.number_format
    out.save(output)
