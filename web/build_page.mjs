// Builds the page: the scripts bundled with uPlot, the style and the core's
// wasm (as base64) inlined into one HTML file that needs no other.
// Usage: node build_page.mjs CORE.wasm VERSION OUTPUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const [wasmPath, version, outputPath] = process.argv.slice(2);
if (!outputPath) {
  console.error('usage: node build_page.mjs CORE.wasm VERSION OUTPUT.html');
  process.exit(2);
}

// The wasm deflated, in base64: the page inflates it with the browser's
// DecompressionStream. Base64 of the bytes themselves would leave gzip, on
// a server or in a mail, a third more to send.
const coreWasm = {
  name: 'core-wasm',
  setup(build) {
    build.onResolve({ filter: /^core-wasm$/ }, () => ({ path: 'core-wasm', namespace: 'core-wasm' }));
    build.onLoad({ filter: /.*/, namespace: 'core-wasm' }, () => ({
      contents: `export default ${JSON.stringify(deflateRawSync(readFileSync(wasmPath), { level: 9 }).toString('base64'))};`,
      loader: 'js',
    }));
  },
};

// uPlot's notice, which minifying would drop, stays at the script's head.
const uplotNotice = readFileSync(join(here, 'node_modules/uplot/dist/uPlot.esm.js'), 'utf8')
  .match(/^\/\*\*[\s\S]*?\*\//)[0].replace(/^\/\*\*/, '/*!');

const script = await esbuild.build({
  entryPoints: [join(here, 'src/page.js')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: ['chrome100', 'firefox102', 'safari16'],
  plugins: [coreWasm],
  write: false,
  legalComments: 'inline',
  banner: { js: uplotNotice },
});
const style = await esbuild.build({
  stdin: {
    contents: `@import "uplot/dist/uPlot.min.css";\n@import "./src/page.css";\n`,
    resolveDir: here,
    loader: 'css',
  },
  bundle: true,
  minify: true,
  write: false,
});

const scriptText = script.outputFiles[0].text;
const styleText = style.outputFiles[0].text;
for (const [text, end] of [[scriptText, '</script'], [styleText, '</style']]) {
  if (text.toLowerCase().includes(end)) {
    throw new Error(`the inlined text holds ${end}`);
  }
}
const page = readFileSync(join(here, 'src/page.html'), 'utf8')
  .replaceAll('@VERSION@', version)
  .replace('@STYLE@', () => styleText.trim())
  .replace('<script>@SCRIPT@</script>', () => `<script type="module">${scriptText.trim()}</script>`);
writeFileSync(outputPath, page);
