"""Complex permittivity against relative humidity, and the exact refractive index.

The permittivity of a material is written eps = eps' - i eps'' (the convention of
dielectric measurements: a lossy material has eps'' > 0) and passed as two real
arrays, ``eps1`` = eps' and ``eps2`` = eps''. Its refractive index is the principal
square root n = n' - i n'' = sqrt(eps' - i eps''), returned as ``n`` = n' (never
negative) and ``k`` = n'' (the extinction coefficient, with the sign of eps'').

Every number is the one the ``permittivity`` program writes, bit for bit, on
every platform:

- ``refractive_index``: each part of the root is the double nearest to the
  exact square root of the two doubles given (correctly rounded, subnormal
  results included). numpy's ``np.sqrt(eps1 - 1j*eps2)`` is off by one unit in
  the last place in about a quarter of the parts, and for eps'' = 0 and eps' < 0
  it lands on the other side of the branch cut (see ``refractive_index``).
- ``at_humidity``: the two cubics of the humidity model in IEEE double
  arithmetic, each operation rounded once, in this order (h in percent, b the
  part at 0 %, c1, c2, c3 its coefficients)::

      ((b + h*c1) - (h*c2)*h) + ((h*c3)*h)*h
      eps'(h):  c1, c2, c3 = 0.04, 0.000778, 5.56e-6
      eps''(h): c1, c2, c3 = 0.02, 0.000371, 2.76e-6

- ``table`` and ``read``: the rows of ``permittivity -f csv``, as numbers.

Arguments are numpy float64 arrays or anything numpy makes float64 of
(Python floats, lists of floats, pandas Series of float64). Nothing is cast
silently: complex, float32, float16, long double, integer, boolean, text,
object and masked arrays are refused with a TypeError that says what to pass
instead, and so are lists in which numpy would change a value (a boolean, a
float32, an integer without an exact double beside the floats). The arrays
broadcast as in numpy's ufuncs. The work runs without the GIL, so other
Python threads go on meanwhile; ``threads=`` splits large arrays over that
many cores, with the same bits as one.
"""

import io
import os
import warnings

import numpy as np

from . import _core

__version__ = _core.__version__

__all__ = ["refractive_index", "at_humidity", "table", "read", "LineWarning",
           "UnreadLinesError", "DEFAULT_HUMIDITIES", "COLUMNS"]

#: The program's humidities, in percent: 0, 10, ..., 100.
DEFAULT_HUMIDITIES = tuple(float(h) for h in range(0, 101, 10))

#: The columns of ``table``, as ``permittivity -f csv`` has them after ``file``,
#: ``line`` and the carried fields.
COLUMNS = ("eps1_0", "eps2_0", "rh", "eps1", "eps2", "tan_delta", "n", "k")


class LineWarning(UserWarning):
    """The program's message about the lines of a measurement file: one that
    could not be read (the others are), a value taken as it is (eps'' below
    0), or their count."""


class UnreadLinesError(ValueError):
    """Lines of a measurement file could not be read (``read`` with ``errors="raise"``).

    ``messages`` holds the program's messages, as ``file:line: what`` for a
    line, then their counts.
    """

    def __init__(self, messages):
        self.messages = list(messages)
        super().__init__("\n".join(self.messages))


_INTEGER_ADVICE = ("{name} holds integers ({dtype}), which are not converted silently (above "
                   "2**53 they have no exact double); pass floats, such as 3.0 for 3 or "
                   "np.asarray({name}, dtype=float)")
_FLOAT_ADVICE = {
    "c": ("{name} is complex ({dtype}); pass the two parts as real arrays: for "
          "eps = eps' - i eps'', eps1 = eps.real and eps2 = -eps.imag"),
    "i": _INTEGER_ADVICE,
    "u": _INTEGER_ADVICE,
    "b": "{name} holds booleans ({dtype}); pass float64 numbers",
    "O": ("{name} is an array of Python objects; pass float64 numbers (a list of "
          "floats, or an array made with dtype=float)"),
    "U": ("{name} holds text ({dtype}); pass float64 numbers (measurement files "
          "are read by permittivity.read)"),
    "S": ("{name} holds bytes ({dtype}); pass float64 numbers (measurement files "
          "are read by permittivity.read)"),
}


def _float64(value, name):
    """`value` as a float64 array, or a TypeError that names `name`."""
    if isinstance(value, np.ma.MaskedArray):
        # np.asarray keeps the values under the mask and drops the mask.
        raise TypeError(
            f"{name} is a masked array, whose mask would be lost; pass "
            f"np.ma.filled({name}, np.nan) for NaN where it is masked, or "
            f"{name}.compressed() for its values that are not")
    array = np.asarray(value)
    dtype = array.dtype
    if dtype.kind == "f":
        if dtype.itemsize == 8:
            if isinstance(value, (list, tuple)):
                _check_sequence(value, name)
            # Another byte order holds the same doubles.
            return array.astype(np.float64, copy=False)
        if dtype.itemsize < 8:
            raise TypeError(
                f"{name} is {dtype}, whose values are not the decimals they came from "
                f"(float32's 0.1 is 0.10000000149011612); pass float64 from the source, "
                f"or {name}.astype(np.float64) if these binary values are meant")
        raise TypeError(
            f"{name} is {dtype}, more precise than a double; round it yourself with "
            f"{name}.astype(np.float64) if that is meant")
    advice = _FLOAT_ADVICE.get(dtype.kind, "{name} is of dtype {dtype}; pass float64 numbers")
    raise TypeError(advice.format(name=name, dtype=dtype))


def _check_sequence(sequence, name):
    """Refuses what numpy changes silently when it makes float64 of a list
    that holds floats beside other numbers: booleans (True as 1.0), float32
    and float16 values (widened), integers without an exact double (2**53 + 1
    rounded); integers that are doubles exactly are taken."""
    for kind in set(map(type, sequence)) - {float, np.float64}:
        elements = [element for element in sequence if type(element) is kind]
        if issubclass(kind, (list, tuple)):
            for element in elements:
                _check_sequence(element, name)
        elif issubclass(kind, (bool, np.bool_)):
            raise TypeError(_FLOAT_ADVICE["b"].format(name=name, dtype=kind.__name__))
        elif issubclass(kind, (int, np.integer)):
            if any(int(element) != float(element) for element in elements):
                raise TypeError(_INTEGER_ADVICE.format(name=name, dtype=kind.__name__))
        elif not issubclass(kind, float):
            for element in elements:
                _float64(element, name)  # refuses any but float64


def _threads(threads):
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be a whole number of threads, not {threads!r}")
    if threads < 1:
        raise ValueError(f"threads must be 1 or more, not {threads}")
    # The core takes a C int, and one thread for each 16,384 values at most.
    return min(int(threads), 2**31 - 1)


def _broadcast(arrays):
    """The arrays of {name: array} broadcast together, flat and C-ordered, with
    their common shape."""
    try:
        shape = np.broadcast_shapes(*(array.shape for array in arrays.values()))
    except ValueError:
        shapes = ", ".join(f"{name} {array.shape}" for name, array in arrays.items())
        raise ValueError(f"the shapes of {shapes} do not broadcast together; give arrays of "
                         f"one shape, or of shapes that numpy broadcasts (such as a scalar "
                         f"or a column against a row)") from None
    flat = [np.ascontiguousarray(np.broadcast_to(array, shape)).reshape(-1)
            for array in arrays.values()]
    return flat, shape


def _shaped(flat, shape):
    """The results in the arguments' shape; numpy scalars for scalars, as ufuncs give."""
    return tuple(array.reshape(shape)[()] for array in flat)


def _humidities(rh, name="rh"):
    if isinstance(rh, str):
        return np.array(_core.humidity_list(rh))
    array = _float64(rh, name)
    outside = ~((array >= 0) & (array <= 100))
    if outside.any():
        wrong = array[outside].flat[0]
        raise ValueError(f"{name} holds {wrong!r}; relative humidities are percents from 0 "
                         f"to 100")
    return array


def refractive_index(eps1, eps2, *, threads=1):
    """The complex refractive index n' - i n'' = sqrt(eps' - i eps''), exact.

    Returns ``(n, k)``: n' and n'' of the principal square root of the
    permittivity eps' - i eps'' (``eps1`` = eps', ``eps2`` = eps''), each part
    the double nearest to its exact value, the same bits as the
    ``permittivity`` program's ``n`` and ``k`` columns. n' is never negative;
    n'' has the sign of eps'' (n'' = eps'' / (2 n')), so a lossy material
    (eps'' > 0) has n'' > 0, its extinction coefficient.

    The branch cut lies on the negative real axis, and for eps'' = 0 the sign
    of the zero says the side: eps'' = +0.0 is the limit of lossy materials,
    so ``refractive_index(-4.0, 0.0)`` is (0, 2), n = 0 - 2i, the root of
    -4 - i0. numpy's ``np.sqrt(eps1 - 1j*eps2)`` gives +2i there, n'' = -2,
    because -4 - 1j*0.0 is -4 + 0j; ``np.sqrt(eps1 - 1j*eps2)`` is also
    rounded several times and off in the last place in about a quarter of
    the parts.

    Infinite and NaN parts give C's csqrt special values (C11 Annex G), the
    root of eps' + i eps'' conjugated: an infinite eps'' gives (inf, +-inf),
    eps' = -inf gives (0, inf) or (nan, inf) and so on.

    ``eps1`` and ``eps2`` are float64 arrays (or scalars, lists, Series) that
    broadcast together; the results have their broadcast shape, numpy
    scalars for scalars. ``threads`` splits large arrays over that many
    threads; the GIL is released while they work.
    """
    threads = _threads(threads)
    flat, shape = _broadcast({"eps1": _float64(eps1, "eps1"), "eps2": _float64(eps2, "eps2")})
    return _shaped(_core.refractive_index(*flat, threads), shape)


def at_humidity(eps1, eps2, rh, *, threads=1):
    """The permittivity at relative humidity ``rh`` %, from its value at 0 %.

    Returns ``(eps1, eps2)``: eps' and eps'' at each humidity, each part
    corrected by its own cubic in h = rh, evaluated in IEEE doubles as the
    program does (each operation rounded once, no fused multiply-add)::

        ((b + h*c1) - (h*c2)*h) + ((h*c3)*h)*h
        eps'(h):  c1, c2, c3 = 0.04, 0.000778, 5.56e-6
        eps''(h): c1, c2, c3 = 0.02, 0.000371, 2.76e-6

    ``rh`` is in percent, from 0 to 100, decimals allowed (32.8 is the double
    nearest to 32.8, as the program's ``--humidity=32.8``), or a text as
    ``--humidity`` takes it: ``"0:100:5"``, ``"100:0:-10"``, ``"32.8,75.3"``,
    each humidity the double nearest to its decimal (``"0:0.3:0.1"`` ends at
    0.3, where ``np.arange`` steps to 0.30000000000000004). The three
    arguments broadcast together: ``at_humidity(e1[:, None], e2[:, None],
    rh[None, :])`` gives a table of materials by humidities.
    """
    threads = _threads(threads)
    flat, shape = _broadcast({"eps1": _float64(eps1, "eps1"), "eps2": _float64(eps2, "eps2"),
                              "rh": _humidities(rh)})
    return _shaped(_core.at_humidity(*flat, threads), shape)


def _table_rows(eps1_0, eps2_0, rh, threads):
    """The program's columns, for every material (flat) at every humidity."""
    humidities = rh.size
    eps1_0 = np.repeat(eps1_0, humidities)
    eps2_0 = np.repeat(eps2_0, humidities)
    rh = np.tile(rh, eps1_0.size // max(humidities, 1))
    eps1, eps2 = _core.at_humidity(eps1_0, eps2_0, rh, threads)
    with np.errstate(divide="ignore", invalid="ignore", over="ignore"):
        tan_delta = eps2 / eps1  # one IEEE division, as the program's
    n, k = _core.refractive_index(eps1, eps2, threads)
    return dict(zip(COLUMNS, (eps1_0, eps2_0, rh, eps1, eps2, tan_delta, n, k)))


def table(eps1, eps2, rh=None, *, threads=1):
    """The program's rows for each material: a pandas DataFrame (a dict of arrays
    without pandas).

    One row per material and humidity, materials in order (``eps1`` and
    ``eps2`` broadcast together and flattened), each at every humidity of
    ``rh`` (percent, 0 to 100, or a text such as ``"0:100:5"`` as for
    ``at_humidity``; default 0, 10, ..., 100), with the columns of
    ``permittivity -f csv``: ``eps1_0``, ``eps2_0`` (eps' and eps'' at 0 %),
    ``rh``, ``eps1``, ``eps2`` (at that humidity, see ``at_humidity``),
    ``tan_delta`` (eps2 / eps1, one IEEE division: inf or nan where eps1 is 0)
    and ``n``, ``k`` (n' and n'' of sqrt(eps1 - i eps2), see
    ``refractive_index``). Every value has the bits of the program's output
    with ``--digits=all``.
    """
    threads = _threads(threads)
    flat, _ = _broadcast({"eps1": _float64(eps1, "eps1"), "eps2": _float64(eps2, "eps2")})
    humidities = np.ravel(_humidities(DEFAULT_HUMIDITIES if rh is None else rh))
    columns = _table_rows(*flat, humidities, threads)
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


def _columns(columns):
    """The choice of eps' and eps'' as the program's --columns=A,B reads it."""
    if columns is None or isinstance(columns, str):
        return columns
    parts = [str(int(column)) if isinstance(column, (int, np.integer)) and
             not isinstance(column, (bool, np.bool_)) else column for column in columns]
    if not all(isinstance(part, str) and "," not in part for part in parts):
        raise ValueError(f"columns {columns!r} is not two columns; expected two fields by "
                         f"number from 1 or by name (a name without a comma), such as (3, 4) "
                         f"or (\"e'\", \"e''\")")
    return ",".join(parts)


def _skip(skip):
    if isinstance(skip, (bool, np.bool_)) or not isinstance(skip, (int, np.integer)) or skip < 0:
        raise ValueError(f"skip must be a number of lines, 0 or more, not {skip!r}")
    return int(skip)


def _flag(value, name):
    # Not bool(value): "no" would be True.
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


def _input(source):
    """(name in the rows, bytes) of a path or an open file."""
    if isinstance(source, (str, bytes, os.PathLike)):
        name = os.fsencode(source)
        with open(source, "rb") as file:
            return name, file.read()
    if not hasattr(source, "read"):
        raise TypeError(f"{source!r} is neither a path nor an open file")
    data = source.read()
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    name = getattr(source, "name", None)
    name = os.fsencode(name) if isinstance(name, (str, bytes)) else b"-"
    return name, data


def read(source, columns=None, delimiter=None, decimal_comma=False, rh=None, *,
         decimal_point=False, skip=0, errors="warn"):
    """The rows of ``permittivity -f csv`` for measurement files: a pandas DataFrame.

    ``source`` is a path, an open file (text or binary), or a list of them,
    read in turn as the program reads its FILE arguments: one material a line,
    fields separated by what the first line shows (a tab, ;, a comma or runs
    of blanks) or by ``delimiter`` (one character, "tab" or "space"), a first
    line without a number being a header, eps' and eps'' found by the
    header's names or the line's numbers or given by ``columns`` (two fields,
    by number from 1 or by name, such as ``(3, 4)`` or ``"3,4"``; the second
    as ``"tan:B"`` for a loss tangent, ``"-B"`` to negate it), numbers such as
    2,5 with ``decimal_comma=True`` (and 1.250 as 1.25 between semicolons with
    ``decimal_point=True``), the first ``skip`` lines of every file no part of
    it. ``rh`` gives the humidities in percent (default 0, 10, ..., 100).

    The frame has the program's columns: ``file`` (the path as given, ``-``
    for a file object without a name), ``line``, the carried fields (as text,
    under the header's names or field1, field2, ...), then ``eps1_0``,
    ``eps2_0``, ``rh``, ``eps1``, ``eps2``, ``tan_delta``, ``n``, ``k`` as
    float64 with the very bits of the program's output.

    A line that cannot be read costs that line only. Each of the program's
    messages (file, line and what is wrong, past a number of them their
    count; eps'' below 0, taken as it is; the run's counts) is a
    ``LineWarning``; with ``errors="raise"``, where a line could not be read,
    an ``UnreadLinesError`` lists them instead. A file that cannot be read as
    a whole (its layout cannot be told, or its carried fields differ from the
    first file's) raises ValueError either way.
    """
    import pandas

    if errors not in ("warn", "raise"):
        raise ValueError(f"errors must be 'warn' or 'raise', not {errors!r}")
    sources = source if isinstance(source, (list, tuple)) else [source]
    inputs = []
    for each in sources:
        name, data = _input(each)
        inputs.append(_core.Input(name, _core.printable_text(name), data))
    humidities = np.ravel(_humidities(DEFAULT_HUMIDITIES if rh is None else rh))
    settings = _core.ReadSettings()
    settings.columns = _columns(columns)
    settings.delimiter = delimiter
    settings.decimal_comma = _flag(decimal_comma, "decimal_comma")
    settings.decimal_point = _flag(decimal_point, "decimal_point")
    settings.skip = _skip(skip)
    if settings.decimal_comma and settings.decimal_point:
        raise ValueError("decimal_comma and decimal_point: the files' numbers have one decimal "
                         "separator; give the one they have")
    rows = _Rows()
    said, refused, all_read = _core.convert(inputs, settings, [float(h) for h in humidities],
                                            rows.take)
    messages = [line.removeprefix("permittivity: ")
                for line in said.decode("utf-8", "replace").splitlines()]
    if refused:
        raise ValueError("\n".join(messages))
    if errors == "raise" and not all_read:
        raise UnreadLinesError(messages)
    for message in messages:
        warnings.warn(message, LineWarning, stacklevel=2)
    return rows.frame()


# How much of the rows' text is parsed at a time.
_CHUNK_BYTES = 32 << 20


class _Rows:
    """The program's csv rows as they come, parsed a chunk at a time into one
    frame, so that the text of a large file never stands in memory whole."""

    def __init__(self):
        self._header = None
        self._pending = []
        self._pending_size = 0
        self._frames = []

    def take(self, block):
        if self._header is None:
            end = block.index(b"\n") + 1  # the first block starts with the header
            self._header, block = block[:end], block[end:]
        self._pending.append(block)
        self._pending_size += len(block)
        if self._pending_size >= _CHUNK_BYTES:
            self._parse()

    def _parse(self):
        if self._pending_size:
            self._frames.append(_parse_rows(self._header + b"".join(self._pending)))
        self._pending = []
        self._pending_size = 0

    def frame(self):
        import pandas

        self._parse()
        if not self._frames:
            return _parse_rows(self._header)
        return pandas.concat(self._frames, ignore_index=True)


def _parse_rows(rows):
    """A DataFrame of the program's csv (bytes: a header, then rows), every
    double exact.

    The carried fields stay text, as read; the program's columns are float64
    read back by the shortest-digits round trip, ``line`` an integer.
    """
    import pandas

    text = io.BytesIO(rows)
    header = pandas.read_csv(io.BytesIO(rows), nrows=0, encoding="utf-8",
                             encoding_errors="surrogateescape").columns
    numbers = {name: np.float64 for name in COLUMNS}
    numbers["line"] = np.int64
    return pandas.read_csv(
        text, encoding="utf-8", encoding_errors="surrogateescape", float_precision="round_trip",
        dtype={name: numbers.get(name, str) for name in header}, keep_default_na=False,
        na_values={name: ["nan"] for name in COLUMNS})
