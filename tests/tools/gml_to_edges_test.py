#!/usr/bin/env python3
"""densest-gml-to-edges: small GML texts (labels with delimiters and
quotes, entities, repeated and directed edges, errors), read back by
densest; and the seven GML graphs of ../shared/data/raw converted and
solved to their known optima, with lesmis's character names kept.

    gml_to_edges_test.py TOOL DENSEST DATA_DIR
"""
import csv
import gzip
import json
import pathlib
import subprocess
import sys
import tempfile

tool, densest, data = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def convert(source, *options):
    return subprocess.run([sys.executable, tool, *options, str(source), "-"], capture_output=True, text=True)


def solve(edge_list):
    run = subprocess.run([densest, "--json", "--quiet", str(edge_list)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)

    # K4 of names that need quoting, a pendant vertex, an isolated node, a
    # repeated edge in both directions and a comment line.
    names = ['Smith, "Al"', "Tom & Jerry", "plain", "x;y", "tail"]
    k4 = """# a comment
Creator "test" graph [ directed 1
  node [ id 10 label "Smith, &quot;Al&quot;" ] node [ id 11 label "Tom &amp; Jerry" ]
  node [ id 12 label "plain" value 3.5 ] node [ id 13 label "x;y" ] node [ id 14 label "tail" ]
  node [ id 15 label "alone" ]
  edge [ source 10 target 11 ] edge [ source 11 target 10 ] edge [ source 10 target 12 ]
  edge [ source 10 target 13 ] edge [ source 11 target 12 ] edge [ source 11 target 13 ]
  edge [ source 12 target 13 weight 2 ] edge [ source 13 target 14 ]
]
"""
    gml = work / "k4.gml.gz"
    gml.write_bytes(gzip.compress(k4.encode()))
    out = work / "k4.csv"
    run = subprocess.run([sys.executable, tool, str(gml), str(out)], capture_output=True, text=True)
    check(run.returncode == 0, f"k4: {run.stderr}")
    rows = list(csv.reader(out.open(newline="")))
    check(rows[0] == ["source", "target"], f"k4: header {rows[0]}")
    check(len(rows) == 9, f"k4: {len(rows) - 1} edges written, not 8")
    result = solve(out)
    check((result["n"], result["m"]) == (5, 7), f"k4: n, m = {result['n']}, {result['m']}")
    check(result["first_line"] == "column names", f"k4: first line read as {result['first_line']}")
    check(sorted(result["vertices"]) == sorted(names[:4]), f"k4: set {result['vertices']}")
    check((result["density_num"], result["density_den"]) == (3, 2), "k4: density not 6/4")
    ids = convert(gml, "--ids")
    check(ids.stdout.splitlines()[1] == "10,11", f"--ids: first edge {ids.stdout.splitlines()[1:2]}")

    # A node without a label is named by its id.
    unlabelled = work / "ids.gml"
    unlabelled.write_text('graph [ node [ id 0 ] node [ id 1 label "one" ] edge [ source 0 target 1 ] ]')
    check(convert(unlabelled).stdout.splitlines()[1] == "0,one", "a node without a label is not its id")

    # Files that cannot be converted: one line naming the problem, exit 1.
    bad_cases = [
        ('graph [ node [ id 0 label "a" ] node [ id 1 label "a" ] edge [ source 0 target 1 ] ]', "same label"),
        ('graph [ node [ id 0 ] edge [ source 0 target 7 ] ]', "node 7, which is not declared"),
        ('graph [ node [ id 0 ] node [ id 0 ] ]', "second node with the id 0"),
        ('graph [ node [ label "a" ] ]', "node without an id"),
        ('graph [ node [ id 0 ] edge [ source 0 ] ]', "without a source or a target"),
        ('graph [ node [ id 0 label "a ] ]', "string that does not end"),
        ('graph [ node [ id 0 ]', "ends inside a list"),
        ('node [ id 0 ]', "no 'graph"),
        ('graph [ node [ id 0 label "" ] edge [ source 0 target 0 ] ]', "empty label"),
    ]
    for number, (text, wanted) in enumerate(bad_cases):
        path = work / f"bad{number}.gml"
        path.write_text(text)
        run = convert(path)
        check(run.returncode == 1 and wanted in run.stderr and len(run.stderr.splitlines()) == 1
              and run.stdout == "", f"{text!r}: status {run.returncode}, {run.stderr!r}")
    check(convert(work / "absent.gml").returncode == 1, "a missing file is not an error")

    # A failed conversion leaves an earlier output as it was.
    kept = work / "kept.csv"
    kept.write_text("old\n")
    subprocess.run([sys.executable, tool, str(work / "bad0.gml"), str(kept)], capture_output=True)
    check(kept.read_text() == "old\n", "a failed conversion replaced its output")

    # The shared GML graphs, against the known optima.
    raw = data / "raw"
    truth_file = data / "ground_truth.tsv"
    if not truth_file.exists():
        print(f"skipping the shared GML graphs: {truth_file} is absent")
    else:
        with truth_file.open() as file:
            truth = {row["name"]: row for row in csv.DictReader(file, delimiter="\t")}
        graphs = ["karate", "lesmis", "dolphins", "polbooks", "football", "celegansneural", "power"]
        for name in graphs:
            edges = work / f"{name}.csv"
            run = subprocess.run([sys.executable, tool, str(raw / f"{name}.gml.gz"), str(edges)],
                                 capture_output=True, text=True)
            check(run.returncode == 0, f"{name}: {run.stderr}")
            if run.returncode != 0:
                continue
            result = solve(edges)
            want = truth[name]
            got = (result["n"], result["m"], result["density_num"], result["density_den"], result["set_size"])
            expected = tuple(int(want[key]) for key in ("n", "m", "density_num", "density_den", "set_size"))
            check(got == expected and result["optimal"], f"{name}: n, m, a, b, |S| = {got}, not {expected}")
        # lesmis's node ids are the shared files' ids: the set of names is
        # the known set's ids named.
        labels = {}
        named = list(csv.reader(convert(raw / "lesmis.gml.gz").stdout.splitlines()))[1:]
        by_id = list(csv.reader(convert(raw / "lesmis.gml.gz", "--ids").stdout.splitlines()))[1:]
        for (name_a, name_b), (id_a, id_b) in zip(named, by_id):
            labels[int(id_a)], labels[int(id_b)] = name_a, name_b
        known = [labels[int(line)] for line in (data / "densest_sets" / "lesmis.txt").read_text().split()]
        result = solve(work / "lesmis.csv")
        check(result["vertex_names"] and sorted(result["vertices"]) == sorted(known),
              f"lesmis: set {result['vertices']}, not {known}")
        check("Valjean" in result["vertices"], "lesmis: Valjean is not in the set")

if failures:
    sys.exit("\n".join(failures))
print("GML files convert to edge lists of their labels that densest reads")
