// The inputs kept in the page's address (#eps1=2.5&eps2=0.1), so that a
// result can be linked and bookmarked. Only the texts as typed are kept.

export const addressKeys = ['eps1', 'eps2', 'rh', 'digits', 'comma'];

// The inputs named in a fragment such as "#eps1=2.5&eps2=0.1".
export function readAddress(fragment) {
  const values = {};
  const parameters = new URLSearchParams(fragment.replace(/^#/, ''));
  for (const key of addressKeys) {
    if (parameters.has(key)) {
      values[key] = parameters.get(key);
    }
  }
  return values;
}

// The fragment for `values`, leaving out the empty ones.
export function addressFor(values) {
  const parameters = new URLSearchParams();
  for (const key of addressKeys) {
    if (values[key]) {
      parameters.set(key, values[key]);
    }
  }
  const text = parameters.toString();
  return text ? `#${text}` : '';
}
