// Written by make_finite_sum_coefficients.py (mpmath, 200 bits); do not edit.
// Each the extended number nearest to its value (within 2^-64 of it,
// relative).
#pragma once

#include "real.h"

inline constexpr int Finite_Sum_Terms = 32;

// clang-format off
// 1/k!
inline constexpr Extended Inv_Factorial[32] = {
    0x8000000000000000p-63L,  // k = 0
    0x8000000000000000p-63L,  // k = 1
    0x8000000000000000p-64L,  // k = 2
    0xAAAAAAAAAAAAAAABp-66L,  // k = 3
    0xAAAAAAAAAAAAAAABp-68L,  // k = 4
    0x8888888888888889p-70L,  // k = 5
    0xB60B60B60B60B60Bp-73L,  // k = 6
    0xD00D00D00D00D00Dp-76L,  // k = 7
    0xD00D00D00D00D00Dp-79L,  // k = 8
    0xB8EF1D2AB6399C7Dp-82L,  // k = 9
    0x93F27DBBC4FAE397p-85L,  // k = 10
    0xD7322B3FAA271C7Fp-89L,  // k = 11
    0x8F76C77FC6C4BDAAp-92L,  // k = 12
    0xB092309D43684BE5p-96L,  // k = 13
    0xC9CBA54603E4E906p-100L,  // k = 14
    0xD73F9F399DC0F88Fp-104L,  // k = 15
    0xD73F9F399DC0F88Fp-108L,  // k = 16
    0xCA963B81856A5359p-112L,  // k = 17
    0xB413C31DCBECBBDEp-116L,  // k = 18
    0x97A4DA340A0AB926p-120L,  // k = 19
    0xF2A15D201011283Dp-125L,  // k = 20
    0xB8DC77B6E7AB8C5Fp-129L,  // k = 21
    0x8671CB6DBFC294A3p-133L,  // k = 22
    0xBB0DA098B1C0CECCp-138L,  // k = 23
    0xF96780CB97ABBE65p-143L,  // k = 24
    0x9F9E66E8B2FD46A7p-147L,  // k = 25
    0xC4742FE35272CD1Cp-152L,  // k = 26
    0xE8D58E16E6751905p-157L,  // k = 27
    0x850C5131A842E9BAp-161L,  // k = 28
    0x92CFCC5A1AC56BD6p-166L,  // k = 29
    0x9C9962823EB07306p-171L,  // k = 30
    0xA1A6973C1FADE217p-176L,  // k = 31
};

// 1/Gamma(k + 3/2)
inline constexpr Extended Inv_Gamma_Half[32] = {
    0x906EBA8214DB688Dp-63L,  // k = 0
    0xC093A3581BCF3612p-64L,  // k = 1
    0x9A0FB5E0163F5E75p-65L,  // k = 2
    0xB011F46DD0486BF3p-67L,  // k = 3
    0x9C81BCD363CE98D8p-69L,  // k = 4
    0xE3A56FBF1CCF69F5p-72L,  // k = 5
    0x8C1709B0AF448FF9p-74L,  // k = 6
    0x956DE833EE26FFF8p-77L,  // k = 7
    0x8CA3AD5E0D51E1DBp-80L,  // k = 8
    0xECDDC5ABE089E82Dp-84L,  // k = 9
    0xB47835153D5CE1A8p-87L,  // k = 10
    0xFB168CA31DB8E0EAp-91L,  // k = 11
    0xA0B245871D431F4Ep-94L,  // k = 12
    0xBE747854489B6779p-98L,  // k = 13
    0xD2283E28097F57B2p-102L,  // k = 14
    0xD8EFBC084BDE4A02p-106L,  // k = 15
    0xD25CD55D60D78D95p-110L,  // k = 16
    0xC054E0555FDB051Bp-114L,  // k = 17
    0xA6573E8F06CB42AFp-118L,  // k = 18
    0x887C1912E4C108C4p-122L,  // k = 19
    0xD50CA404844C8A90p-127L,  // k = 20
    0x9E8C623EE56E8AD7p-131L,  // k = 21
    0xE17DB38CA7039DA3p-136L,  // k = 22
    0x99869AED615F0EBBp-140L,  // k = 23
    0xC88603D2C8525C62p-145L,  // k = 24
    0xFBA327EF69D0C43Fp-150L,  // k = 25
    0x97EE95B25CDEA6CAp-154L,  // k = 26
    0xB0CB2735F30C64FEp-159L,  // k = 27
    0xC6814B76F5F2F822p-164L,  // k = 28
    0xD753D85E548E1180p-169L,  // k = 29
    0xE1EADA9DB93CEC97p-174L,  // k = 30
    0xE580DE161182F879p-179L,  // k = 31
};
// clang-format on
