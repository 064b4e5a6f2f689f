# Types of the package's functions, for editors and type checkers.
import os
from typing import IO, Any, Literal, Sequence, Union

import numpy as np
import numpy.typing as npt

Doubles = Union[float, Sequence[float], npt.NDArray[np.float64], Any]  # Any: a pandas Series
Result = Union[np.float64, npt.NDArray[np.float64]]
Humidities = Union[str, Doubles]  # such as "0:100:5" or "32.8,75.3", as --humidity
Source = Union[str, bytes, os.PathLike[str], IO[str], IO[bytes]]

__version__: str
DEFAULT_HUMIDITIES: tuple[float, ...]
COLUMNS: tuple[str, ...]

class LineWarning(UserWarning): ...

class UnreadLinesError(ValueError):
    messages: list[str]
    def __init__(self, messages: Sequence[str]) -> None: ...

def refractive_index(eps1: Doubles, eps2: Doubles, *, threads: int = 1) -> tuple[Result, Result]: ...
def at_humidity(eps1: Doubles, eps2: Doubles, rh: Humidities, *,
                threads: int = 1) -> tuple[Result, Result]: ...
def table(eps1: Doubles, eps2: Doubles, rh: Humidities | None = None, *,
          threads: int = 1) -> Any: ...  # a pandas DataFrame, or a dict of arrays without pandas
def read(source: Source | Sequence[Source], columns: str | Sequence[int | str] | None = None,
         delimiter: str | None = None, decimal_comma: bool = False, rh: Humidities | None = None, *,
         decimal_point: bool = False, skip: int = 0,
         errors: Literal["warn", "raise"] = "warn") -> Any: ...  # a pandas DataFrame
