// The tails at large df (large_df_tails.cpp) against the arbiter's other
// methods (arb_tails.cpp) where those work, df 1e3 to 1e7: on random points
// of both tails near the mode (mu in [-1/2, 1], eta near 0 too) and beyond
// it, the two balls overlap and the new one is narrow; the density too; the
// pieces the expansion rests on: the Cauchy bound on the f_n, g_k(0) as the
// Stirling coefficients of Gamma*(a), ln Gamma*(a) against Arb's ln Gamma.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "arb_api.h"
#include "arb_tails.h"
#include "large_df_tails.h"

namespace {

constexpr slong Prec = 128;

// At df and x = df (1 + mu), exact rationals: a, y for the other methods,
// a, lambda, mu for the new ones.
void Check_Point(const fmpq_t df, const fmpq_t x, const std::string& name)
{
    SCOPED_TRACE(name);
    Fmpq lq, mq, aq, yq;
    fmpq_div(lq, x, df);
    fmpq_sub_ui(mq, lq, 1);
    fmpq_div_2exp(aq, df, 1);
    fmpq_div_2exp(yq, x, 1);
    Arb a, y, lambda, mu;
    arb_set_fmpq(a, aq, Prec + 64);
    arb_set_fmpq(y, yq, Prec + 64);
    arb_set_fmpq(lambda, lq, Prec + 64);
    arb_set_fmpq(mu, mq, Prec + 64);
    for (const bool upper : {false, true}) {
        Arb old_v, new_v;
        Log_Tail_Ball(old_v, a, y, upper, Prec);
        Large_Log_Tail(new_v, a, lambda, mu, upper, Prec);
        EXPECT_TRUE(arb_overlaps(old_v, new_v))
            << (upper ? "Q " : "P ") << arb_get_str(old_v, 30, 0) << " vs "
            << arb_get_str(new_v, 30, 0);
        EXPECT_GE(arb_rel_accuracy_bits(new_v), Prec - 24) << (upper ? "Q " : "P ")
                                                           << arb_get_str(new_v, 30, 0);
    }
    Arb old_f, new_f;
    Log_Density_Ball(old_f, a, y, Prec);
    Large_Log_Density(new_f, a, lambda, mu, Prec);
    EXPECT_TRUE(arb_overlaps(old_f, new_f));
    EXPECT_GE(arb_rel_accuracy_bits(new_f), Prec - 24);
}

// A decimal df with up to three decimals, 10^e1 to 10^e2, uniform in its logarithm.
void Random_Df(fmpq_t df, std::mt19937_64& rng, double e1, double e2)
{
    std::uniform_real_distribution<double> e(e1, e2);
    const double v = std::pow(10.0, e(rng));
    fmpq_set_si(df, static_cast<slong>(v * 1000), 1000);
}

// mu = m / 2^40 for m random in [lo, hi] 2^40.
void Random_Mu(fmpq_t mu, std::mt19937_64& rng, double lo, double hi)
{
    std::uniform_real_distribution<double> u(lo, hi);
    fmpq_set_si(mu, static_cast<slong>(std::ldexp(u(rng), 40)), 1);
    fmpq_div_2exp(mu, mu, 40);
}

}  // namespace

TEST(Large_Df_Tails, Agree_With_The_Other_Methods_Near_The_Mode)
{
    std::mt19937_64 rng(20);
    for (int i = 0; i < 400; ++i) {
        Fmpq df, mu, x;
        Random_Df(df, rng, 3, 7);
        Random_Mu(mu, rng, -0.5, 1.0);
        fmpq_add_ui(x, mu, 1);
        fmpq_mul(x, x, df);
        Check_Point(df, x, "near the mode, point " + std::to_string(i));
    }
}

TEST(Large_Df_Tails, Agree_Where_Eta_Is_Near_Zero)
{
    // x = df + c sqrt(2 df) for |c| up to 10, and mu = +-10^-k (1 + u), k to 30.
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> c(-10, 10), u(0, 1);
    for (int i = 0; i < 200; ++i) {
        Fmpq df, mu, x;
        Random_Df(df, rng, 3, 7);
        const double d = fmpq_get_d(df);
        if (i % 2 == 0) {
            fmpq_set_si(mu, static_cast<slong>(c(rng) * std::sqrt(2 / d) * 0x1p50), 1);
            fmpq_div_2exp(mu, mu, 50);
        } else {
            const int k = 3 + i % 28;
            fmpq_set_si(mu, static_cast<slong>((1 + u(rng)) * 1e6) * (i % 4 == 1 ? 1 : -1), 1);
            Fmpz ten;
            fmpz_set_ui(ten, 10);
            fmpz_pow_ui(ten, ten, static_cast<ulong>(k + 6));
            fmpq_div_fmpz(mu, mu, ten);
        }
        fmpq_add_ui(x, mu, 1);
        fmpq_mul(x, x, df);
        Check_Point(df, x, "eta near 0, point " + std::to_string(i));
    }
    // The mode itself: mu = 0, eta = 0.
    Fmpq df, x;
    fmpq_set_si(df, 123457, 1);
    fmpq_set(x, df);
    Check_Point(df, x, "x = df");
}

TEST(Large_Df_Tails, Agree_Away_From_The_Mode)
{
    // mu in (-1, -1/2) (the series of P) and (1, 30) (the series of Gamma(a, y)).
    std::mt19937_64 rng(22);
    for (int i = 0; i < 200; ++i) {
        Fmpq df, mu, x;
        Random_Df(df, rng, 3, 7);
        if (i % 2 == 0)
            Random_Mu(mu, rng, -0.999, -0.5);
        else
            Random_Mu(mu, rng, 1.0, 30.0);
        fmpq_add_ui(x, mu, 1);
        fmpq_mul(x, x, df);
        Check_Point(df, x, "away from the mode, point " + std::to_string(i));
    }
}

// |f_n| <= (33/7) 3.3^-n for every computed n (the Cauchy bound the
// remainders use), and g_k(0) = f_2k (2k - 1)!! are the coefficients
// 1, 1/12, 1/288, -139/51840, -571/2488320 of Gamma*(a) ~ sum g_k(0) a^-k.
TEST(Large_Df_Tails, Coefficients)
{
    arb_srcptr f = Temme_F_Coefficients(400, 256);
    Arb bound, r, t;
    for (slong n = 0; n < 400; ++n) {
        arb_set_ui(r, 33);
        arb_div_ui(r, r, 10, 256);
        arb_pow_ui(r, r, static_cast<ulong>(n), 256);
        arb_set_ui(bound, 33);
        arb_div_ui(bound, bound, 7, 256);
        arb_div(bound, bound, r, 256);
        arb_abs(t, f + n);
        EXPECT_TRUE(arb_lt(t, bound)) << n;
        EXPECT_LT(mag_cmp_2exp_si(arb_radref(f + n), -200), 0) << n;
    }
    const slong num[] = {1, 1, 1, -139, -571}, den[] = {1, 12, 288, 51840, 2488320};
    Fmpz dfact;
    fmpz_one(dfact);
    for (slong k = 0; k < 5; ++k) {
        if (k > 0)
            fmpz_mul_ui(dfact, dfact, static_cast<ulong>(2 * k - 1));
        Fmpq q;
        fmpq_set_si(q, num[k], static_cast<ulong>(den[k]));
        Arb g, want;
        arb_mul_fmpz(g, f + 2 * k, dfact, 256);
        arb_set_fmpq(want, q, 256);
        EXPECT_TRUE(arb_overlaps(g, want)) << k;
        EXPECT_GE(arb_rel_accuracy_bits(g), 200) << k;
    }
}

// ln Gamma*(a) by its Stirling series against ln Gamma(a) - (a - 1/2) ln a
// + a - ln(2 pi)/2 from Arb at a precision that covers the cancellation.
TEST(Large_Df_Tails, Log_Gamma_Star)
{
    for (const char* text : {"500", "411522.3333", "1048576", "5e9", "7e30"}) {
        SCOPED_TRACE(text);
        Arb a, mine, ref, t;
        arb_set_str(a, text, 2000);
        Log_Gamma_Star(mine, a, 200);
        arb_lgamma(ref, a, 1000);
        arb_log(t, a, 1000);
        Arb half;
        arb_set_d(half, 0.5);
        Arb am;
        arb_sub(am, a, half, 1000);
        arb_mul(t, t, am, 1000);
        arb_sub(ref, ref, t, 1000);
        arb_add(ref, ref, a, 1000);
        arb_const_pi(t, 1000);
        arb_mul_2exp_si(t, t, 1);
        arb_log(t, t, 1000);
        arb_mul_2exp_si(t, t, -1);
        arb_sub(ref, ref, t, 1000);
        EXPECT_TRUE(arb_overlaps(mine, ref));
        EXPECT_GE(arb_rel_accuracy_bits(mine), 190);
    }
}
