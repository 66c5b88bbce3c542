"""Prints every chart of an xlsx (openpyxl must load the workbook), one line a chart, sorted, from its chart part:
   <title> | <group>; <group> | <axis>; <axis> | legend <position or None>
where a group is "<tag>[ <barDir>][ <grouping>][ radar <style>][ hole <size>] axes <ids> [<series>, ...]", a
series "<name> <categories> <values>[ marker <symbol>]", and an axis "<tag> <id> <position>[ deleted][ title]"."""
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def val(node, tag):
    found = node.find(C + tag)
    return None if found is None else found.get("val")


def text(node):
    title = node.find(C + "title")
    return None if title is None else "".join(t.text or "" for t in title.iter(A + "t"))


def ref(node, tag):
    found = node.find(C + tag)
    if found is None:
        return None
    f = found.find(".//" + C + "f")
    if f is not None:
        return f.text
    v = found.find(".//" + C + "v")
    return None if v is None else v.text


openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
lines = []
for part in package.namelist():
    if not part.startswith("xl/charts/chart"):
        continue
    chart = ET.fromstring(package.read(part)).find(C + "chart")
    plot = chart.find(C + "plotArea")
    groups, axes = [], []
    for node in plot:
        tag = node.tag[len(C):]
        if tag.endswith("Chart"):
            words = [tag]
            for name in ("barDir", "grouping"):
                if val(node, name):
                    words.append(val(node, name))
            if val(node, "radarStyle"):
                words.append("radar " + val(node, "radarStyle"))
            if val(node, "holeSize"):
                words.append("hole " + val(node, "holeSize"))
            words.append("axes " + ",".join(a.get("val") for a in node.findall(C + "axId")))
            series = []
            for s in node.findall(C + "ser"):
                one = [ref(s, "tx"), ref(s, "cat") or ref(s, "xVal"), ref(s, "val") or ref(s, "yVal")]
                marker = s.find(C + "marker")
                if marker is not None:
                    one.append("marker " + str(val(marker, "symbol")))
                series.append(" ".join(str(w) for w in one))
            groups.append(" ".join(words) + " [" + ", ".join(series) + "]")
        elif tag.endswith("Ax"):
            words = [tag, val(node, "axId"), val(node, "axPos")]
            if val(node, "delete") == "1":
                words.append("deleted")
            if text(node):
                words.append(text(node))
            axes.append(" ".join(words))
    legend = chart.find(C + "legend")
    lines.append("%s | %s | %s | legend %s" % (text(chart), "; ".join(groups), "; ".join(axes),
                                               None if legend is None else val(legend, "legendPos")))
for line in sorted(lines):
    print(line)
