"""Figures of the text files a run writes: the data files (profiles, histories, distributions,
spectra) and the movie. The files are read by the package tesmo1py beside this one; the
drawing is in figures, the command line in cli."""
