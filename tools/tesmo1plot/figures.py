"""The figures of a data set or a movie. Each figure is a matplotlib Figure of its own (no pyplot
state), so that a test can read back its axes."""

import math
from dataclasses import dataclass

import numpy as np
from matplotlib.figure import Figure

# Axis labels with units, by the column names of the readers.
PROFILE_LABELS = {
    "n": "density n [m⁻³]",
    "T": "temperature T [eV]",
    "V_x": "flow V_x [m/s]",
    "V_par": "flow along B V_par [m/s]",
    "Qx_tot": "total energy flux Q_x [W/m²]",
    "Qx_ht": "heat flux q_x [W/m²]",
    "T_par-T_perp": "anisotropy T_par − T_perp [eV]",
}
PROFILE_ORDER = ("n", "T", "V_x", "V_par", "Qx_tot", "Qx_ht", "T_par-T_perp")

# Histories: one panel per quantity; wall and probe pairs share a panel.
HISTORY_PANELS = (
    ("super-particles N", (("N", None),)),
    ("particle flux [m⁻² s⁻¹]", (("LHS_flux", "left wall"), ("RHS_flux", "right wall"))),
    ("energy flux [W/m²]", (("LHS_Eflux", "left wall"), ("RHS_Eflux", "right wall"))),
    ("probe temperature [eV]", (("LHS_T", "first probe"), ("RHS_T", "second probe"))),
    ("mean temperature T [eV]", (("T", None),)),
    ("anisotropy T_par − T_perp [eV]", (("T_par_perp", None),)),
    ("mean flow V_x [m/s]", (("Vx", None),)),
    ("wall reflection probability", (("gridrefl_left", "left wall"),
                                     ("gridrefl_right", "right wall"))),
)


@dataclass
class Scales:
    """What the data files do not hold but the deck does: the gap, the cells, the time step."""
    length: float = None  # [m]
    nc: int = None
    dt: float = None  # [s]
    magnetised: bool = None
    primaries: int = None  # species blocks of the deck, twins not counted


def node_axis(scales, nodes):
    if scales.length and scales.nc is not None and scales.nc + 1 == len(nodes):
        return nodes * scales.length / scales.nc, "x [m]"
    return nodes, "node"


def time_axis(scales, steps):
    if scales.dt:
        return steps * scales.dt, "t [s]"
    return steps, "step"


def species_name(isp, nsp, scales):
    primaries = scales.primaries or nsp // 2
    if isp >= primaries:
        return f"species {isp} (twin of {isp - primaries}: its reflected particles)"
    return f"species {isp}"


def panel_grid(count, title, columns=2):
    rows = math.ceil(count / columns)
    fig = Figure(figsize=(5.2 * columns if columns > 1 else 8.5, 2.7 * rows + 0.6),
                 layout="constrained")
    grid = fig.subplots(rows, columns, squeeze=False, sharex=True)
    axes = list(grid.flat)
    for ax in axes[count:]:
        ax.set_visible(False)
    fig.suptitle(title)
    return fig, axes[:count]


def label_bottom_row(axes, xlabel, columns=2):
    """Only the lowest visible panel of each column carries the x label."""
    for k, ax in enumerate(axes):
        if k + columns >= len(axes):
            ax.set_xlabel(xlabel)
            ax.xaxis.set_tick_params(labelbottom=True)


def profiles_figure(ds, isp, scales):
    p = ds.profiles
    cols = p.species[isp]
    names = [n for n in PROFILE_ORDER if n in cols]
    fig, axes = panel_grid(len(names), f"Profiles of {species_name(isp, ds.nsp, scales)}, "
                           f"step {p.step} (mean over the averaging window)")
    x, xlabel = node_axis(scales, p.nodes)
    for ax, name in zip(axes, names):
        ax.plot(x, cols[name])
        ax.set_ylabel(PROFILE_LABELS[name])
        tidy(ax)
    label_bottom_row(axes, xlabel)
    return fig


def field_profiles_figure(ds, scales):
    p = ds.profiles
    fig, axes = panel_grid(2, f"Potential and field, step {p.step} (mean over the averaging "
                           "window)", columns=1)
    x, xlabel = node_axis(scales, p.nodes)
    for ax, values, label in ((axes[0], p.potential, "potential φ [V]"),
                              (axes[1], p.efield, "field E_x [V/m]")):
        ax.plot(x, values)
        ax.set_ylabel(label)
        tidy(ax)
    label_bottom_row(axes, xlabel, columns=1)
    return fig


def history_panels_figure(h, panels, title, scales, columns):
    """Panels of curves against time; panels are (label, ((values, legend), ...))."""
    fig, axes = panel_grid(len(panels), f"{title} ({h.samples} samples, one every "
                           f"{h.spacing()} steps)", columns)
    t, tlabel = time_axis(scales, h.steps())
    for ax, (label, lines) in zip(axes, panels):
        for values, legend in lines:
            ax.plot(t, values, label=legend)
        if lines[0][1]:
            ax.legend(fontsize="small")
        ax.set_ylabel(label)
        tidy(ax)
    label_bottom_row(axes, tlabel, columns)
    return fig


def histories_figure(ds, isp, scales):
    cols = ds.histories.species[isp]
    panels = [(label, [(cols[name], legend) for name, legend in lines])
              for label, lines in HISTORY_PANELS if lines[0][0] in cols]
    return history_panels_figure(ds.histories, panels,
                                 f"Histories of {species_name(isp, ds.nsp, scales)}", scales, 2)


def history_tail_panels(h):
    panels = []
    if h.probes is not None:
        panels.append(("probe potential [V]", ((h.probes[0], "first probe"),
                                               (h.probes[1], "second probe"))))
    if h.field_energy is not None:
        panels.append(("field energy [eV]", ((h.field_energy, None),)))
    for g, (left, right) in enumerate(h.halpha):
        panels.append((f"gas {g + 1} excitations [events/step]",
                       ((left, "left of the source centre"), (right, "right of it"))))
    return panels


def field_histories_figure(ds, scales):
    return history_panels_figure(ds.histories, history_tail_panels(ds.histories),
                                 "Probe potentials and excitations", scales, 1)


def tidy(ax):
    """A light grid; long numbers on linear axes get a common power of ten instead."""
    ax.grid(alpha=0.3, which="both")
    for axis, scale in (("x", ax.get_xscale()), ("y", ax.get_yscale())):
        if scale == "linear":
            ax.ticklabel_format(axis=axis, style="sci", scilimits=(-3, 4))


def log_if_positive(ax, curves):
    """Counts span decades: a log axis, unless nothing is above zero."""
    if any(np.any(c > 0) for c in curves):
        ax.set_yscale("log")


def distributions_figure(ds, isp, scales):
    d = ds.distributions[isp]
    count = 1 + bool(d.energy_windows) + bool(d.velocity_windows)
    fig = Figure(figsize=(5.2 * count, 3.8), layout="constrained")
    axes = list(fig.subplots(1, count, squeeze=False).flat)
    fig.suptitle(f"Distributions of {species_name(isp, ds.nsp, scales)}")
    walls = axes[0]
    walls.plot(d.energy, d.wall_left, label="left wall")
    walls.plot(d.energy, d.wall_right, label="right wall")
    log_if_positive(walls, (d.wall_left, d.wall_right))
    walls.set(xlabel="energy E [eV]", ylabel="particles hitting the wall [counts/bin]",
              title="at the walls, since the start")
    walls.legend(fontsize="small")
    k = 1
    if d.energy_windows:
        ax = axes[k]
        for w, f in enumerate(d.energy_windows):
            ax.plot(d.energy, f, label=f"window {w + 1}")
        log_if_positive(ax, d.energy_windows)
        ax.set(xlabel="energy E [eV]", ylabel="particles [counts/bin/step]",
               title="in the windows")
        ax.legend(fontsize="small")
        k += 1
    if d.velocity_windows:
        ax = axes[k]
        for w, f in enumerate(d.velocity_windows):
            ax.plot(d.velocity, f, label=f"window {w + 1}")
        along = "v_x [m/s]" if scales.magnetised is False else "v_par (v_x without B) [m/s]"
        ax.set(xlabel=along, ylabel="particles [counts/bin/step]", title="in the windows")
        ax.legend(fontsize="small")
    for ax in axes:
        tidy(ax)
    return fig


def spectra_figure(ds, scales):
    s = ds.spectra
    fig = Figure(figsize=(8, 4.2), layout="constrained")
    ax = fig.subplots()
    # bin 0 is the magnitude of the mean; the oscillations are the rest
    ax.semilogy(s.frequency[1:], s.left[1:], label="first probe")
    ax.semilogy(s.frequency[1:], s.right[1:], label="second probe")
    ax.set(xlabel="frequency f [Hz]", ylabel="amplitude of the potential [V]",
           title="Spectra of the probe potentials over the averaging window")
    ax.legend(fontsize="small")
    tidy(ax)
    return fig


def movie_figure(movie, scales, most=6):
    frames = sorted(set(np.linspace(0, len(movie.frames) - 1, min(most, len(movie.frames)))
                        .round().astype(int)))
    fig = Figure(figsize=(2.9 * len(frames) + 0.8, 7.5), layout="constrained")
    grid = fig.subplots(3, len(frames), squeeze=False, sharex=True, sharey="row")
    fig.suptitle(f"Movie: {len(frames)} of {len(movie.frames)} frames")
    x, xlabel = node_axis(scales, np.arange(movie.frames.shape[1]))
    for c, f in enumerate(frames):
        for isp in range(movie.nsp):
            cols = movie.species(f, isp)
            grid[0][c].plot(x, cols["n"], label=f"species {isp}")
            grid[1][c].plot(x, cols["T"], label=f"species {isp}")
        mean, now = movie.potential(f)
        grid[2][c].plot(x, mean, label="window mean")
        grid[2][c].plot(x, now, label="at the frame", linestyle="--")
        grid[0][c].set_title(f"frame {f}")
        grid[2][c].set_xlabel(xlabel)
    for r, label in enumerate(("density n [m⁻³]", "temperature T [eV]", "potential φ [V]")):
        grid[r][0].set_ylabel(label)
        grid[r][0].legend(fontsize="x-small")
    for ax in grid.flat:
        tidy(ax)
    return fig


def figure_list(data, scales):
    """(name, maker) of every figure of a data set or movie, in order."""
    if hasattr(data, "frames"):
        return [("movie", lambda: movie_figure(data, scales))]
    out = []
    sp = range(data.nsp)
    if data.profiles:
        out += [(f"profiles-sp{i:02d}", lambda i=i: profiles_figure(data, i, scales)) for i in sp]
        if data.profiles.potential is not None:
            out.append(("profiles-field", lambda: field_profiles_figure(data, scales)))
    if data.histories:
        out += [(f"histories-sp{i:02d}", lambda i=i: histories_figure(data, i, scales))
                for i in sp]
        if history_tail_panels(data.histories):
            out.append(("histories-field", lambda: field_histories_figure(data, scales)))
    for i in sorted(data.distributions):
        if data.distributions[i].energy is not None:
            out.append((f"distributions-sp{i:02d}",
                        lambda i=i: distributions_figure(data, i, scales)))
    if data.spectra is not None and len(data.spectra.frequency) > 1:
        out.append(("fft", lambda: spectra_figure(data, scales)))
    return out
