"""Figures of the text files a run writes: the data files (profiles, histories, distributions,
spectra) and the movie. The readers are in datafile, movie and deck; the drawing in figures."""
