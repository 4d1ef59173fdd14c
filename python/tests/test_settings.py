"""The settings of densest_subgraph() as the command line's options: each
accepted combination runs what the program runs with the matching options,
and every other one raises at once, saying why, instead of being ignored."""

import numpy as np
import pytest

import densest
from conftest import K4_WITH_TAIL, run_cli

# Settings, and the program's options for the same run. gap= chooses the
# certified gap, as --gap does; solver= alone keeps the exact mode and names
# the solver of its fallback, as --solver alone does.
RUNS = {
    "the defaults": ({}, []),
    "exact=True": ({"exact": True}, []),
    "exact=False, the default gap": ({"exact": False}, ["--gap", "1e-4"]),
    "gap alone": ({"gap": 0.05}, ["--gap", "0.05"]),
    "gap with exact=False": ({"exact": False, "gap": 0.05}, ["--gap", "0.05"]),
    "gap 0": ({"gap": 0}, ["--gap", "0"]),
    "gap 1": ({"gap": 1}, ["--gap", "1"]),
    "gap and solver": ({"gap": 0.05, "solver": "frankwolfe"}, ["--gap", "0.05", "--solver", "frankwolfe"]),
    "exact=False and solver": ({"exact": False, "solver": "fista"}, ["--gap", "1e-4", "--solver", "fista"]),
    "solver alone": ({"solver": "frankwolfe"}, ["--solver", "frankwolfe"]),
    "solver with exact=True": ({"exact": True, "solver": "fista"}, ["--solver", "fista"]),
    "a NumPy bool": ({"exact": np.False_}, ["--gap", "1e-4"]),
    "a NumPy float gap": ({"gap": np.float32(0.5)}, ["--gap", "0.5"]),
}


@pytest.mark.parametrize("settings, options", RUNS.values(), ids=RUNS.keys())
def test_settings_run_as_the_matching_options(cli, fixture_file, settings, options):
    summary = run_cli(cli, fixture_file, *options)
    result = densest.densest_subgraph(densest.read(fixture_file), **settings)
    assert ("exact" if result.rounds else "gap") == summary["mode"]
    assert (result.iterations, result.rounds, result.stopped_by) == (summary["iterations"], summary["flow_rounds"],
                                                                    summary["stopped_by"])
    assert (result.density, result.upper_bound, result.gap, result.optimal) == (
        summary["density"], summary["upper_bound"], summary["gap"], summary["optimal"])
    assert result.vertices == summary["vertices"]


REFUSED = {
    "exact as text": ({"exact": "no"}, TypeError, "exact needs True or False, not 'no'"),
    "exact as a number": ({"exact": 0}, TypeError, "exact needs True or False, not 0"),
    "gap with exact=True": ({"exact": True, "gap": 0.01}, ValueError,
                            "gap= asks for the certified gap, which exact=True does not run"),
    "gap above 1": ({"gap": 2}, ValueError, "gap needs a relative gap from 0 to 1, not 2"),
    "gap above 1 with exact=False": ({"exact": False, "gap": 1.5}, ValueError,
                                     "gap needs a relative gap from 0 to 1, not 1.5"),
    "gap as a bool": ({"gap": True}, TypeError, "gap needs a number, not True"),
    "threads as a bool": ({"threads": True}, TypeError, "threads needs a whole number, not True"),
    "time limit as a bool": ({"time_limit": True}, TypeError, "time_limit needs a number, not True"),
}


@pytest.mark.parametrize("settings, error, message", REFUSED.values(), ids=REFUSED.keys())
def test_settings_that_cannot_mean_what_they_say_raise(settings, error, message):
    with pytest.raises(error, match=message):
        densest.densest_subgraph(K4_WITH_TAIL, **settings)

