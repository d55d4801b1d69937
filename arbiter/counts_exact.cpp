#include "counts_exact.h"

#include <cmath>
#include <memory>
#include <numeric>

#include "arb_api.h"

namespace {

Exact_Rational Ratio(const fmpz_t num, const fmpz_t den)
{
    // Through decimal strings: the header keeps FLINT's types to this side.
    char* n = fmpz_get_str(nullptr, 10, num);
    char* d = fmpz_get_str(nullptr, 10, den);
    Exact_Rational out = *Exact_Rational::From_Decimal(n) / *Exact_Rational::From_Decimal(d);
    flint_free(n);
    flint_free(d);
    return out;
}

// A table is "no more probable" than the observed one within R's tolerance
// when w <= w_obs (1 + 1e-7), that is 10^7 w <= (10^7 + 1) w_obs.
bool Within_Tolerance(const fmpz_t w, const fmpz_t w_obs)
{
    Fmpz lhs, rhs;
    fmpz_mul_ui(lhs, w, 10'000'000);
    fmpz_mul_ui(rhs, w_obs, 10'000'001);
    return fmpz_cmp(lhs, rhs) <= 0;
}

// log2 of C(n, k), for the estimate of the work only.
double Log2_Binomial(double n, double k)
{
    return (std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1)) / std::log(2.0);
}

std::optional<Fisher_Exact> Fisher_2x2(std::int64_t a, std::int64_t b, std::int64_t c,
                                       std::int64_t d, std::int64_t max_steps)
{
    const std::int64_t r1 = a + b, r2 = c + d, c1 = a + c, n = r1 + r2;
    const std::int64_t lo = std::max<std::int64_t>(0, c1 - r2);
    const std::int64_t hi = std::min(r1, c1);
    // Each step multiplies and divides numbers of at most log2 C(n, c1)
    // bits by machine words.
    const double limbs = Log2_Binomial(static_cast<double>(n), static_cast<double>(c1)) / 64 + 2;
    if (static_cast<double>(hi - lo + 1) * limbs > static_cast<double>(max_steps))
        return std::nullopt;

    // W(x) = C(r1, x) C(r2, c1 - x), proportional to P(X = x); the sum over
    // the support is C(n, c1).
    Fmpz w, w_obs, total, two, less, greater, t;
    fmpz_bin_uiui(w, static_cast<ulong>(r1), static_cast<ulong>(lo));
    fmpz_bin_uiui(t, static_cast<ulong>(r2), static_cast<ulong>(c1 - lo));
    fmpz_mul(w, w, t);
    fmpz_bin_uiui(w_obs, static_cast<ulong>(r1), static_cast<ulong>(a));
    fmpz_bin_uiui(t, static_cast<ulong>(r2), static_cast<ulong>(c1 - a));
    fmpz_mul(w_obs, w_obs, t);
    for (std::int64_t x = lo;; ++x) {
        fmpz_add(total, total, w);
        if (x <= a)
            fmpz_add(less, less, w);
        if (x >= a)
            fmpz_add(greater, greater, w);
        if (Within_Tolerance(w, w_obs))
            fmpz_add(two, two, w);
        if (x == hi)
            break;
        // W(x + 1) = W(x) (r1 - x)(c1 - x) / ((x + 1)(r2 - c1 + x + 1)),
        // each division exact.
        fmpz_mul_ui(w, w, static_cast<ulong>(r1 - x));
        fmpz_mul_ui(w, w, static_cast<ulong>(c1 - x));
        fmpz_divexact_ui(w, w, static_cast<ulong>(x + 1));
        fmpz_divexact_ui(w, w, static_cast<ulong>(r2 - c1 + x + 1));
    }
    Fisher_Exact out;
    out.two_sided = Ratio(two, total);
    out.less = Ratio(less, total);
    out.greater = Ratio(greater, total);
    return out;
}

// The walk over every table with the margins: cells row by row, the last
// column and the last row following from the margins. Each table's weight
// is n! / prod O!, an integer.
class Table_Walk {
public:
    Table_Walk(const std::vector<std::int64_t>& counts, int rows, int cols, std::int64_t max_steps)
        : rows_(rows),
          cols_(cols),
          max_steps_(max_steps),
          row_rem_(rows, 0),
          col_rem_(cols, 0),
          prod_(std::make_unique<Fmpz[]>(static_cast<std::size_t>(rows * cols + 1)))
    {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                row_rem_[i] += counts[i * cols + j];
                col_rem_[j] += counts[i * cols + j];
            }
        n_ = std::accumulate(row_rem_.begin(), row_rem_.end(), std::int64_t{0});
        fact_ = std::make_unique<Fmpz[]>(static_cast<std::size_t>(n_ + 1));
        fmpz_one(fact_[0]);
        for (std::int64_t k = 1; k <= n_; ++k)
            fmpz_mul_ui(fact_[k], fact_[k - 1], static_cast<ulong>(k));
        fmpz_one(prod_[0]);
        fmpz_one(obs_prod_);
        for (std::int64_t v : counts)
            fmpz_mul(obs_prod_, obs_prod_, fact_[v]);
        fmpz_divexact(w_obs_, fact_[n_], obs_prod_);
    }

    bool Run()
    {
        Walk(0, 0, 0);
        return steps_ <= max_steps_;
    }
    Exact_Rational P_Value() const { return Ratio(two_, total_); }

private:
    void Leaf(int depth)
    {
        // prod_[depth] covers rows 0 .. rows - 2; the last row takes what
        // each column has left.
        Fmpz p, w;
        fmpz_set(p, prod_[depth]);
        for (int j = 0; j < cols_; ++j)
            fmpz_mul(p, p, fact_[col_rem_[j]]);
        fmpz_divexact(w, fact_[n_], p);
        fmpz_add(total_, total_, w);
        if (Within_Tolerance(w, w_obs_))
            fmpz_add(two_, two_, w);
    }

    void Walk(int i, int j, int depth)
    {
        if (++steps_ > max_steps_)
            return;
        if (i == rows_ - 1) {
            Leaf(depth);
            return;
        }
        if (j == cols_ - 1) {
            // The row's last cell is what the row has left.
            const std::int64_t v = row_rem_[i];
            if (v > col_rem_[j])
                return;
            col_rem_[j] -= v;
            row_rem_[i] = 0;
            fmpz_mul(prod_[depth + 1], prod_[depth], fact_[v]);
            Walk(i + 1, 0, depth + 1);
            row_rem_[i] = v;
            col_rem_[j] += v;
            return;
        }
        std::int64_t later = 0;
        for (int k = j + 1; k < cols_; ++k)
            later += col_rem_[k];
        const std::int64_t low = std::max<std::int64_t>(0, row_rem_[i] - later);
        const std::int64_t high = std::min(row_rem_[i], col_rem_[j]);
        for (std::int64_t v = low; v <= high && steps_ <= max_steps_; ++v) {
            row_rem_[i] -= v;
            col_rem_[j] -= v;
            fmpz_mul(prod_[depth + 1], prod_[depth], fact_[v]);
            Walk(i, j + 1, depth + 1);
            row_rem_[i] += v;
            col_rem_[j] += v;
        }
    }

    int rows_, cols_;
    std::int64_t max_steps_;
    std::int64_t steps_ = 0;
    std::int64_t n_ = 0;
    std::vector<std::int64_t> row_rem_, col_rem_;
    std::unique_ptr<Fmpz[]> prod_;
    std::unique_ptr<Fmpz[]> fact_;
    Fmpz obs_prod_, w_obs_, total_, two_;
};

}  // namespace

std::optional<Fisher_Exact> Fisher_Exact_Test(const std::vector<std::int64_t>& counts, int rows,
                                              int cols, std::int64_t max_steps)
{
    if (rows == 2 && cols == 2)
        return Fisher_2x2(counts[0], counts[1], counts[2], counts[3], max_steps);
    // The factorials up to n are kept, n + 1 numbers of up to n log2 n bits:
    // a table of more than a few thousand counts is beyond the walk anyway.
    const std::int64_t n = std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
    if (n > 5000)
        return std::nullopt;
    Table_Walk walk(counts, rows, cols, max_steps);
    if (!walk.Run())
        return std::nullopt;
    Fisher_Exact out;
    out.two_sided = walk.P_Value();
    return out;
}

namespace {

// The exact value of an arf (finite) as a rational man 2^exp.
Exact_Rational Exact_Of_Arf(const arf_t v)
{
    Fmpz man, exp, num, den;
    arf_get_fmpz_2exp(man, exp, v);
    fmpz_one(num);
    fmpz_one(den);
    const slong e = fmpz_get_si(exp);  // the ball's ends sit within a few thousand bits of 1
    if (e >= 0)
        fmpz_mul_2exp(num, man, static_cast<ulong>(e));
    else {
        fmpz_set(num, man);
        fmpz_mul_2exp(den, den, static_cast<ulong>(-e));
    }
    return Ratio(num, den);
}

void Set_Fmpq(fmpq* out, const Exact_Rational& v)
{
    const Exact_Number e = v.To_Exact_Number();
    Fmpz num, den;
    fmpz_set_str(num, e.numerator.c_str(), 10);
    fmpz_set_str(den, e.denominator.c_str(), 10);
    fmpq_set_fmpz_frac(out, num, den);
}

}  // namespace

G_Enclosure Likelihood_Ratio_Enclosure(const std::vector<std::int64_t>& observed,
                                       const std::vector<Exact_Rational>& expected, long bits)
{
    Arb sum, term;
    Fmpq ratio, e;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        if (observed[i] == 0)
            continue;
        // O / E exactly, then its logarithm as a ball.
        Set_Fmpq(e, expected[i]);
        fmpq_set_si(ratio, observed[i], 1);
        fmpq_div(ratio, ratio, e);
        arb_set_fmpq(term, ratio, bits);
        arb_log(term, term, bits);
        arb_mul_si(term, term, observed[i], bits);
        arb_add(sum, sum, term, bits);
    }
    arb_mul_2exp_si(sum, sum, 1);
    arf_t lo, hi;
    arf_init(lo);
    arf_init(hi);
    arb_get_lbound_arf(lo, sum, bits);
    arb_get_ubound_arf(hi, sum, bits);
    G_Enclosure out{Exact_Of_Arf(lo), Exact_Of_Arf(hi)};
    arf_clear(lo);
    arf_clear(hi);
    if (out.lo.Sign() < 0)
        out.lo = Exact_Rational(0);
    if (out.hi.Sign() < 0)
        out.hi = Exact_Rational(0);
    return out;
}
