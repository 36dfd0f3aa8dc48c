#!/usr/bin/env python3
"""Makes the Word templates of the document journey (tests/fixtures/word/),
written with python-docx as a user's own templates for the object Invoice
(linked to Customer) would be:

invoice.docx: field tokens, linked ones too, constants, numbers and dates in
words, date parts, character pickers, conditional text, a picture, a text
file, a barcode, a token split across two differently formatted runs and
tokens inside table cells. English function names.

words.docx: the functions in words under their Russian and German names,
beside field tokens; no text( token, so the line breaks of multi-line
values stay line breaks.

Run: /usr/bin/python3 tools/make_word_journey_fixtures.py
"""
import os

import docx
from docx.shared import Pt

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'fixtures', 'word')


def new_document():
    d = docx.Document()
    style = d.styles['Normal']
    style.font.name = 'DejaVu Sans'
    style.font.size = Pt(10)
    return d


def invoice():
    d = new_document()
    d.add_heading('Invoice [Invoice.Number]', level=1)
    d.add_paragraph('From [Company], VAT [VAT]%')
    d.add_paragraph('Date: [Invoice.Date]; serial [Invoice.Serial]; status [Invoice.Status]')
    d.add_paragraph('To: [Invoice.Customer.Name], [Invoice.Customer.Address] ([Invoice.Customer.Web])')
    d.add_paragraph('Amount: [Invoice.Amount]')
    d.add_paragraph('In words: [Inwords(Invoice.Amount)]')
    d.add_paragraph('In full: [InwordsSeniorJunior(Invoice.Amount)]')
    d.add_paragraph('Long date: [LongDate(Invoice.Date)]')
    d.add_paragraph('Parts: day [Day(Invoice.Date)], month [Month(Invoice.Date)], year [Year(Invoice.Date)]')
    d.add_paragraph('Pickers: [1(Invoice.Number)][2(Invoice.Number)][3(Invoice.Number)] '
                    'last [-1(Invoice.Number)], year digit [5(Invoice.Date)]')
    d.add_paragraph('Paid: [string(Invoice.Status=Paid?PAID:UNPAID)]')
    d.add_paragraph('Notes: [Invoice.Notes]')
    p = d.add_paragraph('Split: ')
    p.add_run('[Invoice.')
    p.add_run('Number]').bold = True
    p.add_run(' done')
    table = d.add_table(rows=2, cols=2)
    table.style = 'Table Grid'
    table.cell(0, 0).text = 'Number'
    table.cell(0, 1).text = 'Cell [Invoice.Number]'
    table.cell(1, 0).text = 'Customer'
    table.cell(1, 1).text = 'Cell [Invoice.Customer.Name]'
    d.add_paragraph('Terms: [text(Invoice.Stamp)]')
    d.add_paragraph('Stamp: [image(Invoice.Stamp)]')
    d.add_paragraph('Code: [Barcode(Invoice.Code)]')
    return d


def words():
    d = new_document()
    d.add_paragraph('Invoice [Invoice.Number] for [Invoice.Customer.Name]')
    d.add_paragraph('Address: [Invoice.Customer.Address]')
    d.add_paragraph('Notes: [Invoice.Notes]')
    d.add_paragraph('RU words: [Прописью(Invoice.Amount)]')
    d.add_paragraph('RU money: [ПрописьюРублейКопеек(Invoice.Amount)]')
    d.add_paragraph('RU month: [месяца(Invoice.Date)]')
    d.add_paragraph('RU date: [ДатаПрописью(Invoice.Date)]')
    d.add_paragraph('RU code: [Штрихкод(Invoice.Code)]')
    d.add_paragraph('DE words: [Inworten(Invoice.Amount)]')
    d.add_paragraph('DE money: [InwortenEuroCent(Invoice.Amount)]')
    d.add_paragraph('DE date: [VolleDatum(Invoice.Date)]')
    d.add_paragraph('DE code: [Strichcode(Invoice.Code)]')
    return d


def main():
    os.makedirs(OUT, exist_ok=True)
    invoice().save(os.path.join(OUT, 'invoice.docx'))
    words().save(os.path.join(OUT, 'words.docx'))


if __name__ == '__main__':
    main()
