# Compares the two merged workbooks of the xls objects benchmark with openpyxl: the same sheets in order holding the
# same values, and in the first (argv[1], the reports with their objects) each sheet holding one logo (PNG) and one
# column chart whose series read that sheet's own cells; argv[3] the number of reports. Fails when they differ.
import sys

import openpyxl

with_objects = openpyxl.load_workbook(sys.argv[1])
plain = openpyxl.load_workbook(sys.argv[2], read_only=True)
reports = int(sys.argv[3])
problems = []
if with_objects.sheetnames != plain.sheetnames or len(plain.sheetnames) != reports:
    problems.append("sheets differ: %d and %d" % (len(with_objects.sheetnames), len(plain.sheetnames)))
cells = 0
for name in plain.sheetnames:
    drawn, bare = with_objects[name], plain[name]
    for a, b in zip(drawn.iter_rows(values_only=True), bare.iter_rows(values_only=True)):
        cells += sum(v is not None for v in b)
        if a != b:
            problems.append("%s: %r against %r" % (name, a, b))
            break
    images, charts = drawn._images, drawn._charts
    if len(images) != 1 or images[0].format.lower() != "png":
        problems.append("%s: %d logos" % (name, len(images)))
    if len(charts) != 1 or charts[0].tagname != "barChart" or len(charts[0].series) != 1:
        problems.append("%s: %d charts" % (name, len(charts)))
    else:
        own = "'%s'!" % name.replace("'", "''")
        reference = charts[0].series[0].val.numRef.f
        if not (reference.startswith(own) or reference.startswith(name + "!")):
            problems.append("%s: the chart reads %s" % (name, reference))
print("  compared: %d sheets, %d cells the same; %d logos and %d charts on their own sheets"
      % (len(plain.sheetnames), cells, sum(len(with_objects[n]._images) for n in plain.sheetnames),
         sum(len(with_objects[n]._charts) for n in plain.sheetnames)))
for problem in problems[:20]:
    print("  DIFFERS " + problem)
sys.exit(1 if problems else 0)
