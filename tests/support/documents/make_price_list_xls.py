#!/usr/bin/python3
"""Writes price_list.xls, the sample legacy workbook of the tests (needs the Debian package python3-xlwt)."""
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
prices = book.add_sheet("Prices")
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for col, title in enumerate(["Item", "Quantity", "Unit price", "Delivered"]):
    prices.write(0, col, title)
rows = [
    ("Plasterboard 13 mm", 24, 18.5, datetime.date(2024, 3, 4)),
    ("Skirting (pine), per m", 36, 7.25, datetime.date(2024, 3, 5)),
    ("Paint – ceiling white", 4, 62.0, datetime.date(2024, 3, 6)),
]
for row, (item, quantity, price, delivered) in enumerate(rows, start=1):
    prices.write(row, 0, item)
    prices.write(row, 1, quantity)
    prices.write(row, 2, price)
    prices.write(row, 3, delivered, date_style)
notes = book.add_sheet("Notes")
notes.write(0, 0, "Prices include GST")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "price_list.xls"))
