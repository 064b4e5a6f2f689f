# The error bound of the refractive index's fast path (corrected_parts in
# lib/physics/refractive_index.cpp), proved by Gappa: `gappa
# root_error_bound.g` exits 0 only if every bound in the goal below holds;
# check_root_error_bound.py runs it with every warning on.
# negligible_part_error_bound.g proves the steps taken where one part of eps
# is negligible beside the other.
#
# The variables are the scaled parts of the code: a = alpha and b = beta,
# the larger of them in [1, 4) and the smaller below it or set to 0, so that
# a^2 + b^2 lies in [1, 32); n = eps'' / 2 scaled into [0.5, 1). The exact
# values are M = |alpha + i beta|, L = sqrt((alpha + M) / 2), the larger part
# of the root, and S = n / L, the smaller one, both at the code's scale. The
# same steps times powers of two, with no intermediate outside the normal
# range, round alike and have the same relative errors: so the bounds hold
# for the parts taken unscaled and for n = beta / 2 (S is linear in n).
#
# The error-free transformations enter as the lemmas that make them exact,
# so that only the roundings they leave are modelled:
# - TwoSum (Knuth) and Fast2Sum (Dekker, for |x| >= |y|): hi + lo = x + y
#   exactly; so sq_lo and hs_lo are the exact remainders.
# - The split clears the low 27 bits of a double x: x = x_hi + x_lo exactly,
#   x_hi of 26 bits, |x_lo| < 2^-25 |x|; for x < 2^k, |x_lo| < 2^(k-25),
#   whence the bounds on al, bl (parts below 4), ml (m below 8), el (e below
#   4) and ql (q below 2).
# - Dekker's product: for such splits the partial products x_hi y_hi,
#   x_hi y_lo and x_lo y_hi, and the sums of the error term up to them, are
#   exact (no underflow: every factor's lowest bit is at or above 2^-501), so the
#   error term is rnd(T + rnd(x_lo y_lo)) with T = x y - rnd(x y) - x_lo y_lo
#   exactly; the two roundings left are modelled below.
# The last sum of the fast path, e + cL and q + cS, is a Fast2Sum and exact.
#
# The rewriting hints give Gappa the algebra of each Newton correction. Four
# of them hold only because sqrt(x)^2 = x for x >= 0, which Gappa's field
# check cannot see (it warns "not trivially equal", with a difference that is
# zero for that reason; check_root_error_bound.py accepts these four
# warnings, with their differences, and no other):
#   sq - mm = (sqrt(sq) - m)(sqrt(sq) + m) + (m m - mm),  likewise hs - ee,
#   m + cm - M = (cm - R/(2m)) + (M - m)^2/(2m) with R = M^2 - m^2,
#   e + cL - L = (cL - (H - e^2)/(2e)) + (L - e)^2/(2e) with H = L^2.
# Every division in a hint is by m, e or L, each at least 0.7: each hint
# states its denominators as nonzero, which Gappa proves before it uses it.

@rnd = float<ieee_64, ne>;

a = rnd(a_);
b = rnd(b_);
n = rnd(n_);
al = rnd(al_);  # the low parts of the splits of a, b, m, e and q
bl = rnd(bl_);
ml = rnd(ml_);
el = rnd(el_);
ql = rnd(ql_);

# The plain estimates.
aa = rnd(a * a);
aa_lo = rnd((a * a - aa - al * al) + rnd(al * al));
bb = rnd(b * b);
bb_lo = rnd((b * b - bb - bl * bl) + rnd(bl * bl));
sq = rnd(aa + bb);
sq_lo = aa + bb - sq;
m = rnd(sqrt(sq));
hs = rnd(0.5 * a + 0.5 * m);
hs_lo = (0.5 * a + 0.5 * m) - hs;
e = rnd(sqrt(hs));
recip = rnd(1 / e);
q = rnd(n * recip);

# |eps| = m + cm, from the residual alpha^2 + beta^2 - m^2.
mm = rnd(m * m);
mm_lo = rnd((m * m - mm - ml * ml) + rnd(ml * ml));
res_m = rnd(rnd(rnd(sq - mm) - mm_lo) + rnd(sq_lo + rnd(aa_lo + bb_lo)));
h_m = rnd(0.5 / m);
cm = rnd(res_m * h_m);

# L = e + cL, from the residual (alpha + |eps|) / 2 - e^2.
ee = rnd(e * e);
ee_lo = rnd((e * e - ee - el * el) + rnd(el * el));
res_L = rnd(rnd(rnd(hs - ee) - ee_lo) + rnd(hs_lo + rnd(0.5 * cm)));
h_L = rnd(0.5 * recip);
cL = rnd(res_L * h_L);

# S = q + cS, from the residual n - q L = n - q e - q cL.
qe = rnd(q * e);
qe_lo = rnd((q * e - qe - ql * el) + rnd(ql * el));
res_S = rnd(rnd(rnd(n - qe) - qe_lo) - rnd(q * cL));
cS = rnd(res_S * recip);

# The exact values, and the exact residuals that the computed ones track.
P = a * a + b * b;
M = sqrt(P);
H = 0.5 * a + 0.5 * M;
L = sqrt(H);
S = n / L;
Res_m = ((sq - mm) - (m * m - mm)) + (sq_lo + ((a * a - aa) + (b * b - bb)));
Res_L = ((hs - ee) - (e * e - ee)) + (hs_lo + 0.5 * cm);
Res_S = ((n - qe) - (q * e - qe)) - q * cL;

{ a in [0, 4] /\ b in [0, 4] /\ P in [1, 32] /\ n in [0.5, 1]
  /\ |al| <= 0x1p-24 /\ |bl| <= 0x1p-24 /\ |ml| <= 0x1p-23 /\ |el| <= 0x1p-24 /\ |ql| <= 0x1p-25
  -> |m + cm - M| <= 0x1p-99 /\ |(e + cL - L) / L| <= 0x1p-99 /\ |(q + cS - S) / S| <= 0x1p-97 }

# Residuals: each computed one against its exact counterpart.
sq - mm -> (sqrt(sq) - m) * (sqrt(sq) + m) + (m * m - mm);
hs - ee -> (sqrt(hs) - e) * (sqrt(hs) + e) + (e * e - ee);
n - q * e -> -(n * e) * (recip - 1 / e) - (q - n * recip) * e { e <> 0 };
aa_lo - (a * a - aa) -> (aa_lo - ((a * a - aa - al * al) + rnd(al * al))) + (rnd(al * al) - al * al);
bb_lo - (b * b - bb) -> (bb_lo - ((b * b - bb - bl * bl) + rnd(bl * bl))) + (rnd(bl * bl) - bl * bl);
mm_lo - (m * m - mm) -> (mm_lo - ((m * m - mm - ml * ml) + rnd(ml * ml))) + (rnd(ml * ml) - ml * ml);
ee_lo - (e * e - ee) -> (ee_lo - ((e * e - ee - el * el) + rnd(el * el))) + (rnd(el * el) - el * el);
qe_lo - (q * e - qe) -> (qe_lo - ((q * e - qe - ql * el) + rnd(ql * el))) + (rnd(ql * el) - ql * el);
res_m ~ Res_m;
res_L ~ Res_L;
res_S ~ Res_S;

# Corrections: the rounding of each, and the Newton step's quadratic term.
cm - Res_m * (0.5 / m) -> (cm - res_m * h_m) + (res_m - Res_m) * h_m + Res_m * (h_m - 0.5 / m)
  { m <> 0 };
m + cm - M -> (cm - Res_m * (0.5 / m)) + (M - m) * (M - m) * (0.5 / m) { m <> 0 };
Res_L - (H - e * e) -> 0.5 * (m + cm - M);
h_L - 0.5 / e -> (h_L - 0.5 * recip) + 0.5 * (recip - 1 / e) { e <> 0 };
cL - (H - e * e) * (0.5 / e) -> (cL - res_L * h_L) + (res_L - Res_L) * h_L
                                + (Res_L - (H - e * e)) * h_L + (H - e * e) * (h_L - 0.5 / e) { e <> 0 };
e + cL - L -> (cL - (H - e * e) * (0.5 / e)) + (L - e) * (L - e) * (0.5 / e) { e <> 0 };
recip - 1 / L -> (recip - 1 / e) + (L - e) / (e * L) { e <> 0, L <> 0 };
q + cS - S -> (cS - Res_S * recip) + q * (L - (e + cL)) / L + Res_S * (recip - 1 / L) { L <> 0 };
