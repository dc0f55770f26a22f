# The SLURM job template shipped in inst/templates, brewed as batchtools
# brews it (in an environment holding the job's name, log file, URI and
# resources). The jobs it makes are run on a real cluster by the cluster
# check; here, the script it writes.

brew_template <- function(resources) {
  path <- system.file("templates", "slurm.tmpl", package = "seamLoss")
  expect_true(nzchar(path))
  jc <- list2env(list(job.name = "job-1", log.file = "/reg/logs/job-1.log",
                      uri = "/reg/jobs/job-1.rds", resources = resources))
  out <- tempfile(fileext = ".sh")
  on.exit(unlink(out))
  brew::brew(path, output = out, envir = jc)
  # Nothing of the template's own is left in the job collection.
  expect_setequal(ls(jc, all.names = TRUE), c("job.name", "log.file", "uri", "resources"))
  readLines(out)
}

test_that("the SLURM template asks for the resources given, and only those", {
  skip_if_not_installed("brew")
  cases <- list(
    list(resources = list(), want = character()),
    list(resources = list(partition = "short", walltime = 90, memory = 1500.5, ncpus = 2,
                          account = "lab"),
         want = c("--partition=short", "--account=lab", "--time=2", "--mem=1501M",
                  "--cpus-per-task=2")),
    list(resources = list(walltime = 3600), want = "--time=60"))
  fixed <- c("--job-name=job-1", "--output=/reg/logs/job-1.log", "--error=/reg/logs/job-1.log",
             "--nodes=1", "--ntasks=1")
  for (case in cases) {
    script <- brew_template(case$resources)
    expect_identical(script[1], "#!/bin/bash")
    options <- sub("^#SBATCH ", "", grep("^#SBATCH ", script, value = TRUE))
    expect_identical(options, c(fixed, case$want), info = paste(names(case$resources), collapse = ","))
    # Every directive comes before the first command, as sbatch reads them.
    code <- which(!grepl("^(#|$)", script))
    expect_true(max(grep("^#SBATCH ", script)) < min(code))
  }
})

test_that("the SLURM template runs the session's R with the session's library paths", {
  skip_if_not_installed("brew")
  skip_on_os("windows")
  # A library path that needs quoting in the shell.
  odd <- file.path(tempfile("lib"), "a lib's $HOME dir")
  dir.create(odd, recursive = TRUE)
  old <- .libPaths()
  on.exit({ .libPaths(old); unlink(dirname(odd), recursive = TRUE) })
  .libPaths(c(odd, old))
  script <- brew_template(list())
  export <- grep("^export R_LIBS=", script, value = TRUE)
  expect_length(export, 1L)
  got <- system2("bash", c("-c", shQuote(paste(export, '; printf %s "$R_LIBS"'))), stdout = TRUE)
  expect_identical(got, paste(.libPaths(), collapse = .Platform$path.sep))
  run <- script[length(script)]
  expect_identical(run, paste(shQuote(file.path(R.home("bin"), "Rscript")),
                              "-e 'batchtools::doJobCollection(\"/reg/jobs/job-1.rds\")'"))
})
