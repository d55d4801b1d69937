// The one place that includes Arb and FLINT: ball arithmetic (arb_t, a
// midpoint and a radius that contains the exact value), exact integers and
// rationals. Private to arbiter/: only its .cpp files include this, so the
// library links Arb privately and no other target sees these types.
#pragma once

#include <arb.h>
#include <arb_hypgeom.h>
#include <flint/fmpq.h>
#include <flint/fmpz.h>

// FLINT and Arb keep caches for each thread (free lists of big integers,
// constants such as pi at the precisions used); a thread that ends without
// freeing them loses them. The first value a thread makes registers this
// thread's cleanup, run when the thread ends (the main thread's at exit),
// whatever made the thread: the engine's callers, the windows' workers, a
// test's threads.
struct Flint_Thread_Cleanup {
    Flint_Thread_Cleanup() = default;
    Flint_Thread_Cleanup(const Flint_Thread_Cleanup&) = delete;
    Flint_Thread_Cleanup& operator=(const Flint_Thread_Cleanup&) = delete;
    ~Flint_Thread_Cleanup() { flint_cleanup(); }
};

inline void Note_Flint_Thread()
{
    thread_local Flint_Thread_Cleanup cleanup;
    (void)cleanup;
}

// Owners of Arb and FLINT values, freed at the end of their scope.
class Arb {
public:
    Arb()
    {
        Note_Flint_Thread();
        arb_init(v_);
    }
    ~Arb() { arb_clear(v_); }
    Arb(const Arb&) = delete;
    Arb& operator=(const Arb&) = delete;
    operator arb_ptr() { return v_; }
    operator arb_srcptr() const { return v_; }
    // For Arb's macros (arb_midref, arb_radref).
    arb_ptr operator->() { return v_; }
    arb_srcptr operator->() const { return v_; }

private:
    arb_t v_;
};

class Fmpz {
public:
    Fmpz()
    {
        Note_Flint_Thread();
        fmpz_init(v_);
    }
    ~Fmpz() { fmpz_clear(v_); }
    Fmpz(const Fmpz&) = delete;
    Fmpz& operator=(const Fmpz&) = delete;
    operator fmpz*() { return v_; }
    operator const fmpz*() const { return v_; }

private:
    fmpz_t v_;
};

class Fmpq {
public:
    Fmpq()
    {
        Note_Flint_Thread();
        fmpq_init(v_);
    }
    ~Fmpq() { fmpq_clear(v_); }
    Fmpq(const Fmpq&) = delete;
    Fmpq& operator=(const Fmpq&) = delete;
    operator fmpq*() { return v_; }
    operator const fmpq*() const { return v_; }

private:
    fmpq_t v_;
};
