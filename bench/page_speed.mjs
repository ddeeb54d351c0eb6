// The page's time for the bundled sample, load included: each run opens the page from disk
// in a fresh tab, picks the sample, chooses the downstream half and clicks Convert, and the
// page converts the sample and checks its map. The load is the time from opening the page to
// its load event; "converted and checked" the time from the click to the result shown (maps
// offered, picture drawn, the check's verdict shown); the check alone is the worker's time
// for cavmap-check, files in and report out. Then the page checks maps it did not make: the
// sample with the Linux program's maps and record, picked together, from the click to the
// verdict shown.
//
//   PAGE=build-web/cavmap.html SOURCE_DIR=. [RUNS=5] [CHROMIUM=/usr/bin/chromium]
//   [MAPS=folder with tm011.txt.bfm and tm011.txt.bfm.json] node page_speed.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const page = process.env.PAGE;
const sample = path.join(process.env.SOURCE_DIR, 'samples', 'tm011.txt');
const runs = Number(process.env.RUNS || 5);
const maps = process.env.MAPS;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cavmap-speed-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  ignoreDefaultArgs: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         `--user-data-dir=${profile}`, 'about:blank'],
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// Opens the page, picks the files, clicks Convert and waits for the result in `state`.
async function timed(files, state) {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  const load = await tab.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  await (await tab.$('#table')).uploadFile(...files);
  await tab.select('#side', '-1');
  await tab.evaluate(() => {
    document.getElementById('convert').addEventListener('click', () => {
      window.convertClicked = performance.now();
    }, { capture: true, once: true });
  });
  await tab.click('#convert');
  await tab.waitForSelector(`.result[data-state="${state}"] .picture canvas`, { timeout: 60000 });
  await tab.waitForSelector(`.result[data-state="${state}"] .verdict`, { timeout: 60000 });
  const shown = await tab.evaluate(() => performance.now() - window.convertClicked);
  const { check, verdict } = await tab.$eval('.result', (root) => ({
    check: Number(root.dataset.checkMs), verdict: root.querySelector('.verdict').textContent }));
  await tab.close();
  return { load, shown, check, verdict };
}

const totals = [];
const checks = [];
const alone = [];
try {
  for (let run = 0; run < runs; ++run) {
    const { load, shown, check, verdict } = await timed([sample], 'converted');
    totals.push(load + shown);
    checks.push(check);
    console.log(`run ${run + 1}: load ${load.toFixed(0)} ms + converted and checked ${shown.toFixed(0)} ms` +
                ` = ${(load + shown).toFixed(0)} ms; the check ${check.toFixed(0)} ms (${verdict})`);
  }
  if (maps) {
    const files = [sample, path.join(maps, 'tm011.txt.bfm'), path.join(maps, 'tm011.txt.bfm.json')];
    for (let run = 0; run < runs; ++run) {
      const { shown, check } = await timed(files, 'checked');
      alone.push(shown);
      console.log(`run ${run + 1}: the sample's maps checked in the page ${shown.toFixed(0)} ms ` +
                  `(the check itself ${check.toFixed(0)} ms)`);
    }
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`median of ${runs} runs: converted and checked, load included, ${median(totals).toFixed(0)} ms; ` +
            `the check ${median(checks).toFixed(0)} ms` +
            (alone.length ? `; maps given to be checked, click to verdict, ${median(alone).toFixed(0)} ms` : ''));
