#!/usr/bin/env python3
"""Makes the Excel templates of the Invoice journey with openpyxl, one token
a cell, captions in column A:

    tools/make-excel-journey.py [folder]   (default: tests/fixtures/excel-journey)

journey.xlsx  the English function names: fields through links, constants,
              numbers and dates in words, date parts, character pickers,
              conditional text, a picture, a text file, a barcode, a token
              with text around it, and a second sheet with tokens of its own.
russian.xlsx  the Russian names of the word, date and barcode functions.
german.xlsx   the German ones.
"""
import os
import sys

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "excel-journey")

ENGLISH = [
    ("Number", "[Invoice.Number]"),
    ("Date", "[Invoice.Date]"),
    ("Customer", "[Invoice.Customer.Name]"),
    ("Address", "[Invoice.Customer.Address]"),
    ("Web", "[Invoice.Customer.Web]"),
    ("Amount", "[Invoice.Amount]"),
    ("Serial", "[Invoice.Serial]"),
    ("Status", "[Invoice.Status]"),
    ("Notes", "[Invoice.Notes]"),
    ("Code", "[Invoice.Code]"),
    ("Company", "[Company]"),
    ("VAT", "[VAT]"),
    ("Words", "[Inwords(Invoice.Amount)]"),
    ("Money", "[InwordsSeniorJunior(Invoice.Amount)]"),
    ("Long date", "[LongDate(Invoice.Date)]"),
    ("Day", "[Day(Invoice.Date)]"),
    ("Month", "[Month(Invoice.Date)]"),
    ("Year", "[Year(Invoice.Date)]"),
    ("First digit", "[1(Invoice.Code)]"),
    ("Last digit", "[-1(Invoice.Code)]"),
    ("Paid", "[string(Invoice.Status=Paid?PAID:UNPAID)]"),
    ("Terms", "[text(Invoice.Stamp)]"),
    ("Stamp", "[image(Invoice.Stamp)]"),
    ("Barcode", "[Barcode(Invoice.Code)]"),
    ("Total", "Total: [Invoice.Amount] EUR"),
    ("Stamp name", "[Invoice.Stamp]"),
]

SECOND_SHEET = [
    ("Bill to", "Bill to: [Invoice.Customer.Name]"),
    ("Month number", "[MonthNumber(Invoice.Date)]"),
]

RUSSIAN = [
    ("Number", "[Invoice.Number]"),
    ("Words", "[Прописью(Invoice.Amount)]"),
    ("Money", "[ПрописьюРублейКопеек(Invoice.Amount)]"),
    ("Month", "[месяца(Invoice.Date)]"),
    ("Date", "[ДатаПрописью(Invoice.Date)]"),
    ("Barcode", "[Штрихкод(Invoice.Code)]"),
    ("English", "[Inwords(Invoice.Amount)]"),
]

GERMAN = [
    ("Number", "[Invoice.Number]"),
    ("Words", "[Inworten(Invoice.Amount)]"),
    ("Money", "[InwortenEuroCent(Invoice.Amount)]"),
    ("Date", "[VolleDatum(Invoice.Date)]"),
    ("Barcode", "[Strichcode(Invoice.Code)]"),
]


def sheet(ws, title, rows):
    ws.title = title
    for r, (caption, token) in enumerate(rows, start=1):
        ws.cell(row=r, column=1, value=caption)
        ws.cell(row=r, column=2, value=token)
    ws.column_dimensions["A"].width = 14
    ws.column_dimensions["B"].width = 44


def book(name, sheets):
    wb = openpyxl.Workbook()
    for i, (title, rows) in enumerate(sheets):
        sheet(wb.active if i == 0 else wb.create_sheet(), title, rows)
    wb.save(os.path.join(folder, name))


os.makedirs(folder, exist_ok=True)
book("journey.xlsx", [("Invoice", ENGLISH), ("Customer", SECOND_SHEET)])
book("russian.xlsx", [("Invoice", RUSSIAN)])
book("german.xlsx", [("Invoice", GERMAN)])
