"""`read` gives the frame of parsing what `permittivity -f csv` writes for the
same files, with the program's message for each bad line as a warning, or
all of them in an exception."""

import io
import random
import re
import warnings

import numpy as np
import pandas as pd
import pytest

import permittivity

NUMBER = "; expected a decimal number with a full stop, such as 2.5 or -1.2e-3"

# name, contents, read()'s arguments, the program's options, messages after "NAME:"
FILES = [
    ("header", b"eps1 eps2\n2.5 0.1\n", {}, [], []),
    ("comment", b"# batch 3\n2.5 0.1 # fresh\n", {}, [], []),
    ("sample_name", b"PTFE 2.1 0.0004\nPE 2.3 0.0002\nNA 1 0\n", {}, [], []),
    ("quoted_csv_header", b'"sample","eps\'","eps\'\'"\n"A, wet",3,4\n', {}, [], []),
    ("german_spreadsheet", b"Probe;eps';eps''\nA;2,5;0,1\n", {"decimal_comma": True},
     ["--decimal-comma"], []),
    ("cr_only", b"1 0\r\r3 4\rx 1\r", {}, [],
     [":4: eps' is not a number: \"x\"" + NUMBER]),
    ("byte_order_mark", b"\xef\xbb\xbfeps1\teps2\r\n1\t0\r\n", {}, [], []),
    ("field_count_change", b"A 1 0\nB 3\nC 3 4\n", {}, [],
     [":2: 2 fields, but the first line has 3"]),
    ("analyser", b"name,frequency,eps',eps''\nA,1e9,2.5,0.1\nB,001,nan,1\n", {"columns": (3, 4)},
     ["--columns=3,4"], [":3: eps' is not a number: \"nan\"" + NUMBER]),
    ("analyser_by_names", b"f\tloss\treal\n1e9\t0.1\t2.5\n", {"columns": "real,loss"},
     ["-c", "real,loss"], []),
    ("pipes", b"a|2.5|0.1\nb|1e-320|-0\n", {"delimiter": "|"}, ["-t", "|"], []),
    ("blank_runs_named", b"a,1  2.5\t0.1\n", {"delimiter": "space"}, ["-t", "space"], []),
    ("humidities", b"2.5 0.1\n", {"rh": [32.8, 0.0, 100.0]}, ["--humidity=32.8,0,100"], []),
    ("gain_medium", b"2.5 -0.1\n3 -1\n", {}, [], [
        ":1: eps'' is below 0 (-0.1) and is taken as it is, a gain medium's; if the field is "
        "Im(eps) = -eps'', negate it with --columns=1,-2"]),
    ("negated_and_skipped", b"made by VNA 3\n1e9 2.5 -0.1\n", {"columns": (2, "-3"), "skip": 1},
     ["--columns=2,-3", "--skip=1"], []),
    ("loss_tangent", b"Dk Df\n2.5 0.04\n", {"columns": "Dk,tan:Df"}, ["--columns=Dk,tan:Df"],
     []),
    ("thousands_as_decimals", b"a;1.250;0.1\n", {"decimal_point": True}, ["--decimal-point"], []),
    ("many_bad_lines", b"1 0\n" + b"x 1\n" * 23 + b"3 4\n", {}, [],
     [":%d: eps' is not a number: \"x\"%s" % (line, NUMBER) for line in range(2, 22)] +
     [": 3 lines more could not be read"]),
]


def program_frame(out, decimal_comma=False):
    """The program's csv as a careful reader parses it: every double exact, the
    carried fields as text (bytes that are no UTF-8 as surrogates)."""
    separators = {"sep": ";", "decimal": ","} if decimal_comma else {}
    separators.update(encoding="utf-8", encoding_errors="surrogateescape")
    header = pd.read_csv(io.BytesIO(out), nrows=0, **separators).columns
    numbers = dict.fromkeys(permittivity.COLUMNS, np.float64)
    return pd.read_csv(io.BytesIO(out), float_precision="round_trip", keep_default_na=False,
                       **separators,
                       na_values=dict.fromkeys(permittivity.COLUMNS, ["nan"]),
                       dtype={name: numbers.get(name, np.int64 if name == "line" else str)
                              for name in header})


def assert_same_frame(frame, expected):
    assert list(frame.columns) == list(expected.columns)
    assert list(frame.dtypes) == list(expected.dtypes)
    for name in expected.columns:
        got, wanted = frame[name].to_numpy(), expected[name].to_numpy()
        if wanted.dtype == np.float64:
            assert np.array_equal(got.view(np.uint64), wanted.view(np.uint64)), name
        else:
            assert list(got) == list(wanted), name


@pytest.mark.parametrize("name, contents, arguments, options, messages", FILES,
                         ids=[f[0] for f in FILES])
def test_read_gives_the_frame_of_the_programs_csv(program, tmp_path, monkeypatch, name,
                                                  contents, arguments, options, messages):
    (tmp_path / (name + ".txt")).write_bytes(contents)
    out, err, status = program(["-f", "csv"] + options + [name + ".txt"], cwd=tmp_path)
    monkeypatch.chdir(tmp_path)
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        frame = permittivity.read(name + ".txt", **arguments)
    expected = [name + ".txt" + message for message in messages]
    said_by_program = messages_of(err)
    assert said_by_program[:len(expected)] == expected
    assert_read_as_the_programs_rows(frame, said, (out, said_by_program, status),
                                     name + ".txt", arguments)


def messages_of(err):
    """The program's messages, each without its "permittivity: "."""
    return [line.removeprefix("permittivity: ") for line in err.decode().splitlines()]


def assert_read_as_the_programs_rows(frame, said, program_run, source, arguments):
    """read()'s frame and warnings are the program's csv and messages, its
    status 1 exactly where lines could not be read, and errors="raise" lists
    the same messages there."""
    out, said_by_program, status = program_run
    assert_same_frame(frame, program_frame(out, arguments.get("decimal_comma", False)))
    assert [str(warning.message) for warning in said] == said_by_program
    assert all(warning.category is permittivity.LineWarning for warning in said)
    unread = any("could not be read" in line for line in said_by_program)
    assert status == (1 if unread else 0)
    if unread:
        with pytest.raises(permittivity.UnreadLinesError) as refused:
            permittivity.read(source, errors="raise", **arguments)
        assert refused.value.messages == said_by_program


def test_files_and_open_files_are_read_in_turn(program, tmp_path, monkeypatch):
    (tmp_path / "a.txt").write_bytes(b"PTFE 2.1 0.0004\n")
    (tmp_path / "b.txt").write_bytes(b"Glass 6.1 0.02\nWet 80 4\n")
    out, _, status = program(["-f", "csv", "a.txt", "b.txt"], cwd=tmp_path)
    monkeypatch.chdir(tmp_path)
    with open("b.txt", encoding="utf-8") as text_file:
        assert_same_frame(permittivity.read(["a.txt", text_file]), program_frame(out))
    unnamed = program_frame(program(["-f", "csv", "-"], b"Glass 6.1 0.02\nWet 80 4\n")[0])
    assert_same_frame(permittivity.read(io.BytesIO(b"Glass 6.1 0.02\nWet 80 4\n")), unnamed)


def test_a_file_that_cannot_be_read_as_a_whole_is_refused(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "ids.txt").write_bytes(b"1 2.5 0.1\n")
    with pytest.raises(ValueError, match=r"^ids.txt:1: 3 numbers in the line \(field 1: 1, "
                                         r"field 2: 2.5, field 3: 0.1\); say which are "
                                         r"eps' and eps'' with --columns"):
        permittivity.read("ids.txt")
    (tmp_path / "named.txt").write_bytes(b"A 2.5 0.1\n")
    with pytest.raises(ValueError, match=r"^b.txt: its fields other than eps' and eps''"):
        (tmp_path / "b.txt").write_bytes(b"2.5 0.1\n")
        permittivity.read(["named.txt", "b.txt"])
    with pytest.raises(FileNotFoundError):
        permittivity.read(["b.txt", "missing.txt"])
    with pytest.raises(IsADirectoryError):
        permittivity.read(str(tmp_path))


@pytest.mark.parametrize("arguments, message", [
    ({"columns": (3,)}, r'^--columns: "3" is not two columns; expected the fields of eps'),
    ({"columns": (0, 1)}, r'^--columns: "0,1" is not two columns'),
    ({"columns": "a,A"}, r'^--columns: "a,A" names one field twice'),
    ({"columns": ("a,b", "c")}, r"^columns \('a,b', 'c'\) is not two columns; expected two "
                                r"fields by number from 1 or by name \(a name without a comma\)"),
    ({"delimiter": "ab"}, r'^--delimiter: "ab" is not a delimiter; expected one character such '
                          r'as , or ; or \|, tab or space$'),
    ({"delimiter": "."}, r'^--delimiter: "\." is not a delimiter'),
    ({"skip": -1}, r"^skip must be a number of lines, 0 or more, not -1"),
    ({"decimal_comma": True, "decimal_point": True}, r"^decimal_comma and decimal_point: "),
    ({"errors": "ignore"}, r"^errors must be 'warn' or 'raise'"),
    ({"rh": [120.0]}, r"^rh holds 120\.0"),
])
def test_bad_options_are_refused_before_reading(arguments, message):
    with pytest.raises(ValueError, match=message):
        permittivity.read(io.BytesIO(b"2.5 0.1\n"), **arguments)


@pytest.mark.parametrize("arguments, message", [
    ({"decimal_comma": "no"}, r"^decimal_comma must be True or False, not 'no'$"),
    ({"decimal_point": 1}, r"^decimal_point must be True or False, not 1$"),
])
def test_a_flag_is_true_or_false_not_a_truthy_value(arguments, message):
    with pytest.raises(TypeError, match=message):
        permittivity.read(io.BytesIO(b"2.5 0.1\n"), **arguments)


def test_a_large_file_parsed_in_chunks_gives_the_frame_of_one(tmp_path, monkeypatch):
    lines = [b"s%d,%d.25,0.%d" % (i, i % 90, i) for i in range(3000)]
    lines[1234] = b"s1234,NaN,1"
    path = tmp_path / "large.csv"
    path.write_bytes(b"\n".join(lines) + b"\n")
    with pytest.warns(permittivity.LineWarning, match=":1235: eps' is not a number"):
        whole = permittivity.read(str(path), rh=[0.0, 50.0])
    monkeypatch.setattr(permittivity, "_CHUNK_BYTES", 1000)
    with pytest.warns(permittivity.LineWarning):
        chunked = permittivity.read(str(path), rh=[0.0, 50.0])
    assert len(whole) == 2 * 2999
    assert_same_frame(chunked, whole)
    assert list(chunked.index) == list(range(len(whole)))


def test_what_the_rows_consumer_raises_ends_the_run_and_is_raised(monkeypatch):
    def take(self, block):
        raise MemoryError("no room for the rows")

    monkeypatch.setattr(permittivity._Rows, "take", take)
    with pytest.raises(MemoryError, match="no room for the rows"):
        permittivity.read(io.BytesIO(b"2.5 0.1\n"))


# The pieces the generated files are made of. A layout: the header's names
# (None for none), what each field holds (N a name, F a frequency, R eps',
# L eps'', T a loss tangent) and the columns that fit it (None: the reader
# finds them); some layouts are refused as they stand.
LAYOUTS = [
    (None, "RL", None),
    (None, "NRL", None),
    (None, "NFRL", "3,4"),
    (None, "FRT", "2,tan:3"),
    (("eps'", "eps''"), "RL", None),
    (("sample", "eps1", "eps2"), "NRL", None),
    (("Sample", "Dk", "Df"), "NRT", None),
    (("Freq[GHz]", "Er'", "Er''", "tanD"), "FRLT", None),
    (("name", "frequency", "eps'", "eps''"), "NFRL", "3,4"),
    (("f [Hz]", "loss", "real"), "FLR", "real,loss"),
    (("a", "b", "c"), "NRT", "b,tan:c"),
    (("Re(eps)", "Im(eps)"), "RL", "1,-2"),
    (("x", "X", "eps1", "eps2", "file", "RH"), "NNRLNN", None),
    (("Permittivity (real)", "Permittivity (imag)", "note"), "RLN", None),
    (("\u03b5\u2032", "\u03b5\u2033"), "RL", None),
    (("Sample", "Dk", "X"), "NRL", None),
]
SEPARATORS = {"\t": "tab", ";": ";", ",": ",", ", ": ",", " ": "space", "   ": "space",
              "|": "|", " ; ": ";"}
LINE_ENDS = ["\n", "\r\n", "\r"]
VALUES = {
    "N": ["PTFE", "Glass, E", "#01", "1-2", "FR4 sheet", "K-01", 'say "hi"', "Probe \u00e4", "x"],
    "F": ["1e9", "001", "2.4E9", "5.", "1.000"],
    "R": ["2.5", "+3", "25e-1", ".5", "7.", "2.E00", "1e-320", "1.7976931348623157e308",
          "0.30000000000000004", "123456789012345678901", "1.250", "80", "-0", "0"],
    "L": ["0.1", "-0", "4.9e-324", "1e-5", "-0.1", "-3.2", "0.0004", "1.234", "0", "12.500"],
    "T": ["0.04", "0.02", "1.5e-4", "-0.25", "0"],
}
BAD_VALUES = ["nan", "Inf", "1e999", "#DIV/0!", "", "x", "0x10", "1..2", "2,5", "1.234.567",
              '"3"x', "\ufeff2.5", "1.234,5"]
BAD_LINES = ['"open quote, 2.5, 0.1', "1 2 3 4 5 6 7 8 9 10 11", "2.5", "abc", ";;;;",
             "# a comment", "! touchstone", "", "   ", "\ufeff2.5 0.1", "Hz,,,"]
PREAMBLES = [["Instrument: VNA 3"], ["Points: 201"], ["Sample: PTFE sheet", "Date: 2026-11-03",
                                                       "Temperature: 23.1 C"]]
# How the numbers are written, what read() and the program are told of it,
# and how often (the last two are told wrong).
DECIMALS = [("point", {}, [], 50), ("point", {"decimal_point": True}, ["--decimal-point"], 10),
            ("comma", {"decimal_comma": True}, ["--decimal-comma"], 25),
            ("comma", {}, [], 7), ("point", {"decimal_comma": True}, ["--decimal-comma"], 8)]
WRONG_COLUMNS = ["2,3", "1,tan:2", "a,b", "3,-1", "eps1,2", "1,2", "2,1"]


def generated_file(rng, layout, separator, decimal):
    """A file's bytes of this layout, its fields between this separator,
    its numbers in this decimal style, the rest drawn by rng: a preamble
    (and how many lines it has), comments, quotes, bad values and lines."""
    names, kinds, _ = layout
    end = rng.choice(LINE_ENDS)
    quote_all = rng.random() < 0.15

    def field(text):
        if quote_all or (separator.strip() or " ") in text or '"' in text:
            if rng.random() < 0.85:
                return '"' + text.replace('"', '""') + '"'
        return text

    def number(text):  # now and then a full stop left among decimal commas
        return text.replace(".", ",") if decimal == "comma" and rng.random() < 0.9 else text

    lines = list(rng.choice(PREAMBLES)) if rng.random() < 0.2 else []
    preamble = len(lines)
    if rng.random() < 0.1:
        lines.append("# batch %d" % rng.randrange(10))
    if names is not None and rng.random() < 0.9:
        lines.append(separator.join(field(name) for name in names))
        if rng.random() < 0.1:
            lines.append(separator.join(["Hz"] + [""] * (len(names) - 1)))
    for _ in range(rng.randrange(1, 6)):
        if rng.random() < 0.08:
            lines.append(rng.choice(BAD_LINES))
            continue
        values = [rng.choice(VALUES[kind]) for kind in kinds]
        values = [value if kind == "N" else number(value) for kind, value in zip(kinds, values)]
        if rng.random() < 0.08:
            values[rng.randrange(len(values))] = rng.choice(BAD_VALUES)
        if rng.random() < 0.05:
            values.pop()
        lines.append(separator.join(field(value) for value in values) +
                     (separator.strip() if rng.random() < 0.05 else ""))
    text = end.join(lines) + (end if rng.random() < 0.9 else "")
    encoding = rng.choices(["utf-8", "utf-8-sig", "latin-1", "utf-16", "utf-16-be"],
                           [80, 10, 6, 2, 2])[0]
    return text.encode(encoding, "replace"), preamble


def generated_cases(count, seed=20261221):
    """(files as name and bytes, read()'s arguments, the program's options)."""
    rng = random.Random(seed)
    cases = []
    for case in range(count):
        layout = rng.choice(LAYOUTS)
        separator = rng.choice(list(SEPARATORS))
        decimal, arguments, options, _ = rng.choices(DECIMALS, [d[3] for d in DECIMALS])[0]
        arguments, options = dict(arguments), list(options)
        files = []
        for part in range(rng.choices([1, 2, 3], [80, 15, 5])[0]):
            if part and rng.random() < 0.3:
                layout = rng.choice(LAYOUTS)
            contents, preamble = generated_file(rng, layout, separator, decimal)
            files.append(("c%03d_%d.txt" % (case, part), contents))
        columns = rng.choices([layout[2], None, rng.choice(WRONG_COLUMNS)], [75, 15, 10])[0]
        if columns is not None:
            parts = columns.split(",")
            arguments["columns"] = (tuple(int(p) if p.isdigit() else p for p in parts)
                                    if rng.random() < 0.5 else columns)
            options += ["--columns=" + columns]
        if separator == "|" or rng.random() < 0.2:
            delimiter = SEPARATORS[separator] if rng.random() < 0.85 else rng.choice("|;,")
            arguments["delimiter"] = delimiter
            options += ["-t", delimiter]
        skip = preamble if rng.random() < 0.8 else rng.randrange(3)
        if skip:
            arguments["skip"] = skip
            options += ["--skip=%d" % skip]
        rh = rng.choice([None, [0.0], [32.8, 100.0]])
        if rh is not None:
            arguments["rh"] = rh
            options += ["--humidity=" + ",".join("%r" % h for h in rh)]
        cases.append((files, arguments, options))
    return cases


def test_generated_files_read_as_the_program_reads_them(program, tmp_path, monkeypatch):
    """Files combined from the layouts, separators, line ends, decimal
    styles, values and bad lines above, read by read() and by the program
    with matching or deliberately wrong arguments: the same frame, the same
    messages, or the same refusal."""
    monkeypatch.chdir(tmp_path)
    for files, arguments, options in generated_cases(400):
        for name, contents in files:
            (tmp_path / name).write_bytes(contents)
        names = [name for name, _ in files]
        source = names[0] if len(names) == 1 else names
        try:
            assert_read_as_the_program_reads(program, tmp_path, names, source, arguments,
                                             options)
        except AssertionError as wrong:
            raise AssertionError(
                "read(%r, **%r) and permittivity -f csv %s %s differ on %s" % (
                    source, arguments, " ".join(options), " ".join(names),
                    "; ".join("%s: %r" % file for file in files))) from wrong


def refused_by_program(said):
    """Whether the program refused an input, told by its messages alone:
    more of them name a line than lines could not be read (a refused input
    costs no line; past 20 messages of an input, a count stands for the rest)."""
    unread, uncounted, told = 0, 0, 0
    for message in said:
        if counted := re.fullmatch(r"(\d+) lines? could not be read", message):
            unread = int(counted[1])
        elif counted := re.fullmatch(r".*: (\d+) lines? more could not be read", message):
            uncounted += int(counted[1])
        elif not re.fullmatch(r"\d+ lines? had eps'' below 0, taken as it was|"
                              r".*:\d+: eps'' is below 0 \(.* a gain medium's; .*", message):
            told += 1
    return told > unread - uncounted


def assert_read_as_the_program_reads(program, tmp_path, names, source, arguments, options):
    out, err, status = program(["-f", "csv"] + options + names, cwd=tmp_path)
    said_by_program = messages_of(err)
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        try:
            frame = permittivity.read(source, **arguments)
        except ValueError as refused:
            # A file refused as a whole: the program says why and goes on
            # with the next, read() raises what it says.
            assert type(refused) is ValueError
            assert refused_by_program(said_by_program)
            assert str(refused) == "\n".join(said_by_program)
            assert status == 1
            assert said == []
            with pytest.raises(ValueError) as refused_again:
                permittivity.read(source, errors="raise", **arguments)
            assert type(refused_again.value) is ValueError
            assert str(refused_again.value) == str(refused)
            return
    assert not refused_by_program(said_by_program)
    assert_read_as_the_programs_rows(frame, said, (out, said_by_program, status), source,
                                     arguments)
