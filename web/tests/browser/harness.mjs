// Debian's Chromium, headless, driven by playwright-core (nothing downloads
// a browser), on the page opened from file:// with the network off. Every
// request the page makes is recorded, so that a test can say there was none.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const pageUrl = pathToFileURL(process.env.PAGE).href;
export const artefacts = process.env.ARTEFACTS;
mkdirSync(artefacts, { recursive: true });

export async function launch() {
  return chromium.launch({ executablePath: process.env.CHROMIUM, args: ['--no-sandbox'] });
}

// The browser and a scratch folder of one file's tests, there before them
// and gone after them.
export function testSession() {
  const session = {};
  before(async () => {
    session.browser = await launch();
    session.folder = mkdtempSync(join(tmpdir(), 'page-test-'));
  });
  after(async () => {
    await session.browser?.close();
    rmSync(session.folder, { recursive: true, force: true });
  });
  return session;
}

// A fresh page at `fragment`, ready for input; `errors` gathers what the
// page threw or logged as an error, `requests` every URL it asked for.
export async function openPage(browser, { fragment = '', width = 1280, height = 900 } = {}) {
  const context = await browser.newContext({ offline: true, acceptDownloads: true, viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(pageUrl + fragment);
  await page.waitForSelector('body[data-ready]');
  return { page, context, errors, requests };
}

// Drops files on the page as a person drags them from a file manager.
export async function dropFiles(page, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, base64 } of list) {
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    return data;
  }, files.map(({ name, bytes }) => ({ name, base64: bytes.toString('base64') })));
  await page.dispatchEvent('#files', 'drop', { dataTransfer: transfer });
}

// The bytes of the download the page offers for the last run.
export async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const stream = await download.createReadStream();
  const chunks = [];
  for await (const chunk of stream) {
    chunks.push(chunk);
  }
  return { name: download.suggestedFilename(), bytes: Buffer.concat(chunks) };
}
