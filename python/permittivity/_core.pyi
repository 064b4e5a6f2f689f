# The compiled part of the package; the package's functions check and
# broadcast the arguments before they call these.
from typing import Callable

import numpy as np
import numpy.typing as npt

Doubles = npt.NDArray[np.float64]

__version__: str

class Input:
    def __init__(self, data_name: bytes, shown_name: bytes, bytes: bytes) -> None: ...

def refractive_index(eps1: Doubles, eps2: Doubles, threads: int) -> tuple[Doubles, Doubles]: ...
def at_humidity(eps1: Doubles, eps2: Doubles, rh: Doubles,
                threads: int) -> tuple[Doubles, Doubles]: ...
class ReadSettings:
    columns: str | None
    delimiter: str | None
    decimal_comma: bool
    decimal_point: bool
    skip: int
    def __init__(self) -> None: ...

def convert(inputs: list[Input], settings: ReadSettings, humidities: list[float],
            take_rows: Callable[[bytes], object]) -> tuple[bytes, bool, bool]: ...
def humidity_list(text: str) -> list[float]: ...
def printable_text(text: bytes) -> bytes: ...
