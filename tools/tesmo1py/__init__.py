"""Decks and outputs of tesmo1 for Python: the deck as named fields (deck), the data files
(datafile), the movie (movie), the dumps (dump), which files a run wrote (runfiles), and the
units of every quantity they hold (units)."""
