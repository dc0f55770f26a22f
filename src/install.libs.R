# Installs the shared library as R does by default. The file exists because
# every source of the library lies in a subfolder of src/ (see Makevars), and
# R CMD check takes a src/ with neither a source file of its own nor this
# file for a package without compiled code.
files <- Sys.glob(paste0("*", SHLIB_EXT))
dest <- file.path(R_PACKAGE_DIR, paste0("libs", R_ARCH))
dir.create(dest, recursive = TRUE, showWarnings = FALSE)
file.copy(files, dest, overwrite = TRUE)
if (file.exists("symbols.rds")) file.copy("symbols.rds", dest, overwrite = TRUE)
