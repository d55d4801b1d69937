"""The count table of a reference row for make_stat_tests_exact.py and
make_stat_tests_digits.py: the rows of the counts (given row by row), the
row sums, the column sums and the total."""


def margins(rows, cols, counts):
    o = [counts[i * cols:(i + 1) * cols] for i in range(rows)]
    R = [sum(r) for r in o]
    C = [sum(o[i][j] for i in range(rows)) for j in range(cols)]
    return o, R, C, sum(R)
