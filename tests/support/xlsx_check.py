#!/usr/bin/python3
# Package checker for the xlsx files the tests write: finds what makes a spreadsheet program refuse a file or
# offer to repair it. Standard library only.
#
#   xlsx_check.py FILE.xlsx [FILE.xlsx ...]
#
# Prints "FILE: problem" for every fault found; exits 0 when every file is clean, 1 when any is not, 2 on bad use.
import math
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
DOC_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"


def q(name, ns=MAIN):
    return "{%s}%s" % (ns, name)


OFFICE_DOCUMENT = DOC_REL + "/officeDocument"
WORKSHEET_REL = DOC_REL + "/worksheet"
CHARTSHEET_REL = DOC_REL + "/chartsheet"
STYLES_REL = DOC_REL + "/styles"
STRINGS_REL = DOC_REL + "/sharedStrings"
CALC_CHAIN_REL = DOC_REL + "/calcChain"

WORKBOOK_TYPES = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
}
WORKSHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
CHARTSHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"

# The order the schema gives the children of a worksheet and of a chart sheet. Only the listed repeatable ones may
# appear more than once.
WORKSHEET_CHILDREN = [
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst",
]
CHARTSHEET_CHILDREN = [
    "sheetPr", "sheetViews", "sheetProtection", "customSheetViews", "pageMargins", "pageSetup", "headerFooter",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "webPublishItems", "extLst",
]
REPEATABLE = {"cols", "conditionalFormatting"}

MAX_ROW = 1048576
MAX_COL = 16384
ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA", "#SPILL!",
          "#CALC!", "#FIELD!", "#BLOCKED!", "#CONNECT!", "#UNKNOWN!", "#BUSY!", "#PYTHON!"}
BAD_NAME_CHARS = set('/\\?*[]:')
CELL_REF = re.compile(r"^\$?([A-Z]{1,3})\$?([0-9]{1,7})$")


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + (ord(ch) - 64)
    return n


def parse_cell(ref):
    """(row, column) of an A1 reference, or None when it is not one inside the sheet."""
    m = CELL_REF.match(ref or "")
    if not m:
        return None
    row, col = int(m.group(2)), column_number(m.group(1))
    if not (1 <= row <= MAX_ROW and 1 <= col <= MAX_COL):
        return None
    return row, col


def parse_area(ref):
    """(top, left, bottom, right) of "A1" or "A1:B2", or None."""
    parts = (ref or "").split(":")
    if len(parts) > 2:
        return None
    cells = [parse_cell(p) for p in parts]
    if None in cells:
        return None
    (r1, c1), (r2, c2) = cells[0], cells[-1]
    return min(r1, r2), min(c1, c2), max(r1, r2), max(c1, c2)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def rels_path(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def resolve(source_part, target):
    if target.startswith("/"):
        return posixpath.normpath(target[1:])
    return posixpath.normpath(posixpath.join(posixpath.dirname(source_part), target))


class Package:
    def __init__(self, path):
        self.path = path
        self.problems = []
        self.parts = {}
        self.xml = {}
        self.content_types = {}
        self.rels = {}

    def problem(self, text):
        self.problems.append(text)

    # ---- container ----
    def open(self):
        try:
            archive = zipfile.ZipFile(self.path)
        except (zipfile.BadZipFile, OSError) as error:
            self.problem("not a zip package (%s)" % error)
            return False
        with archive:
            names = archive.namelist()
            seen = set()
            for name in names:
                if name.lower() in seen:
                    self.problem("zip entry %s appears twice" % name)
                seen.add(name.lower())
            try:
                broken = archive.testzip()
            except Exception as error:  # a damaged archive can fail in many ways
                self.problem("zip container damaged (%s)" % error)
                return False
            if broken is not None:
                self.problem("zip entry %s is damaged" % broken)
                return False
            for name in names:
                if not name.endswith("/"):
                    self.parts[name] = archive.read(name)
        return True

    def parse_xml(self):
        for name, data in self.parts.items():
            if not (name.endswith(".xml") or name.endswith(".rels") or name.endswith(".vml")):
                continue
            try:
                self.xml[name] = ET.fromstring(data)
            except ET.ParseError as error:
                if name.endswith(".vml"):
                    continue  # legacy drawing markup is not always well-formed XML, and Excel does not mind
                self.problem("%s is not well-formed XML (%s)" % (name, error))

    # ---- content types ----
    def check_content_types(self):
        root = self.xml.get("[Content_Types].xml")
        if root is None:
            self.problem("[Content_Types].xml is missing")
            return
        defaults, overrides = {}, {}
        for element in root:
            if element.tag == q("Default", CONTENT_TYPES):
                defaults[element.get("Extension", "").lower()] = element.get("ContentType")
            elif element.tag == q("Override", CONTENT_TYPES):
                part = element.get("PartName", "")
                if not part.startswith("/"):
                    self.problem("content type override %s does not start with /" % part)
                overrides[part.lstrip("/").lower()] = element.get("ContentType")
        lower_parts = {p.lower(): p for p in self.parts}
        for part in overrides:
            if part not in lower_parts:
                self.problem("content type given for missing part /%s" % part)
        for part in self.parts:
            if part == "[Content_Types].xml":
                continue
            content_type = overrides.get(part.lower())
            if content_type is None:
                base = posixpath.basename(part)
                content_type = defaults.get(base.rsplit(".", 1)[1].lower()) if "." in base else None
            if content_type is None:
                self.problem("part %s has no content type" % part)
            else:
                self.content_types[part] = content_type

    # ---- relationships ----
    def check_relationships(self):
        for name, root in self.xml.items():
            if not name.endswith(".rels"):
                continue
            folder, file_name = posixpath.split(name)
            if posixpath.basename(folder) != "_rels":
                self.problem("%s sits outside a _rels folder" % name)
                continue
            # "x/_rels/y.xml.rels" describes the part "x/y.xml"; "_rels/.rels" the package itself ("").
            source = posixpath.join(posixpath.dirname(folder), file_name[:-len(".rels")]).lstrip("/")
            if source and source not in self.parts:
                self.problem("%s belongs to missing part %s" % (name, source))
            ids = {}
            for rel in root.findall(q("Relationship", PKG_REL)):
                rel_id = rel.get("Id")
                if not rel_id:
                    self.problem("%s has a relationship without Id" % name)
                    continue
                if rel_id in ids:
                    self.problem("%s uses relationship Id %s twice" % (name, rel_id))
                target = rel.get("Target", "")
                resolved = None if rel.get("TargetMode") == "External" else resolve(source, target)
                ids[rel_id] = (rel.get("Type", ""), resolved)
                if resolved is not None and resolved not in self.parts:
                    self.problem("%s: relationship %s points at missing part %s" % (name, rel_id, target))
            self.rels[source] = ids

    def check_relationship_uses(self):
        """Every r:id-style attribute in a part names a relationship of that part."""
        for part, root in self.xml.items():
            if part.endswith(".rels") or part == "[Content_Types].xml":
                continue
            own = self.rels.get(part, {})
            for element in root.iter():
                for attribute, value in element.attrib.items():
                    if attribute.startswith("{%s}" % DOC_REL) and value and value not in own:
                        self.problem("%s: %s names relationship %s, which the part does not have"
                                     % (part, attribute.split("}")[1], value))

    def related(self, part, rel_type):
        return [target for kind, target in self.rels.get(part, {}).values() if kind == rel_type and target]

    # ---- workbook ----
    def check_workbook(self):
        documents = self.related("", OFFICE_DOCUMENT)
        if not documents:
            self.problem("the package names no workbook")
            return
        workbook_part = documents[0]
        workbook = self.xml.get(workbook_part)
        if workbook is None:
            self.problem("workbook part %s is missing or unreadable" % workbook_part)
            return
        if self.content_types.get(workbook_part) not in WORKBOOK_TYPES:
            self.problem("workbook part %s has content type %s" % (workbook_part,
                                                                   self.content_types.get(workbook_part)))
        workbook_rels = self.rels.get(workbook_part, {})

        styles = self.read_styles(workbook_part)
        string_count = self.read_string_count(workbook_part)

        sheets_element = workbook.find(q("sheets"))
        sheets = [] if sheets_element is None else sheets_element.findall(q("sheet"))
        if not sheets:
            self.problem("the workbook has no sheets")
        names, sheet_ids = set(), set()
        visible = []
        formulas_by_sheet_id = {}
        sheet_names = []
        for index, sheet in enumerate(sheets):
            name = sheet.get("name", "")
            sheet_names.append(name)
            self.check_sheet_name(name, names)
            sheet_id = sheet.get("sheetId")
            if not sheet_id or not sheet_id.isdigit():
                self.problem("sheet %r has no valid sheetId" % name)
            elif sheet_id in sheet_ids:
                self.problem("sheetId %s is used twice" % sheet_id)
            sheet_ids.add(sheet_id)
            state = sheet.get("state", "visible")
            visible.append(state == "visible")
            rel_id = sheet.get(q("id", DOC_REL))
            if rel_id not in workbook_rels:
                self.problem("sheet %r names relationship %s, which the workbook does not have" % (name, rel_id))
                continue
            kind, target = workbook_rels[rel_id]
            if kind == WORKSHEET_REL:
                if self.content_types.get(target) != WORKSHEET_TYPE:
                    self.problem("worksheet %s has content type %s" % (target, self.content_types.get(target)))
                formulas_by_sheet_id[sheet_id] = self.check_worksheet(target, name, styles, string_count,
                                                                      state != "visible")
            elif kind == CHARTSHEET_REL:
                if self.content_types.get(target) != CHARTSHEET_TYPE:
                    self.problem("chart sheet %s has content type %s" % (target, self.content_types.get(target)))
                self.check_chartsheet(target, name, state != "visible")
            elif kind not in (DOC_REL + "/dialogsheet", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
                              "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet"):
                self.problem("sheet %r is related as %s" % (name, kind))

        if sheets and not any(visible):
            self.problem("every sheet is hidden")
        for view in workbook.iter(q("workbookView")):
            active = view.get("activeTab")
            if active is None:
                active = "0"
            if not active.isdigit() or int(active) >= len(sheets):
                self.problem("the active tab %s is not a sheet" % active)
            elif sheets and not visible[int(active)]:
                self.problem("the active tab %s is a hidden sheet" % active)
            first = view.get("firstSheet")
            if first is not None and (not first.isdigit() or int(first) >= len(sheets)):
                self.problem("the first shown tab %s is not a sheet" % first)

        self.check_defined_names(workbook, sheet_names)
        self.check_calc_chain(workbook_part, formulas_by_sheet_id)

    def check_sheet_name(self, name, seen):
        if not name:
            self.problem("a sheet has an empty name")
            return
        if utf16_length(name) > 31:
            self.problem("sheet name %r is longer than 31 characters" % name)
        if BAD_NAME_CHARS & set(name):
            self.problem("sheet name %r holds one of / \\ ? * [ ] :" % name)
        if name.startswith("'") or name.endswith("'"):
            self.problem("sheet name %r starts or ends with an apostrophe" % name)
        folded = name.casefold()
        if folded in seen:
            self.problem("sheet name %r is used twice (ignoring case)" % name)
        seen.add(folded)

    def check_defined_names(self, workbook, sheet_names):
        folded = {n.casefold() for n in sheet_names}
        seen = set()
        names_element = workbook.find(q("definedNames"))
        if names_element is None:
            return
        for defined in names_element.findall(q("definedName")):
            name = defined.get("name", "")
            scope = defined.get("localSheetId")
            if not name:
                self.problem("a defined name has no name")
            if scope is not None:
                if not scope.isdigit() or int(scope) >= len(sheet_names):
                    self.problem("defined name %s belongs to sheet %s, which does not exist" % (name, scope))
            key = (name.casefold(), scope)
            if key in seen:
                self.problem("defined name %s is given twice in one scope" % name)
            seen.add(key)
            for sheet in referenced_sheets(defined.text or ""):
                if sheet.casefold() not in folded:
                    self.problem("defined name %s refers to sheet %r, which does not exist" % (name, sheet))

    # ---- styles and strings ----
    def read_styles(self, workbook_part):
        styles = {"cellXfs": 1, "dxfs": 0}
        targets = self.related(workbook_part, STYLES_REL)
        root = self.xml.get(targets[0]) if targets else None
        if root is None:
            return styles

        def count(tag):
            element = root.find(q(tag))
            return 0 if element is None else len(list(element))

        custom_formats = set()
        formats = root.find(q("numFmts"))
        if formats is not None:
            for fmt in formats.findall(q("numFmt")):
                custom_formats.add(fmt.get("numFmtId"))
        fonts, fills, borders = count("fonts"), count("fills"), count("borders")
        cell_style_xfs = count("cellStyleXfs")
        for group in ("cellXfs", "cellStyleXfs"):
            element = root.find(q(group))
            if element is None:
                continue
            for index, xf in enumerate(element.findall(q("xf"))):
                for attribute, limit in (("fontId", fonts), ("fillId", fills), ("borderId", borders)):
                    value = xf.get(attribute)
                    if value is not None and (not value.isdigit() or int(value) >= limit):
                        self.problem("styles: %s %d has %s %s of %d" % (group, index, attribute, value, limit))
                fmt = xf.get("numFmtId")
                if fmt is not None and (not fmt.isdigit() or (int(fmt) >= 164 and fmt not in custom_formats)):
                    self.problem("styles: %s %d uses number format %s, which is not defined" % (group, index, fmt))
                parent = xf.get("xfId")
                if group == "cellXfs" and parent is not None and (not parent.isdigit() or int(parent) >= cell_style_xfs):
                    self.problem("styles: cellXfs %d has xfId %s of %d" % (index, parent, cell_style_xfs))
        styles["cellXfs"] = count("cellXfs")
        styles["dxfs"] = count("dxfs")
        return styles

    def read_string_count(self, workbook_part):
        targets = self.related(workbook_part, STRINGS_REL)
        root = self.xml.get(targets[0]) if targets else None
        return 0 if root is None else len(root.findall(q("si")))

    # ---- sheets ----
    def check_order(self, part, root, order):
        last, seen = -1, set()
        for child in root:
            if not child.tag.startswith("{%s}" % MAIN):
                continue  # markup-compatibility and extension elements
            tag = child.tag.split("}")[1]
            if tag not in order:
                self.problem("%s: unknown element %s" % (part, tag))
                continue
            position = order.index(tag)
            if position < last:
                self.problem("%s: element %s comes after %s" % (part, tag, order[last]))
            if tag in seen and tag not in REPEATABLE:
                self.problem("%s: element %s appears twice" % (part, tag))
            seen.add(tag)
            last = max(last, position)

    def check_selected_hidden(self, part, root, hidden):
        if not hidden:
            return
        for view in root.iter(q("sheetView")):
            if view.get("tabSelected") in ("1", "true"):
                self.problem("%s: a hidden sheet is selected" % part)

    def check_chartsheet(self, part, name, hidden):
        root = self.xml.get(part)
        if root is None:
            self.problem("chart sheet %r (%s) is missing or unreadable" % (name, part))
            return
        self.check_order(part, root, CHARTSHEET_CHILDREN)
        self.check_selected_hidden(part, root, hidden)
        if root.find(q("drawing")) is None:
            self.problem("%s: a chart sheet without a drawing" % part)

    def check_worksheet(self, part, name, styles, string_count, hidden):
        """Checks one worksheet; returns the cells holding formulas: (references, array formula areas)."""
        formulas, array_areas = set(), []
        root = self.xml.get(part)
        if root is None:
            self.problem("worksheet %r (%s) is missing or unreadable" % (name, part))
            return formulas, array_areas
        self.check_order(part, root, WORKSHEET_CHILDREN)
        self.check_selected_hidden(part, root, hidden)
        xf_count = styles["cellXfs"]

        cols = root.find(q("cols"))
        if cols is not None:
            last_max = 0
            for col in cols.findall(q("col")):
                lo, hi = col.get("min", ""), col.get("max", "")
                if not (lo.isdigit() and hi.isdigit() and 1 <= int(lo) <= int(hi) <= MAX_COL):
                    self.problem("%s: column range %s..%s is not valid" % (part, lo, hi))
                    continue
                if int(lo) <= last_max:
                    self.problem("%s: column ranges overlap or are out of order at %s" % (part, lo))
                last_max = int(hi)
                self.check_style(part, "column %s" % lo, col.get("style"), xf_count)

        data = root.find(q("sheetData"))
        if data is None:
            self.problem("%s: no sheetData" % part)
        else:
            last_row = 0
            for row in data.findall(q("row")):
                r = row.get("r")
                number = int(r) if r and r.isdigit() else (last_row + 1 if r is None else -1)
                if not 1 <= number <= MAX_ROW:
                    self.problem("%s: row number %s is not valid" % (part, r))
                    continue
                if number <= last_row:
                    self.problem("%s: row %d comes after row %d" % (part, number, last_row))
                last_row = number
                self.check_style(part, "row %d" % number, row.get("s"), xf_count)
                last_col = 0
                for cell in row.findall(q("c")):
                    ref = cell.get("r")
                    if ref is None:
                        column = last_col + 1
                        ref = "#%d" % column
                    else:
                        position = parse_cell(ref)
                        if position is None:
                            self.problem("%s: cell reference %s is not valid" % (part, ref))
                            continue
                        if position[0] != number:
                            self.problem("%s: cell %s sits in row %d" % (part, ref, number))
                        column = position[1]
                    if column <= last_col:
                        self.problem("%s: cell %s is out of order in row %d" % (part, ref, number))
                    last_col = max(last_col, column)
                    self.check_style(part, "cell " + ref, cell.get("s"), xf_count)
                    self.check_cell_value(part, ref, cell, string_count)
                    formula = cell.find(q("f"))
                    if formula is not None:
                        formulas.add(ref.replace("$", ""))
                        if formula.get("t") == "array" and parse_area(formula.get("ref")):
                            array_areas.append(parse_area(formula.get("ref")))

        self.check_merges(part, root)
        for rule in root.iter(q("cfRule")):
            dxf = rule.get("dxfId")
            if dxf is not None and (not dxf.isdigit() or int(dxf) >= styles["dxfs"]):
                self.problem("%s: a conditional format uses dxf %s of %d" % (part, dxf, styles["dxfs"]))
        return formulas, array_areas

    def check_style(self, part, where, value, xf_count):
        if value is None:
            return
        if not value.isdigit() or int(value) >= xf_count:
            self.problem("%s: %s has style %s of %d" % (part, where, value, xf_count))

    def check_cell_value(self, part, ref, cell, string_count):
        kind = cell.get("t", "n")
        value_element = cell.find(q("v"))
        value = None if value_element is None else (value_element.text or "")
        if kind == "s":
            if value is None or not value.strip().isdigit() or int(value) >= string_count:
                self.problem("%s: cell %s names shared string %s of %d" % (part, ref, value, string_count))
        elif kind == "n":
            if value is not None:
                try:
                    # Python reads "nan" and "inf" as numbers; no spreadsheet program does.
                    if not math.isfinite(float(value)):
                        raise ValueError(value)
                except ValueError:
                    self.problem("%s: number cell %s holds %r" % (part, ref, value))
        elif kind == "b":
            if value is not None and value.strip() not in ("0", "1"):
                self.problem("%s: boolean cell %s holds %r" % (part, ref, value))
        elif kind == "e":
            if value is not None and value.strip() not in ERRORS:
                self.problem("%s: error cell %s holds %r" % (part, ref, value))
        elif kind == "inlineStr":
            if cell.find(q("is")) is None and value is None:
                self.problem("%s: inline string cell %s has no text" % (part, ref))
        elif kind not in ("str", "d"):
            self.problem("%s: cell %s has unknown type %s" % (part, ref, kind))

    def check_merges(self, part, root):
        merges = root.find(q("mergeCells"))
        if merges is None:
            return
        areas = []
        for merge in merges.findall(q("mergeCell")):
            ref = merge.get("ref", "")
            area = parse_area(ref)
            if area is None or ":" not in ref:
                self.problem("%s: merged range %s is not valid" % (part, ref))
                continue
            top, left, bottom, right = area
            if top == bottom and left == right:
                self.problem("%s: merged range %s is a single cell" % (part, ref))
            for other_ref, (t, l, b, r) in areas:
                if top <= b and t <= bottom and left <= r and l <= right:
                    if (t, l, b, r) == area:
                        self.problem("%s: merged range %s is given twice" % (part, ref))
                    else:
                        self.problem("%s: merged ranges %s and %s overlap" % (part, other_ref, ref))
            areas.append((ref, area))
        declared = merges.get("count")
        if declared is not None and declared.isdigit() and int(declared) != len(areas):
            self.problem("%s: mergeCells count %s, but %d ranges" % (part, declared, len(areas)))

    def check_calc_chain(self, workbook_part, formulas_by_sheet_id):
        targets = self.related(workbook_part, CALC_CHAIN_REL)
        root = self.xml.get(targets[0]) if targets else None
        if root is None:
            return
        sheet = None
        for entry in root.findall(q("c")):
            sheet = entry.get("i", sheet)
            ref = (entry.get("r") or "").replace("$", "")
            if sheet not in formulas_by_sheet_id:
                self.problem("calcChain: cell %s names sheet %s, which is not a worksheet" % (ref, sheet))
            elif not holds_formula(formulas_by_sheet_id[sheet], ref):
                self.problem("calcChain: cell %s of sheet %s holds no formula" % (ref, sheet))

    def run(self):
        if self.open():
            self.parse_xml()
            self.check_content_types()
            self.check_relationships()
            self.check_relationship_uses()
            self.check_workbook()
        return self.problems


def holds_formula(formulas, ref):
    cells, array_areas = formulas
    if ref in cells:
        return True
    position = parse_cell(ref)
    return position is not None and any(t <= position[0] <= b and l <= position[1] <= r
                                        for t, l, b, r in array_areas)


SHEET_REFERENCE = re.compile(r"(?:'((?:[^']|'')+)'|([^\s!'\"(),;:=+\-*/&^<>{}]+))(?::(?:'(?:[^']|'')+'|[^\s!'\"(),;:=+\-*/&^<>{}]+))?!")


def referenced_sheets(formula):
    """Sheet names a defined name's formula refers to (external references left out)."""
    text = re.sub(r'"(?:[^"]|"")*"', '""', formula)  # text constants are not references
    names = []
    for match in SHEET_REFERENCE.finditer(text):
        name = match.group(1).replace("''", "'") if match.group(1) is not None else match.group(2)
        if name.startswith("[") or name.startswith("#"):
            continue
        names.append(name)
    return names


def main(paths):
    if not paths:
        sys.stderr.write("usage: xlsx_check.py FILE.xlsx [FILE.xlsx ...]\n")
        return 2
    clean = True
    for path in paths:
        for problem in Package(path).run():
            clean = False
            print("%s: %s" % (path, problem))
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
