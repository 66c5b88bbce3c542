# Makes lo-udf.xls, committed beside this script: a call of a macro function the way a suite stores it in xls
# (a NAME record flagged as a function of the macros, called by its name's token). Written with openpyxl, turned
# into an ods by `soffice --headless --convert-to ods`, given a Basic module defining MyTax, and converted to xls.
# Needs LibreOffice (not on CI). Usage: make_lo_udf.py OUTDIR
#
# Sheet "S": A1 holds 5, B1 = MyTax(A1)+1, C1 = SUM(A1,2).
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from openpyxl import Workbook

MODULE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">\
Function MyTax(x)
MyTax = x * 0.1
End Function
</script:module>"""
LIBRARY = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" \
library:readonly="false" library:passwordprotected="false">
 <library:element library:name="Module1"/>
</library:library>"""
LIBRARIES = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
 <library:library library:name="Standard" library:link="false"/>
</library:libraries>"""
BASIC = {"Basic/script-lc.xml": LIBRARIES, "Basic/Standard/script-lb.xml": LIBRARY,
         "Basic/Standard/Module1.xml": MODULE}

out = sys.argv[1]
work = tempfile.mkdtemp()

book = Workbook()
sheet = book.active
sheet.title = "S"
sheet["A1"] = 5
sheet["B1"] = "=MYTAX(A1)+1"
sheet["C1"] = "=SUM(A1,2)"
xlsx = os.path.join(work, "made.xlsx")
book.save(xlsx)


def convert(path, kind):
    subprocess.run(["soffice", "--headless", "--convert-to", kind, "--outdir", work, path], check=True,
                   stdout=subprocess.DEVNULL)


convert(xlsx, "ods")
with zipfile.ZipFile(os.path.join(work, "made.ods")) as made:
    parts = [(info, made.read(info.filename)) for info in made.infolist()]
ods = os.path.join(work, "lo-udf.ods")
with zipfile.ZipFile(ods, "w") as target:
    for info, data in parts:
        if info.filename == "content.xml":
            data = data.replace(b"of:=mytax(", b"of:=MyTax(")
        if info.filename == "META-INF/manifest.xml":
            entries = "".join('<manifest:file-entry manifest:full-path="%s" manifest:media-type="text/xml"/>' % name
                              for name in BASIC)
            data = data.replace(b"</manifest:manifest>", entries.encode() + b"</manifest:manifest>")
        kind = zipfile.ZIP_STORED if info.filename == "mimetype" else zipfile.ZIP_DEFLATED
        target.writestr(info, data, kind)
    for name, text in BASIC.items():
        target.writestr(name, text, zipfile.ZIP_DEFLATED)
convert(ods, "xls")
shutil.copy(os.path.join(work, "lo-udf.xls"), os.path.join(out, "lo-udf.xls"))
shutil.rmtree(work)
