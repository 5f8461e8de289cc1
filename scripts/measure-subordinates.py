#!/usr/bin/env python3
"""Imports every station of the database into one new directory, one velimport run each
(reference and subordinate stations in record order), and summarises what the subordinate
imports print about their agreement with their reference's extremes moved by the
differences (January 2000).

    scripts/measure-subordinates.py [DIRECTORY]     (a new temporary directory by default)

Prints: how many stations were imported and refused, and whether each has a file of its
own; by kind, the median and 95th percentile over the stations of each one's median and
largest time difference (minutes) and height or speed difference (station units); the
extremes without a counterpart within 3 hours; then every station whose median time
difference is over 15 minutes, with the likely reason. velimport is taken from build/ (or
$VELMAR_BUILD_DIR), built beforehand.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from collections import Counter

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
velimport = os.path.join(os.environ.get("VELMAR_BUILD_DIR", os.path.join(root, "build")),
                         "tools", "velimport", "velimport")
directory = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="velimport-all-")
os.makedirs(directory, exist_ok=True)
# A copy of the program runs, so that a rebuild meanwhile cannot disturb the runs.
copy = os.path.join(tempfile.mkdtemp(prefix="velimport-program-"), "velimport")
shutil.copy2(velimport, copy)
velimport = copy

listing = subprocess.run([velimport, "--list"], capture_output=True, text=True, check=True)
records = [int(m.group(1)) for m in re.finditer(r"^\s*#(\d+) ", listing.stdout, re.M)]

runs = []
for record in records:
    run = subprocess.run([velimport, "#%d" % record], cwd=directory, capture_output=True,
                         text=True)
    runs.append((record, run.returncode, run.stdout, run.stderr))


def hours(text):
    sign = -1 if text[0] == "-" else 1
    h, m = text[1:].split(":")
    return sign * (int(h) + int(m) / 60)


def percentile(values, p):
    values = sorted(values)
    k = (len(values) - 1) * p
    f = int(k)
    c = min(f + 1, len(values) - 1)
    return values[f] + (values[c] - values[f]) * (k - f)


references, derived, refused = {}, [], []
for record, status, out, err in runs:
    if status != 0:
        refused.append((record, err.strip().splitlines()[0] if err.strip() else ""))
        continue
    if " station derived from " not in out:
        references[record] = re.search(r"stored in (\S+);", out).group(1)
        continue
    kind = ("hydraulic" if "hydraulic current station derived" in out else
            "current" if "current station derived" in out else
            "tide ratio" if "\n  heights x" in out else "tide difference")
    a = re.search(r"January 2000: (\d+) \S+ and \S+(?: \((\d+) more without a counterpart "
                  r"within \d+ hours\))?; time median ([\d.]+) min, largest ([\d.]+) min; \S+ "
                  r"median ([\d.]+), largest ([\d.]+)", out)
    t = re.search(r"time differences ([+-]\d+:\d+) \S+, ([+-]\d+:\d+)", out)
    ref = re.search(r"derived from (.*) \(#(\d+)\)", out)
    derived.append(dict(record=record, kind=kind, name=out.splitlines()[0].rsplit(" (#", 1)[0],
                        paired=int(a.group(1)), unpaired=int(a.group(2) or 0),
                        t_median=float(a.group(3)), t_largest=float(a.group(4)),
                        h_median=float(a.group(5)), h_largest=float(a.group(6)),
                        gap=abs(hours(t.group(1)) - hours(t.group(2))),
                        reference=ref.group(1), reference_record=int(ref.group(2))))

files = [n for n in os.listdir(directory) if n.upper().endswith((".TID", ".CUR"))]
with open(os.path.join(directory, "STALIST.T&C"), "rb") as f:
    listed = f.read().split(b"\x1a")[0].count(b"\n")
print("%d stations: %d reference and %d subordinate imported, %d refused" %
      (len(records), len(references), len(derived), len(refused)))
print("%d data files (%d distinct ignoring case), %d records in STALIST.T&C" %
      (len(files), len({n.upper() for n in files}), listed))
print()
kinds = ["tide ratio", "tide difference", "current", "hydraulic", "all"]
print("%-16s %5s  %-22s %-22s %-22s %-22s" % ("kind", "n", "median |dt| (min)",
                                              "largest |dt| (min)", "median |dh|",
                                              "largest |dh|"))
for kind in kinds:
    rows = [d for d in derived if kind == "all" or d["kind"] == kind]
    cell = lambda key: "%7.2f / %8.2f" % (statistics.median(d[key] for d in rows),
                                           percentile([d[key] for d in rows], 0.95))
    print("%-16s %5d  %-22s %-22s %-22s %-22s" % (kind, len(rows), cell("t_median"),
                                                  cell("t_largest"), cell("h_median"),
                                                  cell("h_largest")))
print("(each cell: median / 95th percentile over the stations)")
print()
for kind in kinds:
    rows = [d for d in derived if kind == "all" or d["kind"] == kind]
    print("%-16s %d stations with extremes without a counterpart: %d of %d extremes" %
          (kind, sum(d["unpaired"] > 0 for d in rows), sum(d["unpaired"] for d in rows),
           sum(d["unpaired"] + d["paired"] for d in rows)))


def form_factor(record):
    with open(os.path.join(directory, references[record]), "rb") as f:
        lines = f.read().split(b"\r\n")
    a = [float(line.split()[0].lstrip(b"%")) for line in lines[2:8]]
    m2, s2, k1, o1 = a[0], a[1], a[3], a[5]
    return (k1 + o1) / (m2 + s2) if m2 + s2 > 0 else float("inf")


def reason(d):
    """The likely reason for a poor agreement: (a short name, the words for this station)."""
    f = form_factor(d["reference_record"])
    if d["kind"] in ("current", "hydraulic") and d["gap"] >= 1:
        return ("flood and ebb differences 1 h or more apart",
                "flood and ebb differences %.1f h apart, which the M4 term stands in for" % d["gap"])
    if f >= 0.25 and d["gap"] >= 0.5:
        return ("unequal differences at a mixed or diurnal reference",
                "differences %.1f h apart at a mixed or diurnal reference (form factor %.2f), "
                "where the M4 term acting on M2 cannot move the highs and lows" % (d["gap"], f))
    if d["gap"] >= 1:
        return ("high and low differences 1 h or more apart",
                "high and low differences %.1f h apart, which the M4 term stands in for" % d["gap"])
    if d["kind"] == "tide difference":
        return ("height differences at a mixed reference",
                "height differences put on Z0 and M2 alone change the shape of a mixed curve "
                "(form factor %.2f)" % f)
    if f >= 0.25:
        return ("a mixed or diurnal reference",
                "a mixed or diurnal reference (form factor %.2f)" % f)
    return ("other", "other")


worse = sorted((d for d in derived if d["t_median"] > 15), key=lambda d: -d["t_median"])
print()
print("%d stations with a median time difference over 15 minutes:" % len(worse))
reasons = Counter()
for d in worse:
    short, r = reason(d)
    reasons[short] += 1
    print("  #%d %s [%s, from %s]: median %.1f min, largest %.1f min; %s" %
          (d["record"], d["name"], d["kind"], d["reference"], d["t_median"], d["t_largest"], r))
print("by reason:")
for r, n in reasons.most_common():
    print("  %4d  %s" % (n, r))
print()
print("refused:")
for record, message in refused:
    print("  #%d %s" % (record, message))
