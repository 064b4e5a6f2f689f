# The error bound of the refractive index's fast path where one part of eps
# is negligible beside the other (estimated_parts and parts_from_half_sum in
# lib/physics/refractive_index.cpp), proved by Gappa like root_error_bound.g,
# whose account of the lemmas, the splits and the scaling holds here too.
#
# Then L is the root of h, held as e + cL by the steps of root_error_bound.g
# with (alpha + |eps|) / 2 = h exactly and no correction of |eps| to add:
# h = beta / 2 in [0.5, 2) where alpha is negligible (L then stands for both
# parts), h = alpha in [1, 4) where beta is, and then S = n / L, for n scaled
# into [0.5, 1), is held as q + cS; hl and ql are the low parts of the splits
# of e and q, both below 2.
#
# Two of the hints hold only because sqrt(h)^2 = h (Gappa warns that they
# are not trivially equal, and check_root_error_bound.py accepts these two
# warnings and no other): h - ee = (L - e)(L + e) + (e e - ee) and
# e + cL - L = (cL - (h - e^2)/(2e)) + (L - e)^2/(2e). Every division in a
# hint is by e or L, at least 0.7, and stated nonzero.

@rnd = float<ieee_64, ne>;

h = rnd(h_);
n = rnd(n_);
hl = rnd(hl_);
ql = rnd(ql_);

# L = e + cL, from the residual h - e^2.
e = rnd(sqrt(h));
recip = rnd(1 / e);
ee = rnd(e * e);
ee_lo = rnd((e * e - ee - hl * hl) + rnd(hl * hl));
res_L = rnd(rnd(h - ee) - ee_lo);
h_L = rnd(0.5 * recip);
cL = rnd(res_L * h_L);

# S = q + cS, from the residual n - q L = n - q e - q cL.
q = rnd(n * recip);
qe = rnd(q * e);
qe_lo = rnd((q * e - qe - ql * hl) + rnd(ql * hl));
res_S = rnd(rnd(rnd(n - qe) - qe_lo) - rnd(q * cL));
cS = rnd(res_S * recip);

# The exact values, and the exact residuals that the computed ones track.
L = sqrt(h);
S = n / L;
Res_L = (h - ee) - (e * e - ee);
Res_S = ((n - qe) - (q * e - qe)) - q * cL;

{ h in [0.5, 4] /\ n in [0.5, 1] /\ |hl| <= 0x1p-25 /\ |ql| <= 0x1p-25
  -> |(e + cL - L) / L| <= 0x1p-99 /\ |(q + cS - S) / S| <= 0x1p-97 }

# Residuals: each computed one against its exact counterpart.
h - ee -> (sqrt(h) - e) * (sqrt(h) + e) + (e * e - ee);
n - q * e -> -(n * e) * (recip - 1 / e) - (q - n * recip) * e { e <> 0 };
ee_lo - (e * e - ee) -> (ee_lo - ((e * e - ee - hl * hl) + rnd(hl * hl))) + (rnd(hl * hl) - hl * hl);
qe_lo - (q * e - qe) -> (qe_lo - ((q * e - qe - ql * hl) + rnd(ql * hl))) + (rnd(ql * hl) - ql * hl);
res_L ~ Res_L;
res_S ~ Res_S;

# Corrections: the rounding of each, and the Newton step's quadratic term.
h_L - 0.5 / e -> (h_L - 0.5 * recip) + 0.5 * (recip - 1 / e) { e <> 0 };
cL - Res_L * (0.5 / e) -> (cL - res_L * h_L) + (res_L - Res_L) * h_L + Res_L * (h_L - 0.5 / e)
  { e <> 0 };
e + cL - L -> (cL - Res_L * (0.5 / e)) + (L - e) * (L - e) * (0.5 / e) { e <> 0 };
recip - 1 / L -> (recip - 1 / e) + (L - e) / (e * L) { e <> 0, L <> 0 };
q + cS - S -> (cS - Res_S * recip) + q * (L - (e + cL)) / L + Res_S * (recip - 1 / L) { L <> 0 };
