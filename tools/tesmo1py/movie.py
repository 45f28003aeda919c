"""Reader of the movie file: frames of nodes, each line the node index, five moments of every
species (density, flow along the field, temperature, total and heat flux) and the potential,
window mean and value at the frame's step. Frames follow one another without a separator: a
node index of 0 starts the next one."""

from dataclasses import dataclass

import numpy as np

from .datafile import INT, DataFileError, numbers

MOVIE_COLUMNS = ("n", "V_par", "T", "Q_tot", "Q_ht")


@dataclass
class Movie:
    name: str
    nsp: int
    frames: np.ndarray  # frame x node x column, the node index left out
    dropped: int = 0  # lines of an incomplete last frame, left out

    def species(self, frame, isp):
        cols = self.frames[frame]
        return {name: cols[:, 5 * isp + c] for c, name in enumerate(MOVIE_COLUMNS)}

    def potential(self, frame):
        """Window mean and the value at the frame's step [V]."""
        return self.frames[frame][:, -2], self.frames[frame][:, -1]


def read_movie(path, text):
    rows, width = [], None
    for no, line in enumerate(text.split("\n"), 1):
        toks = line.split()
        if not toks:
            continue
        if width is None:
            width = len(toks)
            if width < 8 or (width - 3) % 5:
                raise DataFileError(path, f"{width} numbers a line fit no movie frame "
                                    "(the node index, 5 per species, 2 potentials)", no)
        if len(toks) != width:
            raise DataFileError(path, f"{len(toks)} numbers, the line before has {width}", no)
        if not INT.match(toks[0]):
            raise DataFileError(path, f"{toks[0][:40]!r} is not a node index", no)
        rows.append(numbers(path, toks, no))
        node = int(toks[0])
        if len(rows) == 1 and node != 0:
            raise DataFileError(path, f"the first frame starts at node {node}, not 0", no)
        if len(rows) > 1 and node not in (0, rows[-2][0] + 1):
            raise DataFileError(path, f"node {node} follows node {int(rows[-2][0])}", no)
    if not rows:
        raise DataFileError(path, "holds no frame")
    values = np.array(rows)
    starts = np.flatnonzero(values[:, 0] == 0)
    nodes = starts[1] if len(starts) > 1 else len(values)
    complete = len(values) // nodes
    frames = values[:complete * nodes].reshape(complete, nodes, width)
    if np.any(frames[:, :, 0] != np.arange(nodes)):
        raise DataFileError(path, f"frames of different node counts (the first has {nodes})")
    return Movie(name=path, nsp=(width - 3) // 5, frames=frames[:, :, 1:],
                 dropped=len(values) - complete * nodes)
