# Saves an openpyxl workbook as xls through LibreOffice (`soffice --headless --convert-to xls`), for the scripts
# that make the committed LibreOffice fixtures. Needs LibreOffice (not on CI).
import os
import shutil
import subprocess
import tempfile


def save_as_xls(book, name, out):
    """Writes `book` as OUT/NAME.xls, converted from an xlsx in a folder of its own."""
    work = tempfile.mkdtemp()
    try:
        xlsx = os.path.join(work, name + ".xlsx")
        book.save(xlsx)
        soffice = shutil.which("soffice") or "/usr/lib/libreoffice/program/soffice"
        subprocess.run([soffice, "--headless", "--convert-to", "xls", "--outdir", work, xlsx], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, name + ".xls"), os.path.join(out, name + ".xls"))
    finally:
        shutil.rmtree(work)
