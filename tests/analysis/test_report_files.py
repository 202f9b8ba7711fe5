#!/usr/bin/env python3
"""slots report: the spreadsheet read back (an .xlsx is a zip of XML) holds every figure of
`slots par --json`, on sheets of their own with real charts; the HTML page and the CSV folder hold
the same tables; no file is ever replaced or written through a symlink, and bad output names are
refused with one line.

usage: test_report_files.py SLOTS_BINARY WORK_FOLDER"""
import csv
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

SLOTS = sys.argv[1] if len(sys.argv) > 1 else "slots"
WORK = sys.argv[2] if len(sys.argv) > 2 else "."
SIM = ["--spins", "20000", "--seed", "5", "--threads", "2"]
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "p": "http://schemas.openxmlformats.org/package/2006/relationships"}
SHEETS = {"Pay table": "/pay_table", "Lines": "/lines", "Draw chances": "/draw_chances",
          "Distribution": "/distribution", "Features": "/features",
          "Player's view": "/player_view"}


def run(*args):
    return subprocess.run([SLOTS, *args], capture_output=True, text=True)


def content(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def at(doc, pointer):
    for part in pointer.strip("/").split("/"):
        doc = doc[int(part)] if isinstance(doc, list) else doc[part]
    return doc


def col_index(ref):
    letters = "".join(c for c in ref if c.isalpha())
    n = 0
    for c in letters:
        n = n * 26 + ord(c) - 64
    return n - 1


def read_book(path):
    """{sheet name: rows of cell values (float, str or None)}, and the chart parts."""
    with zipfile.ZipFile(path) as z:
        strings = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                strings.append("".join(t.text or "" for t in si.iter(f"{{{NS['m']}}}t")))
        rels = {r.get("Id"): r.get("Target") for r in
                ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).findall("p:Relationship", NS)}
        book = {}
        for sheet in ET.fromstring(z.read("xl/workbook.xml")).find("m:sheets", NS):
            target = rels[sheet.get(f"{{{NS['r']}}}id")]
            xml = ET.fromstring(z.read("xl/" + target.lstrip("/").removeprefix("xl/")))
            rows = []
            for row in xml.iter(f"{{{NS['m']}}}row"):
                cells = {}
                for c in row.findall("m:c", NS):
                    v = c.find("m:v", NS)
                    if v is None:
                        continue
                    kind = c.get("t")
                    value = strings[int(v.text)] if kind == "s" else (
                        v.text == "1" if kind == "b" else float(v.text))
                    cells[col_index(c.get("r"))] = value
                width = max(cells) + 1 if cells else 0
                rows.append([cells.get(i) for i in range(width)])
            book[sheet.get("name")] = rows
        charts = [n for n in z.namelist() if n.startswith("xl/charts/chart")]
    return book, charts


def same(cell, figure):
    if figure is None:
        return cell is None
    if isinstance(figure, bool):
        return cell == figure
    if isinstance(figure, (int, float)):
        return isinstance(cell, float) and math.isclose(cell, figure, rel_tol=1e-14, abs_tol=1e-300)
    return cell == figure


class Report(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(dir=WORK)
        cls.dir = cls.tmp.name
        par = run("par", "VegasReels", "--json", *SIM)
        assert par.returncode == 0, par.stderr
        cls.par = json.loads(par.stdout)
        cls.xlsx = os.path.join(cls.dir, "sheet.xlsx")
        made = run("report", "VegasReels", "-o", cls.xlsx, *SIM)
        assert made.returncode == 0, made.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_spreadsheet_holds_every_figure_of_par(self):
        book, charts = read_book(self.xlsx)
        self.assertEqual(list(book), ["Summary", *SHEETS])
        summary = book["Summary"]
        self.assertEqual(summary[0], ["figure", "value", "field"])
        fields = {row[2] for row in summary[1:]}
        for must in ("/rtp", "/sd", "/variance", "/volatility_index_90", "/volatility_index_95",
                     "/hit_frequency", "/largest_win/total_bets"):
            self.assertIn(must, fields)
        for figure, value, field in summary[1:]:
            self.assertTrue(same(value, at(self.par, field)), f"Summary {figure}: {value}")
        for name, pointer in SHEETS.items():
            rows, table = book[name], at(self.par, pointer)
            header = rows[0]
            self.assertEqual(header, list(table[0].keys()), name)
            self.assertEqual(len(rows) - 1, len(table), name)
            for row, record in zip(rows[1:], table):
                row = row + [None] * (len(header) - len(row))
                for key, cell in zip(header, row):
                    self.assertTrue(same(cell, record[key]), f"{name} {key}: {cell} vs {record[key]}")
        self.assertGreaterEqual(len(charts), 2)  # the distribution and the player's view

    def test_html_and_csv_hold_the_same_tables(self):
        page = os.path.join(self.dir, "sheet.html")
        self.assertEqual(run("report", "VegasReels", "-o", page, *SIM).returncode, 0)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertGreaterEqual(html.count("<svg"), 2)
        self.assertNotIn("<script", html)
        for title in ["Summary", *SHEETS]:
            self.assertIn("<h2>" + title.replace("'", "&#39;") + "</h2>", html)
        folder = os.path.join(self.dir, "csv") + "/"
        self.assertEqual(run("report", "VegasReels", "-o", folder, *SIM).returncode, 0)
        self.assertEqual(sorted(os.listdir(folder)),
                         sorted(["summary.csv", "pay_table.csv", "lines.csv", "draw_chances.csv",
                                 "distribution.csv", "features.csv", "players_view.csv"]))
        with open(os.path.join(folder, "distribution.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([float(r["chance"]) for r in rows],
                         [b["chance"] for b in self.par["distribution"]])

    def test_never_replaces_or_follows_a_symlink(self):
        before = content(self.xlsx)
        again = run("report", "VegasReels", "-o", self.xlsx, *SIM)
        self.assertEqual(again.returncode, 1)
        self.assertEqual(len(again.stderr.strip().splitlines()), 1)
        self.assertIn("already exists", again.stderr)
        self.assertEqual(content(self.xlsx), before)
        victim = os.path.join(self.dir, "victim.txt")
        with open(victim, "w") as f:
            f.write("keep me")
        link = os.path.join(self.dir, "link.html")
        os.symlink(victim, link)
        dangling = os.path.join(self.dir, "dangling.xlsx")
        os.symlink(os.path.join(self.dir, "nowhere"), dangling)
        for target in (link, dangling):
            r = run("report", "VegasReels", "-o", target, *SIM)
            self.assertEqual(r.returncode, 1, target)
            self.assertEqual(len(r.stderr.strip().splitlines()), 1)
        self.assertEqual(content(victim, "r"), "keep me")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere")))
        # A folder that already holds one of the CSV names gets nothing at all.
        folder = os.path.join(self.dir, "taken")
        os.mkdir(folder)
        with open(os.path.join(folder, "lines.csv"), "w") as f:
            f.write("mine")
        self.assertEqual(run("report", "VegasReels", "-o", folder + "/", *SIM).returncode, 1)
        self.assertEqual(os.listdir(folder), ["lines.csv"])
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.startswith(".")), [])

    def test_bad_output_names_are_refused(self):
        for target in ("sheet.txt", os.path.join(self.dir, "missing", "sheet.xlsx")):
            r = run("report", "VegasReels", "-o", target, *SIM)
            self.assertEqual(r.returncode, 1, target)
            self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
        self.assertFalse(os.path.exists("sheet.txt"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
