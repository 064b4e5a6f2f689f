// Generated materials for comparing the page with the console program: a
// fixed sequence of varied values, written as texts both read.

// xorshift64*: the same materials on every run.
function generator(seed) {
  let state = BigInt(seed);
  return () => {
    state ^= state >> 12n;
    state ^= (state << 25n) & 0xffffffffffffffffn;
    state ^= state >> 27n;
    return (state * 0x2545f4914f6cdd1dn) & 0xffffffffffffffffn;
  };
}

// `count` lines of "eps' eps''", the first line a header.
export function generatedMaterials(count, seed = 20261221) {
  const next = generator(seed);
  const bits = new BigUint64Array(1);
  const double = new Float64Array(bits.buffer);
  const uniform = () => Number(next() >> 11n) / 2 ** 53;
  const anyFinite = () => {
    do {
      bits[0] = next();
    } while (!Number.isFinite(double[0]));
    return double[0];
  };
  // Each kind of value stresses another part: ordinary materials, any
  // finite double (overflow and underflow in the cubics and the root),
  // small integers and exact squares (roots that are exact or halfway),
  // and decimals of many digits near powers of two.
  const kinds = [
    () => [1 + uniform() * 99, uniform() * 10],
    () => [anyFinite(), anyFinite()],
    () => [Math.round(uniform() * 40 - 20), Math.round(uniform() * 40 - 20)],
    () => {
      const root = Math.round(uniform() * 2 ** 26) / 2 ** 13;
      return [root * root, 0];
    },
    () => [(uniform() - 0.5) * 2 ** Math.round(uniform() * 200 - 100), uniform() * 2 ** -Math.round(uniform() * 1074)],
    () => [2 ** Math.round(uniform() * 2000 - 1000) * (1 - 2 ** -53), -uniform()],
  ];
  const lines = ['eps1 eps2'];
  for (let i = 0; i < count; i += 1) {
    const [real, loss] = kinds[i % kinds.length]();
    lines.push(`${real} ${loss}`);
  }
  return `${lines.join('\n')}\n`;
}
