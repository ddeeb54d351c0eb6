// The page's time for the bundled sample, load included: each run opens the page from disk
// in a fresh tab, picks the sample, chooses the downstream half and clicks Convert. The load
// is the time from opening the page to its load event, the conversion the time from the
// click to the result shown (maps offered, picture drawn), both on the page's own clock.
//
//   PAGE=build-web/cavmap.html SOURCE_DIR=. [RUNS=5] [CHROMIUM=/usr/bin/chromium] node page_speed.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const page = process.env.PAGE;
const sample = path.join(process.env.SOURCE_DIR, 'samples', 'tm011.txt');
const runs = Number(process.env.RUNS || 5);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cavmap-speed-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  ignoreDefaultArgs: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         `--user-data-dir=${profile}`, 'about:blank'],
});
const totals = [];
try {
  for (let run = 0; run < runs; ++run) {
    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
    const load = await tab.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    await (await tab.$('#table')).uploadFile(sample);
    await tab.select('#side', '-1');
    await tab.evaluate(() => {
      document.getElementById('convert').addEventListener('click', () => {
        window.convertClicked = performance.now();
      }, { capture: true, once: true });
    });
    await tab.click('#convert');
    await tab.waitForSelector('.result[data-state="converted"] .picture canvas', { timeout: 60000 });
    const conversion = await tab.evaluate(() => performance.now() - window.convertClicked);
    totals.push(load + conversion);
    console.log(`run ${run + 1}: load ${load.toFixed(0)} ms + conversion ${conversion.toFixed(0)} ms` +
                ` = ${(load + conversion).toFixed(0)} ms`);
    await tab.close();
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
totals.sort((a, b) => a - b);
console.log(`median of ${runs} runs, load included: ${totals[Math.floor((runs - 1) / 2)].toFixed(0)} ms`);
