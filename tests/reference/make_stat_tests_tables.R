# Reference values for the tests from counts: R's chisq.test (with and
# without the continuity correction), fisher.test (two-sided, less,
# greater) and the variance test from pchisq and qchisq. Run once:
#   Rscript tests/reference/make_stat_tests_tables.R > tests/reference/stat_tests_r.tsv
f <- function(v) paste(format(v, digits = 17, scientific = TRUE), collapse = ",")
tables <- list(
  t2x3 = matrix(c(12, 5, 7, 9, 15, 4), nrow = 2, byrow = TRUE),
  tea = matrix(c(3, 1, 1, 3), nrow = 2, byrow = TRUE),
  big2x2 = matrix(c(1200, 950, 870, 1400), nrow = 2, byrow = TRUE),
  small2x2 = matrix(c(2, 7, 8, 1), nrow = 2, byrow = TRUE),
  zero2x2 = matrix(c(0, 5, 6, 2), nrow = 2, byrow = TRUE),
  yatesfloor = matrix(c(5, 5, 5, 6), nrow = 2, byrow = TRUE),
  t3x3 = matrix(c(2, 0, 3, 1, 4, 0, 3, 1, 2), nrow = 3, byrow = TRUE),
  t3x4 = matrix(c(20, 15, 30, 35, 25, 25, 20, 30, 10, 40, 25, 25), nrow = 3, byrow = TRUE),
  t2x4small = matrix(c(1, 2, 0, 4, 3, 0, 2, 1), nrow = 2, byrow = TRUE)
)
cat("kind\tname\trows\tcols\tcounts\tstatistic\tdf\tp_value\tyates_statistic\tyates_p_value\tfisher_two\tfisher_less\tfisher_greater\texpected\tstdres\n")
for (name in names(tables)) {
  m <- tables[[name]]
  ct <- suppressWarnings(chisq.test(m, correct = FALSE))
  two <- nrow(m) == 2 && ncol(m) == 2
  yx <- NA; yp <- NA; fl <- NA; fg <- NA
  if (two) {
    cy <- suppressWarnings(chisq.test(m, correct = TRUE))
    yx <- cy$statistic; yp <- cy$p.value
    fl <- fisher.test(m, alternative = "less")$p.value
    fg <- fisher.test(m, alternative = "greater")$p.value
  }
  ft <- tryCatch(fisher.test(m)$p.value, error = function(e) NA)
  cat("independence", name, nrow(m), ncol(m), paste(t(m), collapse = ","),
      f(ct$statistic), ct$parameter, f(ct$p.value), f(yx), f(yp), f(ft), f(fl), f(fg),
      f(t(ct$expected)), f(t(ct$stdres)), sep = "\t")
  cat("\n")
}
fits <- list(
  die = list(x = c(8, 12, 9, 11, 6, 14), p = rep(1/6, 6), text = ""),
  mendel = list(x = c(315, 108, 101, 32), p = c(9, 3, 3, 1) / 16, text = "0.5625,0.1875,0.1875,0.0625"),
  skew = list(x = c(30, 50, 20), p = c(0.2, 0.5, 0.3), text = "0.2,0.5,0.3")
)
for (name in names(fits)) {
  g <- fits[[name]]
  ct <- chisq.test(g$x, p = g$p)
  cat("fit", name, 1, length(g$x), paste(g$x, collapse = ","), f(ct$statistic), ct$parameter,
      f(ct$p.value), g$text, "NA", "NA", "NA", "NA", f(ct$expected), sep = "\t")
  cat("\n")
}
# The variance test: n, s2, sigma0^2, alpha; the statistic, both tails and
# the two-sided interval for sigma^2.
vars <- list(c(10, 2.5, 1.5, 0.05), c(25, 0.8, 1, 0.1), c(5, 12, 3, 0.01))
for (v in vars) {
  n <- v[1]; s2 <- v[2]; s0 <- v[3]; a <- v[4]
  st <- (n - 1) * s2 / s0
  pu <- pchisq(st, n - 1, lower.tail = FALSE)
  pl <- pchisq(st, n - 1)
  lo <- (n - 1) * s2 / qchisq(a / 2, n - 1, lower.tail = FALSE)
  hi <- (n - 1) * s2 / qchisq(a / 2, n - 1)
  cat("variance", paste(v, collapse = "_"), n, a, paste(v, collapse = ","), f(st), n - 1, f(pu),
      f(pl), f(min(1, 2 * min(pu, pl))), f(lo), f(hi), "NA", "NA", sep = "\t")
  cat("\n")
}
