// How a calculation fails: an error of one of a few kinds, each with the
// fixed text the user sees. Code that must tell the kinds apart asks for the
// kind; the text is only ever shown.
#pragma once

#include <stdexcept>

enum class Fault {
    Overflow,            // a result beyond the extended range
    Zero_Divide,         // a division by zero (or the logarithm of 0)
    Invalid_Op,          // 0/0, the root or logarithm of a negative number
    Invalid_Value,       // the density asked for at x <= 0
    P_Too_Small,         // the distribution function never passes the target
    Q_Too_Small,         // an upper-tail probability below the extended range
    Lower_Too_Small,     // a lower-tail probability below the extended range
    Interval_Too_Small,  // an interval's probability below the extended range
    Underflow,           // a critical value below the extended range
    Density_Too_Small,   // a density below the extended range
    Undecided,           // the arbiter reached its cap on precision or time
};

// The texts, as shown (the error report adds its full stop).
constexpr const char* Fault_Text(Fault kind)
{
    switch (kind) {
    case Fault::Overflow:
        return "Floating point overflow";
    case Fault::Zero_Divide:
        return "Floating point division by zero";
    case Fault::Invalid_Op:
        return "Invalid floating point operation";
    case Fault::Invalid_Value:
        return "Invalid value in DCum_Chi_Dist";
    case Fault::P_Too_Small:
        return "上側確率 p が小さすぎて計算できません";
    case Fault::Q_Too_Small:
        return "上側確率が小さすぎて表示できません";
    case Fault::Lower_Too_Small:
        return "下側確率が小さすぎて表示できません";
    case Fault::Interval_Too_Small:
        return "区間の確率が小さすぎて表示できません";
    case Fault::Underflow:
        return "限界値が小さすぎて表示できません";
    case Fault::Density_Too_Small:
        return "確率密度が小さすぎて表示できません";
    case Fault::Undecided:
        return "精度の上限まで計算しても値を確定できませんでした";
    }
    return "";
}

// The message of a bisection whose bracket does not bracket the target. It
// is shown, not raised: the bisection carries on.
inline constexpr const char* Bad_Bracket_Text = "上限と下限の組み合わせが不適切です。";

// Every failure of the calculation; what() is the text the user sees.
class Calc_Error : public std::runtime_error {
public:
    explicit Calc_Error(Fault kind) : std::runtime_error(Fault_Text(kind)), kind_(kind) {}
    Fault kind() const noexcept { return kind_; }

private:
    Fault kind_;
};
