#!/usr/bin/env python3
"""Makes tests/fixtures/invoice-template.xlsx: a three-sheet workbook written
by LibreOffice Calc from a flat spreadsheet, then one cell turned into an
inline string (Calc itself writes only shared strings).

    tools/make-excel-fixture.py [output.xlsx]

Sheet 1 "Invoice": tokens in shared strings, a two-token cell, a number
token alone in its cell with a formula over it, a token split over
formatting runs, a picture token, a barcode, an inline string with a token.
Sheet 2 "Pictures": a picture already anchored there, the picture token
again. Sheet 3 "Extra": a token that no other sheet holds.
"""
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "invoice-template.xlsx")


def png(width, height, rgb):
    """A plain PNG of one colour."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def cell(text):
    return ('<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>%s</text:p>'
            '</table:table-cell>' % text)


def row(*cells):
    return "<table:table-row>%s</table:table-row>" % "".join(cells)


logo = base64.b64encode(png(24, 12, (0, 90, 200))).decode()

invoice = "".join([
    row(cell("Invoice")),
    row(cell("Number"), cell("[Inv.Number]")),
    row(cell("Heading"), cell("No. [Inv.Number] of [Inv.Date]")),
    row(cell("Sum"), cell("[Inv.Sum]")),
    row(cell("Double"), '<table:table-cell table:formula="of:=[.B4]*2" office:value-type="float" '
                        'office:value="0" calcext:value-type="float"><text:p>0</text:p></table:table-cell>'),
    row(cell("Customer"), cell('Dear <text:span text:style-name="T1">[Inv.Cus</text:span>'
                               '<text:span text:style-name="T2">tomer.Name]</text:span>!')),
    row(cell("Photo"), cell("[image(Inv.Photo)]")),
    row(cell("Code"), cell("[Barcode(Inv.Code)]")),
    row(cell("Label"), cell("INLINE")),
    row(cell("Words"), cell("[Inwords(Inv.Sum)]")),
    row(cell("Unknown"), cell("[Inv.Missing] &amp; [Inv.Number]")),
])
pictures = "".join([
    row(cell("[image(Inv.Photo)]"), cell("Plain text"),
        '<table:table-cell><draw:frame draw:z-index="0" draw:name="Logo" svg:width="2.4cm" svg:height="1.2cm" '
        'svg:x="0.1cm" svg:y="0.1cm"><draw:image><office:binary-data>%s</office:binary-data></draw:image>'
        '</draw:frame></table:table-cell>' % logo),
    row(cell("[Inv.Date]")),
])
extra = "".join([
    row(cell("[Inv.Code]")),
    row(cell("Total: [Inv.Sum] EUR")),
])

fods = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="3cm"/></style:style>
 <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="9cm"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Invoice"><table:table-column table:style-name="co1"/><table:table-column table:style-name="co2"/>%s</table:table>
<table:table table:name="Pictures"><table:table-column table:style-name="co2"/><table:table-column table:style-name="co1"/>%s</table:table>
<table:table table:name="Extra"><table:table-column table:style-name="co2"/>%s</table:table>
</office:spreadsheet></office:body></office:document>
""" % (invoice, pictures, extra)

work = tempfile.mkdtemp()
try:
    source = os.path.join(work, "invoice-template.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(fods)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--convert-to", "xlsx", "--outdir", work, source], check=True, stdout=subprocess.DEVNULL)
    made = os.path.join(work, "invoice-template.xlsx")

    # Calc writes every text as a shared string: make the "INLINE" cell an
    # inline string holding a token, as other producers write them.
    with zipfile.ZipFile(made) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    sst = dict(parts_by_name := {i.filename: d for i, d in parts})["xl/sharedStrings.xml"].decode()
    items = re.findall(r"<si>.*?</si>", sst, re.S)
    index = next(n for n, s in enumerate(items) if ">INLINE<" in s)
    sheet = parts_by_name["xl/worksheets/sheet1.xml"].decode()
    sheet, count = re.subn(r'<c r="B9"([^>]*?) t="s"([^>]*)><v>%d</v></c>' % index,
                           r'<c r="B9"\1 t="inlineStr"\2><is><t xml:space="preserve">Label [Inv.Number] </t></is></c>',
                           sheet)
    assert count == 1, "the INLINE cell was not found"
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/worksheets/sheet1.xml":
                data = sheet.encode()
            z.writestr(info.filename, data)
finally:
    shutil.rmtree(work)
print(out)
