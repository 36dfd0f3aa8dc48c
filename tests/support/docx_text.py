#!/usr/bin/env python3
"""Prints what python-docx reads of a .docx: body paragraphs, table cells,
headers (prefixed "header: "), text boxes ("box: ") and the number of
inline pictures ("pictures: N"). Used by the Word suites as an independent
reader."""
import sys

import docx
from docx.oxml.ns import qn


def main(path):
    d = docx.Document(path)
    out = [p.text for p in d.paragraphs]
    for table in d.tables:
        for row in table.rows:
            for cell in row.cells:
                out.extend(p.text for p in cell.paragraphs)
    for section in d.sections:
        out.extend('header: ' + p.text for p in section.header.paragraphs)
    for box in d.element.body.iter(qn('w:txbxContent')):
        for p in box.iter(qn('w:p')):
            out.append('box: ' + ''.join(t.text or '' for t in p.iter(qn('w:t'))))
    out.append('pictures: %d' % len(d.inline_shapes))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
