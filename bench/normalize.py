#!/usr/bin/env python3
"""Turns one tool's result into the driver's normalized form.

usage: normalize.py blank|rdfind|rmlint|lines FILE
  blank   groups of paths separated by empty lines (jdupes, fdupes)
  rdfind  rdfind's results file
  rmlint  rmlint's JSON output
  lines   one path per line (find, fdfind)
Duplicates come out as one group per line, paths sorted and joined by a tab,
lines sorted; plain paths come out sorted, one per line.
"""
import json
import os
import sys
from collections import defaultdict


def groups_from_blank(text):
    groups, current = [], []
    for line in text.splitlines():
        if line.strip():
            current.append(line)
        elif current:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def groups_from_rdfind(text):
    by_id = defaultdict(list)
    for line in text.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split(" ", 7)
        by_id[abs(int(fields[1]))].append(fields[7])
    return list(by_id.values())


def groups_from_rmlint(text):
    by_checksum = defaultdict(list)
    for entry in json.loads(text):
        if entry.get("type") == "duplicate_file":
            by_checksum[entry["checksum"]].append(entry["path"])
    return list(by_checksum.values())


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8", errors="surrogateescape") as handle:
        text = handle.read()
    if kind == "lines":
        lines = sorted(os.path.abspath(line) for line in text.splitlines() if line.strip())
    else:
        parse = {"blank": groups_from_blank, "rdfind": groups_from_rdfind, "rmlint": groups_from_rmlint}[kind]
        lines = sorted("\t".join(sorted(os.path.abspath(p) for p in group))
                       for group in parse(text) if len(group) >= 2)
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
