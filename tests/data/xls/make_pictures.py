# Writes pictures.xls into the folder argv[1]: a sheet "Data" holding an enhanced metafile (stored deflated) over
# C2:E6, a Windows metafile (stored as it is, without its placeable header) over G2:I6 and a text box over A8:D12,
# all three made by hand (see biffwriter.py). Prints the two metafiles' bytes in hex, EMF first, as the store has
# them.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403

emf, wmf = tiny_emf(), tiny_wmf()
pictures = [metafile_blip(emf, True, (0, 0, 9, 9), (95250, 95250), True),
            metafile_blip(wmf, False, (10, 10, 90, 90), (762000, 762000), False)]
text = "季度小结\n第二行"
cells = (dimensions(0, 3, 0, 2) + label(0, 0, "名称") + label(0, 1, "数量") + label(1, 0, "00123") + number(1, 1, 7)
         + label(2, 0, "甲") + number(2, 1, 9))
drawing = (rec(0x00EC, drawing_start(4, 1027) + shape(1025, 75, anchor(2, 1, 4, 5), blip=1)) + obj(8, 1)
           + rec(0x00EC, shape(1026, 75, anchor(6, 1, 8, 5), blip=2)) + obj(8, 2)
           + rec(0x00EC, shape(1027, 202, anchor(0, 7, 3, 11))) + obj(6, 3)
           + rec(0x00EC, art(0xF00D)) + text_object(text))
window = rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
book = workbook([("Data", cells + drawing + window)], extra_globals=drawing_group(pictures))
with open(os.path.join(sys.argv[1], "pictures.xls"), "wb") as f:
    f.write(compound({"Workbook": book}))
print(emf.hex())
print(wmf.hex())
