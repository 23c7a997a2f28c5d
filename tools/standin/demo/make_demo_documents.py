#!/usr/bin/env python3
"""Writes the demo tender assessment's small documents into this folder (run once; the results
are kept in the repository). The photo and the recording come from ffmpeg:
  ffmpeg -f lavfi -i "testsrc=size=320x240:rate=1" -frames:v 1 -q:v 6 roof_photo.jpg
  ffmpeg -f lavfi -i "sine=frequency=440:duration=2" -ac 1 -ar 16000 -c:a aac -b:a 24k site_walkthrough.m4a
  ffmpeg -f lavfi -i "smptebars=size=320x240:rate=1" -frames:v 1 -q:v 6 property_front.jpg
  ffmpeg -f lavfi -i "mandelbrot=size=320x240:rate=1" -frames:v 1 -q:v 6 property_garden.jpg
and legacy_rates.xls is the price list of tests/support/documents. The project's voice note:
  ffmpeg -f lavfi -i "sine=frequency=330:duration=2" -ac 1 -ar 16000 -c:a libmp3lame -b:a 24k pm_voice_note.mp3"""
import zipfile

def pdf(path, pages):
    objects = []
    kids = " ".join(f"{3 + 2 * i} 0 R" for i in range(len(pages)))
    objects.append("<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>")
    font_id = 3 + 2 * len(pages)
    for i, lines in enumerate(pages):
        content = "BT /F1 18 Tf 72 720 Td 24 TL " + " ".join(f"({l}) '" for l in lines) + " ET"
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {4 + 2 * i} 0 R "
                       f"/Resources << /Font << /F1 {font_id} 0 R >> >> >>")
        objects.append(f"<< /Length {len(content)} >>\nstream\n{content}\nendstream")
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    out = b"%PDF-1.4\n"
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{n} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for o in offsets:
        out += f"{o:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    open(path, "wb").write(out)

pdf("tender_plans.pdf", [
    ["Tender drawings - Harbour View Apartments", "Sheet 1 of 3: Site plan", "Scale 1:200"],
    ["Sheet 2 of 3: Roof plan", "Roof area 640 m2, pitch 15 degrees", "Replace corrugated sheeting"],
    ["Sheet 3 of 3: Elevations", "North and east elevations", "Repaint cladding, replace gutters"],
])

pdf("building_survey.pdf", [
    ["Building inspection - 12 Harbour Street", "Inspected 4 March 2025", "Roof: terracotta tile, 14 tiles cracked"],
    ["Findings", "Box gutter outlet blocked", "Ceiling stain in the hallway, 1.2 m2"],
])
pdf("insurance_certificate.pdf", [
    ["Certificate of insurance", "12 Harbour Street, Millers Point NSW 2000", "Policy POL-448100, Southern Cross Mutual"],
])

def xlsx(path):
    z = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Schedule of rates" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    rows = [("Item", "Quantity", "Unit", "Rate"), ("Roof sheeting", 640, "m2", 72.5), ("Ridge capping", 48, "m", 38),
            ("Gutters", 96, "m", 55), ("Cladding repaint", 410, "m2", 24)]
    xml = ""
    for r, row in enumerate(rows, 1):
        cells = ""
        for c, value in enumerate(row):
            ref = "ABCD"[c] + str(r)
            if isinstance(value, str):
                cells += f'<c r="{ref}" t="inlineStr"><is><t>{value}</t></is></c>'
            else:
                cells += f'<c r="{ref}"><v>{value}</v></c>'
        xml += f'<row r="{r}">{cells}</row>'
    z.writestr("xl/worksheets/sheet1.xml", f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>{xml}</sheetData></worksheet>')
    z.close()

xlsx("schedule_of_rates.xlsx")

def docx(path, paragraphs):
    z = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    body = "".join(f"<w:p><w:r><w:t>{p}</w:t></w:r></w:p>" for p in paragraphs)
    z.writestr("word/document.xml", f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>{body}</w:body></w:document>')
    z.close()

docx("roofing_notes.docx", ["Scope notes", "All roof sheeting to be replaced with 0.48 BMT corrugated steel.",
                                  "Gutters and downpipes to match existing profile.", "Site access from the north gate only."])

open("quantities.csv", "w").write("Item,Quantity,Unit\nRoof sheeting,640,m2\nRidge capping,48,m\nGutters,96,m\n")
open("site_meeting.md", "w").write("# Site meeting\n\n- Access from the north gate\n- Scaffolding on the east side\n- Work hours 7:00 to 17:00\n")
open("client_email.msg", "w").write("From: Dana Reid <dana@example.com>\nTo: Tenders <tenders@example.com>\nSubject: Harbour View roof tender\n\n"
                                    "Please find the drawings attached. Pricing is due by Friday.\n")
open("library_rates_2025.csv", "w").write("Trade,Rate\nRoofer,85\nPainter,62\nLabourer,48\n")
open("library_terms.md", "w").write("# Standard terms\n\nPayment within 20 working days of invoice.\n")
open("library_checklist.md", "w").write("# Tender checklist\n\n- Drawings read\n- Rates checked\n- Site visited\n")

# The demo project's files: a semicolon list with accented names, a workbook of two sheets (shared
# strings, an inline string, booleans and a column left empty), a plain-text site log.
open("pm_contacts.csv", "w", encoding="utf-8").write("Name;Trade;Town\nRené Lefèvre;Roofer;Liège\nZoë Müller;Plasterer;Zürich\n"
                                                   "\"Ana; the painter\";Painter;São Paulo\n")

def two_sheet_xlsx(path):
    z = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Budget" sheetId="1" r:id="rId1"/><sheet name="Checks" sheetId="2" r:id="rId2"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>')
    strings = ["Item", "Cost", "Paid", "Note", "Roof tiles", "Scaffold", "Gutters", "Check", "Done"]
    z.writestr("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + "".join(f"<si><t>{t}</t></si>" for t in strings) + "</sst>")
    def s(ref, i): return f'<c r="{ref}" t="s"><v>{i}</v></c>'
    def n(ref, v): return f'<c r="{ref}"><v>{v}</v></c>'
    def b(ref, v): return f'<c r="{ref}" t="b"><v>{v}</v></c>'
    def inline(ref, t): return f'<c r="{ref}" t="inlineStr"><is><t>{t}</t></is></c>'
    budget = [s("A1", 0) + s("B1", 1) + s("C1", 2) + s("E1", 3),
              s("A2", 4) + n("B2", 1840.5) + b("C2", 1) + inline("E2", "Supplier has 400 in stock"),
              s("A3", 5) + n("B3", 950) + b("C3", 0),
              s("A4", 6) + n("B4", 610.25) + b("C4", 0) + inline("E4", "Match the existing profile")]
    checks = [s("A1", 7) + s("B1", 8), inline("A2", "Scaffold tagged") + b("B2", 1), inline("A3", "Tiles counted") + b("B3", 0)]
    for name, rows in (("sheet1.xml", budget), ("sheet2.xml", checks)):
        xml = "".join(f'<row r="{i}">{cells}</row>' for i, cells in enumerate(rows, 1))
        z.writestr("xl/worksheets/" + name, f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>{xml}</sheetData></worksheet>')
    z.close()

two_sheet_xlsx("pm_budget.xlsx")
open("pm_site_log.txt", "w").write("Site log\n\nMon: scaffold up on the east side.\nTue: 14 cracked tiles replaced.\nWed: gutters cleared.\n")
