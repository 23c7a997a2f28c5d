#!/usr/bin/env python3
"""Writes the small seed files of the fuzz corpora that are binary or need a container: legacy
workbooks, WAV headers, tokens, picture metadata, deeply nested workbook and Word parts, and the
Word text cases. Run from the repository root; the files are committed, this only remakes them."""
import base64
import io
import json
import os
import struct
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(folder, name, data):
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    with open(os.path.join(ROOT, folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


# --- legacy workbooks -------------------------------------------------------------------------
def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def s8(text):  # BIFF 8 string, 16-bit count, compressed or wide
    try:
        raw = text.encode("latin-1")
        return struct.pack("<HB", len(text), 0) + raw
    except UnicodeEncodeError:
        return struct.pack("<HB", len(text), 1) + text.encode("utf-16-le")


def cell(row, col, xf=0):
    return struct.pack("<HHH", row, col, xf)


def special(kind, value=0):
    return bytes([kind, 0, value, 0, 0, 0, 0xFF, 0xFF])


def formula(row, col, result, flags=0, xf=0):
    return rec(0x0006, cell(row, col, xf) + result + struct.pack("<HIH", flags, 0, 3) + b"\x1E\x01\x00")


def bof(version, kind):
    return rec(0x0809, struct.pack("<HHHHII", version, kind, 0x0DBB, 0x07CC, 0, 0))


def workbook(version, globals_, sheets):
    eof = rec(0x000A)
    head = bof(version, 0x0005) + globals_
    offset = len(head) + sum(4 + 6 + len(name) for name, _, _ in sheets) + len(eof)
    listing, bodies = b"", b""
    for name, records, kind in sheets:
        listing += rec(0x0085, struct.pack("<IBB", offset, 0, kind) + name)
        body = bof(version, 0x0020 if kind == 2 else 0x0010) + records + eof
        bodies += body
        offset += len(body)
    return head + listing + eof + bodies


def compound(streams):
    END, FREE = 0xFFFFFFFE, 0xFFFFFFFF
    fat = [0xFFFFFFFD, END]
    data = b""

    def entry(name, kind, right, child, start, size):
        encoded = name.encode("utf-16-le")[:62]
        e = encoded + b"\0" * (64 - len(encoded))
        e += struct.pack("<HBB", len(encoded) + 2 if name else 0, kind, 1)
        e += struct.pack("<III", FREE, right, child) + b"\0" * 36 + struct.pack("<II", start, size) + b"\0" * 4
        return e

    directory = entry("Root Entry", 5, FREE, 1 if streams else FREE, END, 0)
    for i, (name, content) in enumerate(streams):
        content = content + b"\0" * max(0, 4096 - len(content))
        start = len(fat)
        sectors = (len(content) + 511) // 512
        fat += [start + s + 1 if s + 1 < sectors else END for s in range(sectors)]
        data += content + b"\0" * (sectors * 512 - len(content))
        directory += entry(name, 2, i + 2 if i + 1 < len(streams) else FREE, FREE, start, len(content))
    while len(directory) % 512:
        directory += entry("", 0, FREE, FREE, 0, 0)
    fat += [FREE] * (128 - len(fat))
    header = bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 10
    header += struct.pack("<IIIIIIII", 1, 1, 0, 4096, END, 0, END, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108
    return header + b"".join(struct.pack("<I", x) for x in fat) + directory[:512] + data


formats = rec(0x041E, struct.pack("<H", 164) + s8("yyyy-mm-dd hh:mm")) + b"".join(
    rec(0x00E0, struct.pack("<HH", 0, f) + b"\0" * 16) for f in (0, 14, 164))
sst = rec(0x00FC, struct.pack("<II", 2, 2) + s8("Item") + struct.pack("<HB", 9, 0) + b"Plast") + rec(
    0x003C, b"\x01" + "er\u2013!".encode("utf-16-le"))
cells = rec(0x00FD, cell(0, 0) + struct.pack("<I", 0)) + rec(0x00FD, cell(0, 1) + struct.pack("<I", 1))
cells += rec(0x0203, cell(0, 2) + struct.pack("<d", 2.5)) + rec(0x027E, cell(0, 3) + struct.pack("<I", (100 << 2) | 2))
cells += formula(1, 0, struct.pack("<d", 5)) + formula(1, 1, special(0)) + rec(0x0207, s8("total"))
cells += formula(1, 2, special(1, 1)) + formula(1, 3, special(2, 7)) + formula(1, 4, special(3))
cells += formula(2, 0, struct.pack("<d", 1.25), 8) + rec(0x04BC, b"\0" * 10) + formula(2, 1, special(0), 8) + rec(0x0207, s8("shared"))
cells += rec(0x0205, cell(3, 0) + b"\x00\x01") + rec(0x0205, cell(3, 1) + b"\x01\x00")
cells += rec(0x0203, cell(4, 0, 1) + struct.pack("<d", 45292)) + rec(0x00BD, struct.pack("<HHHIHIH", 4, 1, 0, (7 << 2) | 2, 2, 1234 << 2 | 3, 2))
notes = rec(0x0204, cell(0, 0) + s8("Caf\u00e9 \u20ac"))
biff8 = workbook(0x0600, rec(0x0042, struct.pack("<H", 1200)) + formats + sst,
                 [(struct.pack("<BB", 6, 0) + b"Prices", cells, 0), (struct.pack("<BB", 5, 0) + b"Chart", b"", 2),
                  (struct.pack("<BB", 5, 0) + b"Notes", notes, 0)])
put("xls", "biff8.xls", compound([("Workbook", biff8)]))
put("xls", "encrypted.xls", compound([("Workbook", workbook(0x0600, rec(0x002F, struct.pack("<H", 1) + b"\0" * 52), [(b"\x01\x00S", b"", 0)]))]))
put("xls", "encrypted_package.xlsx", compound([("EncryptionInfo", b"\x04" * 200), ("EncryptedPackage", b"\x11" * 5000)]))
biff5_globals = rec(0x0042, struct.pack("<H", 1258)) + rec(0x0022, struct.pack("<H", 1)) + b"".join(
    rec(0x00E0, struct.pack("<HH", 0, f) + b"\0" * 12) for f in (0, 14))
biff5_cells = rec(0x0204, cell(0, 0) + struct.pack("<H", 6) + b"\xD0\xFD\xF5\xCCng") + rec(0x0203, cell(0, 1, 1) + struct.pack("<d", 0))
biff5_cells += formula(0, 2, special(0)) + rec(0x0207, struct.pack("<H", 2) + b"ok")
put("xls", "biff5.xls", compound([("Book", workbook(0x0500, biff5_globals, [(b"\x04Gia\xEC", biff5_cells, 0)]))]))


def at2(row, col, fmt):
    return struct.pack("<HHBBB", row, col, 0, fmt, 0)


biff2 = rec(0x0009, struct.pack("<HH", 2, 0x10)) + rec(0x001E, b"\x07General") + rec(0x001E, b"\x06d/m/yy")
biff2 += rec(0x0004, at2(0, 0, 0) + b"\x04Caf\xE9") + rec(0x0002, at2(0, 1, 0) + struct.pack("<H", 42))
biff2 += rec(0x0003, at2(1, 0, 1) + struct.pack("<d", 2)) + rec(0x0005, at2(1, 1, 0) + b"\x24\x01")
biff2 += rec(0x0006, at2(1, 2, 0) + special(0) + b"\0\0\0") + rec(0x0007, b"\x03two") + rec(0x000A)
put("xls", "biff2_bare.xls", biff2)

# --- WAV headers ------------------------------------------------------------------------------
def wav(rate, channels, frames, extra=b"", tag=1):
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * 2, channels * 2, 16)
    if tag == 0xFFFE:
        fmt += struct.pack("<HHI", 22, 16, 0) + bytes.fromhex("0100000000001000800000AA00389B71")
    audio = b"\x01\x02" * channels * frames
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + struct.pack("<I", len(audio)) + audio
    return b"RIFF" + struct.pack("<I", len(body)) + body


put("wav", "mono_16k.wav", wav(16000, 1, 8))
put("wav", "stereo_list_chunk.wav", wav(44100, 2, 4, b"LIST" + struct.pack("<I", 10) + b"INFOabcdef"))
put("wav", "extensible.wav", wav(48000, 1, 4, tag=0xFFFE))
put("wav", "unpatched_sizes.wav", wav(16000, 1, 6).replace(b"data" + struct.pack("<I", 12), b"data" + struct.pack("<I", 0)))

# --- tokens -----------------------------------------------------------------------------------
def b64(value):
    return base64.urlsafe_b64encode(json.dumps(value).encode()).rstrip(b"=").decode()


put("jwt", "expiring", b64({"alg": "RS256"}) + "." + b64({"exp": 1893456000, "cognito:groups": ["admin"]}) + ".sig")
put("jwt", "no_expiry", b64({"alg": "none"}) + "." + b64({"sub": "u1"}) + ".")
put("jwt", "array_payload", b64({"alg": "none"}) + "." + b64([1, 2]) + ".x")
put("jwt", "padded", "e30=." + base64.urlsafe_b64encode(b'{"exp":1.5}').decode() + ".s")

# --- picture metadata -------------------------------------------------------------------------
def tiff(entries, gps=None):
    """A little-endian TIFF block: IFD0 with ASCII and SHORT entries, an Exif IFD and a GPS IFD."""
    ifd0 = [(0x010F, 2, "Maker"), (0x0110, 2, "Model 1"), (0x0112, 3, 1)] + entries
    out = bytearray(b"II*\0" + struct.pack("<I", 8))
    blobs = bytearray()
    count = len(ifd0) + (1 if gps else 0)
    data_at = 8 + 2 + count * 12 + 4
    table = bytearray(struct.pack("<H", count))
    for tag, kind, value in ifd0:
        if kind == 2:
            raw = value.encode() + b"\0"
            if len(raw) <= 4:
                table += struct.pack("<HHI", tag, 2, len(raw)) + raw.ljust(4, b"\0")
            else:
                table += struct.pack("<HHII", tag, 2, len(raw), data_at + len(blobs))
                blobs += raw
        else:
            table += struct.pack("<HHIHH", tag, 3, 1, value, 0)
    gps_at = data_at + len(blobs)
    if gps:
        table += struct.pack("<HHII", 0x8825, 4, 1, gps_at)
    table += struct.pack("<I", 0)
    out += table + blobs
    if gps:
        lat = struct.pack("<IIIIII", 51, 1, 30, 1, 0, 1)
        gps_table = struct.pack("<H", 2) + struct.pack("<HHI", 0x0001, 2, 2) + b"N\0\0\0"
        gps_table += struct.pack("<HHII", 0x0002, 5, 3, gps_at + 2 + 24 + 4) + struct.pack("<I", 0)
        out += gps_table + lat
    return bytes(out)


exif = b"Exif\0\0" + tiff([(0x0132, 2, "2024:03:04 10:11:12")], gps=True)
jpeg = b"\xFF\xD8" + b"\xFF\xE1" + struct.pack(">H", len(exif) + 2) + exif + b"\xFF\xD9"
put("exif", "camera.jpg", jpeg)
put("exif", "plain.tif", tiff([]))

# --- deeply nested parts and Word text ---------------------------------------------------------
def zipped(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in entries:
            z.writestr(name, text)
    return buffer.getvalue()


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
deep_value = "<a>" * 2000 + "</a>" * 2000
put("xlsx", "deep_nesting.xlsx", zipped([
    ("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     f'<Relationship Id="rId1" Type="{RELS}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'),
    ("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{MAIN}"><sheetData><row><c><v>{deep_value}</v></c></row>'
     '<row><c><v>1</v></c><c t="inlineStr"><is><t>x</t></is></c></row></sheetData></worksheet>')]))
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
put("docx", "deep_nesting.docx", zipped([("word/document.xml", f'<w:document xmlns:w="{W}"><w:body><w:p><w:r><w:t>{deep_value}</w:t></w:r></w:p></w:body></w:document>')]))
put("docx", "tabs_textbox_move.docx", zipped([("word/document.xml",
    f'<ns0:document xmlns:ns0="{W}" xmlns:mc="{MC}"><ns0:body><ns0:p><ns0:r><ns0:t>A</ns0:t><ns0:tab/><ns0:t>B</ns0:t><ns0:br/></ns0:r>'
    '<mc:AlternateContent><mc:Choice Requires="wps"><ns0:p><ns0:r><ns0:t>box</ns0:t></ns0:r></ns0:p></mc:Choice>'
    '<mc:Fallback><ns0:p><ns0:r><ns0:t>box</ns0:t></ns0:r></ns0:p></mc:Fallback></mc:AlternateContent>'
    '<ns0:moveFrom><ns0:r><ns0:t>old</ns0:t></ns0:r></ns0:moveFrom></ns0:p></ns0:body></ns0:document>')]))

# --- the stand-in's rate sheets ----------------------------------------------------------------
CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
PKG_RELS = (f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{RELS}/officeDocument" Target="xl/workbook.xml"/></Relationships>')


def rate_workbook(sheet_xml, shared=None, absolute=False):
    target = "/xl/worksheets/sheet1.xml" if absolute else "worksheets/sheet1.xml"
    links = f'<Relationship Id="rId1" Type="{RELS}/worksheet" Target="{target}"/>'
    entries = [("[Content_Types].xml", CT), ("_rels/.rels", PKG_RELS),
               ("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets>'
                                   f'<sheet name="Rates" sheetId="1" r:id="rId1"/></sheets></workbook>')]
    if shared is not None:
        links += f'<Relationship Id="rId2" Type="{RELS}/sharedStrings" Target="sharedStrings.xml"/>'
        items = "".join(f"<si><t>{s}</t></si>" for s in shared)
        entries.append(("xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">{items}</sst>'))
    entries.append(("xl/_rels/workbook.xml.rels",
                    f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{links}</Relationships>'))
    entries.append(("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{MAIN}"><sheetData>{sheet_xml}</sheetData></worksheet>'))
    return zipped(entries)


put("rate_sheet_xlsx", "shared_strings.xlsx", rate_workbook(
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="s"><v>2</v></c></row>'
    '<row r="3"><c r="A3" t="s"><v>3</v></c><c r="D3"><v>42.5</v></c></row>', ["Name", "Brand", "Price", "Roof sheet"]))
put("rate_sheet_xlsx", "inline_strings.xlsx", rate_workbook(
    '<row><c t="inlineStr"><is><t>Name</t></is></c><c t="inlineStr"><is><r><t>Pri</t></r><r><t>ce</t></r></is></c></row>'
    '<row><c t="inlineStr"><is><t xml:space="preserve"> Gutter &amp; downpipe </t></is></c><c><v>1e2</v></c></row>'))
put("rate_sheet_xlsx", "shared_string_out_of_range.xlsx", rate_workbook('<row r="1"><c r="A1" t="s"><v>9</v></c></row>', ["Name"]))
put("rate_sheet_xlsx", "entities.xlsx", zipped([
    ("_rels/.rels", PKG_RELS),
    ("xl/workbook.xml", '<!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>'
                        f'<workbook xmlns="{MAIN}"><sheets><sheet name="&b;" r:id="rId1" xmlns:r="{RELS}"/></sheets></workbook>')]))
put("rate_sheet_xlsx", "absolute_target.xlsx", rate_workbook('<row r="2"><c r="AB2"><v>1</v></c></row>', absolute=True))
put("rate_sheet_csv", "template.csv", "Name,Brand,Category,Price,Unit,Country,Description,Specifications\r\n"
                                      "Roof sheet,Lysaght,Roofing,42.5,m2,AU,\"Corrugated, 0.42 mm\",\"He said \"\"yes\"\"\"\r\n")
put("rate_sheet_csv", "bom_and_breaks.csv", "\ufeffName,Description\n\"Gutter\",\"two\nlines\"\n\"lone\rreturn\",x\r\n\n,\n")
put("rate_sheet_csv", "unclosed.csv", "Name\n\"never closed,\n")


def lying_sizes(data, entry_size, declared):  # both headers of an entry declare fewer bytes than it holds
    return data.replace(struct.pack("<I", entry_size), struct.pack("<I", declared))


spaces = " " * (2 << 20)
put("rate_sheet_xlsx", "entry_larger_than_declared.xlsx", lying_sizes(rate_workbook(spaces), len(
    f'<worksheet xmlns="{MAIN}"><sheetData>{spaces}</sheetData></worksheet>'), 200))
