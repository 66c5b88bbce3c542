"""Prints the pictures and text boxes of an xlsx, sheet by sheet, as the package holds them, after loading it with
openpyxl (which must accept it):
   picture <sheet> <row>,<col> <extension> <content type> <same|differs> <PIL format and size>
   text <sheet> <row>,<col> <text>
Rows and columns from 0, as the drawing's anchors count them. A picture is "same" when its bytes are those given
(argv[2], argv[3]: the EMF and the WMF in hex); a WMF counts as the same behind a valid placeable header."""
import io
import posixpath
import struct
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from PIL import Image

path, emf, wmf = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # openpyxl leaves out the metafiles it cannot show, with a warning
    openpyxl.load_workbook(path)

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
      "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
      "p": "http://schemas.openxmlformats.org/package/2006/relationships",
      "t": "http://schemas.openxmlformats.org/package/2006/content-types"}
R = "{%s}" % NS["r"]
z = zipfile.ZipFile(path)


def rels(part):
    name = posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")
    if name not in z.namelist():
        return {}
    return {r.get("Id"): posixpath.normpath(posixpath.join(posixpath.dirname(part), r.get("Target")))
            for r in ET.fromstring(z.read(name)).findall("p:Relationship", NS)}


types = ET.fromstring(z.read("[Content_Types].xml"))
defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.findall("t:Default", NS)}


def same(data, extension):
    if extension == "emf":
        return data == emf
    if extension != "wmf" or len(data) < 22 or struct.unpack_from("<I", data)[0] != 0x9AC6CDD7:
        return False
    checksum = 0
    for word in struct.unpack_from("<10H", data):
        checksum ^= word
    return checksum == struct.unpack_from("<H", data, 20)[0] and data[22:] == wmf


book = ET.fromstring(z.read("xl/workbook.xml"))
book_rels = rels("xl/workbook.xml")
for sheet in book.find("m:sheets", NS):
    part = book_rels[sheet.get(R + "id")]
    drawing = ET.fromstring(z.read(part)).find("m:drawing", NS)
    if drawing is None:
        continue
    drawing_part = rels(part)[drawing.get(R + "id")]
    targets = rels(drawing_part)
    for anchor in ET.fromstring(z.read(drawing_part)):
        start = anchor.find("xdr:from", NS)
        at = "%s,%s" % (start.find("xdr:row", NS).text, start.find("xdr:col", NS).text) if start is not None else "?"
        blip = anchor.find(".//a:blip", NS)
        if blip is not None:
            media = targets[blip.get(R + "embed")]
            data = z.read(media)
            extension = media.rsplit(".", 1)[-1].lower()
            shown = Image.open(io.BytesIO(data))
            print("picture", sheet.get("name"), at, extension, defaults.get(extension),
                  "same" if same(data, extension) else "differs", shown.format, "%dx%d" % shown.size)
        body = anchor.find(".//xdr:txBody", NS)
        if body is not None:
            lines = ["".join(t.text or "" for t in p.findall(".//a:t", NS)) for p in body.findall("a:p", NS)]
            print("text", sheet.get("name"), at, "|".join(lines))
