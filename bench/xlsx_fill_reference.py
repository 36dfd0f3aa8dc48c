#!/usr/bin/env python3
"""The reference for bench_xlsx: openpyxl loading the template, replacing
every token in every string cell and saving the output, N times into the
same folder, each save made durable (fsync, then rename) as ours is.

    xlsx_fill_reference.py fill TEMPLATE VALUES.json OUTPUT N   -> seconds per fill
    xlsx_fill_reference.py pictures TEMPLATE PICTURES.json OUTPUT -> seconds for one fill
        (each cell holding a token of PICTURES.json is emptied and gets
        that token's picture anchored at it)
    xlsx_fill_reference.py dump FILE                             -> every cell, one a line
"""
import json
import os
import sys
import time

import openpyxl


def dump(path):
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    print("%s!%s %s %s" % (ws.title, c.coordinate, c.data_type, c.value))


def fill(template, values_path, output, count):
    with open(values_path, encoding="utf-8") as f:
        values = json.load(f)
    start = time.perf_counter()
    for _ in range(count):
        wb = openpyxl.load_workbook(template)
        for ws in wb.worksheets:
            for row in ws.iter_rows():
                for c in row:
                    if isinstance(c.value, str) and "[" in c.value:
                        text = c.value
                        for token, value in values.items():
                            if token in text:
                                text = text.replace(token, value)
                        c.value = text
        temp = output + ".part"
        wb.save(temp)
        with open(temp, "rb+") as f:
            os.fsync(f.fileno())
        os.replace(temp, output)
    print((time.perf_counter() - start) / count)


def pictures(template, pictures_path, output):
    from openpyxl.drawing.image import Image
    with open(pictures_path, encoding="utf-8") as f:
        files = json.load(f)
    start = time.perf_counter()
    wb = openpyxl.load_workbook(template)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value in files:
                    path = files[c.value]
                    c.value = None
                    ws.add_image(Image(path), c.coordinate)
    temp = output + ".part"
    wb.save(temp)
    with open(temp, "rb+") as f:
        os.fsync(f.fileno())
    os.replace(temp, output)
    print(time.perf_counter() - start)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "pictures":
        pictures(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        fill(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
