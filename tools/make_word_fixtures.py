#!/usr/bin/env python3
"""Makes the Word template fixtures of the fill tests (tests/fixtures/word/).

template.docx: written as a flat OpenDocument text and saved as .docx by
LibreOffice Writer (headless): tokens in the body, a table cell, a text box
and the header, a long text, two pictures and a barcode.

split-runs.docx: a small document whose XML is written here by hand, with
tokens cut into pieces the way editors leave them: proofing marks,
bookmarks, runs split by revision ids and by formatting, a hyperlink, a
tracked insertion and a tracked deletion inside tokens.

Run: python3 tools/make_word_fixtures.py   (needs soffice)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'fixtures', 'word')

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/>
  </style:default-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Box" style:family="graphic">
   <style:graphic-properties draw:fill="none" fo:border="0.5pt solid #000000" style:wrap="none" style:vertical-pos="top" style:horizontal-pos="right"/>
  </style:style>
  <style:style style:name="Cells" style:family="table-cell">
   <style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.1cm"/>
  </style:style>
  <style:page-layout style:name="Page">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="1.5cm"
     fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0.5cm"/></style:header-style>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="Page">
   <style:header><text:p>Header for [Client.Name]</text:p></style:header>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p><draw:frame draw:style-name="Box" draw:name="Box1" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm" svg:x="10cm" svg:y="0cm" draw:z-index="0"><draw:text-box><text:p>Box code [Client.Code]</text:p></draw:text-box></draw:frame>Dear <text:span text:style-name="Bold">[Client.Name]</text:span>,</text:p>
   <text:p>Sum: [Client.Sum] ([Inwords(Client.Sum)]) on [Client.Date].</text:p>
   <table:table table:name="Data">
    <table:table-column table:number-columns-repeated="2"/>
    <table:table-row>
     <table:table-cell table:style-name="Cells" office:value-type="string"><text:p>Name</text:p></table:table-cell>
     <table:table-cell table:style-name="Cells" office:value-type="string"><text:p>[Client.Name] in a cell</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <text:p>Note: [Client.Note]</text:p>
   <text:p>Two lines<text:line-break/>in one paragraph.</text:p>
   <text:p>Kept as typed: [Client.Missing] and a [Client.Name] again.</text:p>
   <text:p>Photo: [image(Client.Photo)]</text:p>
   <text:p>Mark: [image(Client.Name=Ann?red:blue)]</text:p>
   <text:p>Barcode: [Barcode(Client.Code)]</text:p>
  </office:text>
 </office:body>
</office:document>
"""

W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

SPLIT_DOCUMENT = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>
<w:p><w:r><w:t xml:space="preserve">Proofing: </w:t></w:r><w:proofErr w:type="spellStart"/><w:r><w:t>[Client.</w:t></w:r><w:proofErr w:type="spellEnd"/><w:r><w:t>Name]</w:t></w:r><w:r><w:t xml:space="preserve"> end</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Bookmark: [Cli</w:t></w:r><w:bookmarkStart w:id="0" w:name="mark"/><w:r><w:t>ent.Name</w:t></w:r><w:bookmarkEnd w:id="0"/><w:r><w:t>]</w:t></w:r></w:p>
<w:p><w:r w:rsidR="00A1"><w:t xml:space="preserve">Revisions: [Clie</w:t></w:r><w:r w:rsidR="00B2"><w:t>nt.Na</w:t></w:r><w:r w:rsidR="00C3"><w:t>me]</w:t></w:r></w:p>
<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Bold [Cl</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>ient.Name]</w:t></w:r><w:r><w:t xml:space="preserve"> plain</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Link: </w:t></w:r><w:hyperlink r:id="rId9"><w:r><w:t>[Client.</w:t></w:r><w:r><w:t>Name]</w:t></w:r></w:hyperlink></w:p>
<w:p><w:r><w:t xml:space="preserve">Inserted: [Client</w:t></w:r><w:ins w:id="1" w:author="A" w:date="2020-01-01T00:00:00Z"><w:r><w:t>.Name]</w:t></w:r></w:ins></w:p>
<w:p><w:r><w:t xml:space="preserve">Deleted: [Client.</w:t></w:r><w:del w:id="2" w:author="A" w:date="2020-01-01T00:00:00Z"><w:r><w:delText>Old</w:delText></w:r></w:del><w:r><w:t>Name]</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Field code: </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> QUOTE "[Client.Name]" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>shown</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Spaces:   [Client.Name]   kept</w:t></w:r></w:p>
<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>
</w:body></w:document>"""

SPLIT_PARTS = {
    '[Content_Types].xml': """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>""",
    '_rels/.rels': """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>""",
    'word/_rels/document.xml.rels': """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/></Relationships>""",
    'word/document.xml': SPLIT_DOCUMENT,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    with zipfile.ZipFile(os.path.join(OUT, 'split-runs.docx'), 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in SPLIT_PARTS.items():
            z.writestr(name, data)

    soffice = shutil.which('soffice')
    if not soffice:
        sys.exit('soffice is needed for template.docx')
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'template.fodt')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(FODT)
        profile = 'file://' + os.path.join(tmp, 'profile')
        subprocess.run([soffice, '-env:UserInstallation=' + profile, '--headless', '--convert-to',
                        'docx:MS Word 2007 XML', '--outdir', tmp, src], check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, 'template.docx'), os.path.join(OUT, 'template.docx'))


if __name__ == '__main__':
    main()
