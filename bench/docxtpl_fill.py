#!/usr/bin/env python3
"""The reference of bench_docx: python3-docxtpl fills the same document,
written with its own placeholders, N times. Each fill loads the template,
renders it and saves the output into the same folder, written to a
temporary name, synced and renamed into place (the durability of the
program's own atomic save). Timed after the imports. Prints the time per
fill and leaves the last output's paragraph texts in <out>.txt.

Usage: docxtpl_fill.py TEMPLATE OUTPUT FILLS VALUES.tsv
"""
import os
import sys
import time

from docxtpl import DocxTemplate
import docx


def main():
    template, output, fills, values_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    with open(values_path, encoding='utf-8') as f:
        context = dict(line.rstrip('\n').split('\t', 1) for line in f if '\t' in line)
    tmp = output + '.tmp'
    start = time.perf_counter()
    for _ in range(fills):
        doc = DocxTemplate(template)
        doc.render(context)
        doc.save(tmp)
        with open(tmp, 'rb+') as f:
            os.fsync(f.fileno())
        os.replace(tmp, output)
    elapsed = time.perf_counter() - start
    print('ms_per_fill: %.3f' % (elapsed * 1000.0 / fills))
    with open(output + '.txt', 'w', encoding='utf-8') as f:
        f.write('\n'.join(p.text for p in docx.Document(output).paragraphs))


if __name__ == '__main__':
    main()
