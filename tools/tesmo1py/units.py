"""The unit of every quantity the readers give, by the names they give it, and of the deck's
fields (in the deck's own units, docs/deck.md)."""

# Columns of the profiles, the histories and the movie (tesmo1py.datafile, tesmo1py.movie).
COLUMNS = {
    "n": "m^-3", "T": "eV", "V_x": "m/s", "V_par": "m/s", "Qx_tot": "W/m^2", "Qx_ht": "W/m^2",
    "T_par-T_perp": "eV", "Q_tot": "W/m^2", "Q_ht": "W/m^2",
    "N": "particles", "LHS_flux": "m^-2 s^-1", "RHS_flux": "m^-2 s^-1",
    "LHS_Eflux": "W/m^2", "RHS_Eflux": "W/m^2", "LHS_T": "eV", "RHS_T": "eV",
    "T_par_perp": "eV", "Vx": "m/s", "gridrefl_left": "1", "gridrefl_right": "1",
    "potential": "V", "efield": "V/m", "probe": "V", "field_energy": "eV",
    "energy": "eV", "velocity": "m/s", "frequency": "Hz", "amplitude": "V",
}

# Deck fields by the last part of their name (tesmo1py.deck); "1" for counts, switches and
# selectors.
FIELDS = {
    "nc2p": "1", "dt": "s", "length": "m", "area": "m^2", "epsilon": "1", "bmag": "T",
    "psi": "deg", "rhoback": "C/m^3", "backj": "A/m^2", "nfft": "steps", "dshort": "1",
    "nfft1": "steps", "dde": "cells", "extr": "Ohm", "extl": "H", "extc": "F", "extq": "C",
    "dcbias": "V", "ramp": "V/s", "acbias": "V", "w0": "Hz", "theta0": "deg", "E_y": "V/m",
    "x_E": "m", "datstep": "steps", "dmpstep": "steps", "last_step": "steps",
    "mflag": "steps", "mvstep": "steps", "poth1": "m", "poth2": "m", "stopfl": "steps",
    "dn": "%", "Src": "m^-3 s^-1", "L_s": "m", "nc05": "m", "tasr": "%", "Src1": "m^-3 s^-1",
    "L_s1": "m", "nc051": "m", "tasr1": "%", "n_av": "m^-3", "cc_step": "steps",
    "Nneut0": "m^-3", "mn": "kg", "Tneut0": "eV", "dlabda": "m", "efi": "steps",
    "selsmax": "m^2", "sextmax": "m^2", "sionmax": "m^2", "q": "C", "m": "kg",
    "nstep": "steps", "density": "m^-3", "flux": "m^-2 s^-1", "share": "1", "Tpar": "eV",
    "Tperp": "eV", "vpar": "m/s", "vperp": "m/s", "Emin": "eV", "Emax": "eV", "vxmin": "m/s",
    "vxmax": "m/s", "gridref_lsramp": "1/s", "gridref_rsramp": "1/s", "Ew_left": "eV",
    "Ew_right": "eV", "E0_left": "eV", "E0_right": "eV", "Tseec_left": "eV",
    "Tseec_right": "eV",
}
for _k in ("elsengy0", "elsengy1", "elsengy2", "ext0", "extengy1", "extengy2", "ionengy0",
           "ionengy1", "ionengy2"):
    FIELDS[_k] = "eV"


def field_unit(name):
    """The unit of a deck field, "1" for numbers without one; xs_mid1, xf_mid2, ... in m."""
    last = name.rsplit(".", 1)[-1]
    if last.startswith(("xs_mid", "xf_mid")):
        return "m"
    return FIELDS.get(last, "1")
