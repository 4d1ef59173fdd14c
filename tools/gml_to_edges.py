#!/usr/bin/env python3
"""Converts a GML graph into an edge list that densest reads, keeping the
vertices' names.

    densest-gml-to-edges [--ids] IN.gml[.gz] [OUT.csv]    # OUT absent or '-': standard output

Each node's label is its name (its id when it has no label; with --ids,
always its id). The output is comma-separated, one edge a line under the
column names `source,target`, with names quoted as CSV needs, so
`densest OUT.csv` reads it as an edge list of names. Repeated edges and
both directions of a directed graph are written as they come: densest drops
repeats. Nodes without an edge cannot be written in an edge list, and no
densest set holds one. Labels are GML text: `&amp;`-style entities are
decoded. Only the standard library is used.
"""
import argparse
import csv
import gzip
import html
import os
import sys
import tempfile


class GmlError(Exception):
    pass


def tokens(text):
    """(kind, value, line) for every token: 'key', 'number', 'string', '[' or ']'."""
    i, line, size = 0, 1, len(text)
    while i < size:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif c == "#":  # a comment to the line end
            while i < size and text[i] != "\n":
                i += 1
        elif c in "[]":
            yield c, c, line
            i += 1
        elif c == '"':
            end = text.find('"', i + 1)
            if end < 0:
                raise GmlError(f"line {line}: a string that does not end")
            value = text[i + 1:end]
            yield "string", value, line
            line += value.count("\n")
            i = end + 1
        else:
            start = i
            while i < size and not text[i].isspace() and text[i] not in '[]"':
                i += 1
            word = text[start:i]
            kind = "key" if word[0].isalpha() or word[0] == "_" else "number"
            yield kind, word, line


def parse_list(stream, closing):
    """The (key, value, line) pairs up to the matching ']' (or the end at top level)."""
    items = []
    for kind, value, line in stream:
        if kind == "]":
            if closing:
                return items
            raise GmlError(f"line {line}: a ']' without its '['")
        if kind != "key":
            raise GmlError(f"line {line}: a key expected, found {value!r}")
        try:
            vkind, vvalue, vline = next(stream)
        except StopIteration:
            raise GmlError(f"line {line}: the key {value} has no value") from None
        if vkind == "[":
            items.append((value, parse_list(stream, True), line))
        elif vkind == "]":
            raise GmlError(f"line {vline}: the key {value} has no value")
        else:
            items.append((value, (vkind, vvalue), line))
    if closing:
        raise GmlError("the file ends inside a list ('[' without its ']')")
    return items


def scalar(items, key):
    """The value of the first scalar KEY in a list, or None."""
    for k, value, _ in items:
        if k == key and isinstance(value, tuple):
            return value[1]
    return None


def read_gml(text, use_ids=False):
    """The edges of a GML text as pairs of names."""
    top = parse_list(tokens(text), False)
    graphs = [value for key, value, _ in top if key == "graph" and isinstance(value, list)]
    if not graphs:
        raise GmlError("no 'graph [ ... ]' in the file")
    names, edges = {}, []
    for key, value, line in graphs[0]:
        if key == "node" and isinstance(value, list):
            node_id = scalar(value, "id")
            if node_id is None:
                raise GmlError(f"line {line}: a node without an id")
            if node_id in names:
                raise GmlError(f"line {line}: a second node with the id {node_id}")
            label = None if use_ids else scalar(value, "label")
            names[node_id] = html.unescape(label) if label is not None else node_id
        elif key == "edge" and isinstance(value, list):
            source, target = scalar(value, "source"), scalar(value, "target")
            if source is None or target is None:
                raise GmlError(f"line {line}: an edge without a source or a target")
            edges.append((source, target, line))
    seen = {}
    for node_id, name in names.items():
        if name == "":
            raise GmlError(f"the node {node_id} has an empty label (use --ids)")
        if name in seen:
            raise GmlError(f"the nodes {seen[name]} and {node_id} have the same label {name!r} (use --ids)")
        seen[name] = node_id
    result = []
    for source, target, line in edges:
        for end in (source, target):
            if end not in names:
                raise GmlError(f"line {line}: an edge names the node {end}, which is not declared")
        result.append((names[source], names[target]))
    return result


def read_text(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("latin-1")  # GML's own character set


def write_edges(edges, out):
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["source", "target"])
    writer.writerows(edges)


def main(argv):
    parser = argparse.ArgumentParser(prog="densest-gml-to-edges",
                                     description="Converts a GML graph (plain or gzip) into a CSV edge list of "
                                     "the nodes' labels that densest reads.")
    parser.add_argument("--ids", action="store_true", help="write the nodes' ids instead of their labels")
    parser.add_argument("input", help="the GML file, plain or gzip-compressed")
    parser.add_argument("output", nargs="?", default="-", help="the edge list to write (default: standard output)")
    args = parser.parse_args(argv)
    prog = parser.prog
    try:
        edges = read_gml(read_text(args.input), args.ids)
    except OSError as error:
        print(f"{prog}: {args.input}: {error.strerror}", file=sys.stderr)
        return 1
    except GmlError as error:
        print(f"{prog}: {args.input}: {error}", file=sys.stderr)
        return 1
    if args.output == "-":
        write_edges(edges, sys.stdout)
        return 0
    # Written beside the target and renamed once complete, so a failed run
    # leaves an earlier file as it was.
    folder = os.path.dirname(os.path.abspath(args.output))
    try:
        handle, partial = tempfile.mkstemp(prefix=os.path.basename(args.output) + ".partial-", dir=folder)
        with os.fdopen(handle, "w", encoding="utf-8", newline="") as out:
            write_edges(edges, out)
        os.replace(partial, args.output)
    except OSError as error:
        print(f"{prog}: {args.output}: {error.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
