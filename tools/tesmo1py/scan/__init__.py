"""Parameter scans: a scan file, one directory per point, the points run by Snakemake on the
local cores or as Slurm jobs, and the gathered results (tesmo1-scan)."""
