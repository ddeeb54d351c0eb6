// The page cavmap.html in headless Chromium, used as a person uses it: opened from disk, a
// table picked, the half of the cavity chosen, Convert clicked, the maps downloaded. The
// downloads must be the Linux program's maps byte for byte, and no request may leave the
// page: every request but the page's own file, data: and blob: URLs is counted, and none
// may come.
//
//   node page_test.mjs CASE
//
// Environment (set by tests/web/CMakeLists.txt): PAGE (build-web/cavmap.html), CHROMIUM,
// SOURCE_DIR (the Linux program and table generator are in SOURCE_DIR/build), STATE_DIR
// (where the cases' folders go). SCREENSHOT names a PNG file for the picture of a finished
// conversion that the case converts_the_sample takes (docs/page.png).
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const SKIP = 77;
const { PAGE, CHROMIUM, SOURCE_DIR, STATE_DIR } = process.env;
for (const [name, value] of Object.entries({ PAGE, CHROMIUM, SOURCE_DIR, STATE_DIR })) {
  if (!value) throw new Error(`${name} is not set`);
}
const linuxCavmap = path.join(SOURCE_DIR, 'build', 'cavmap');
const linuxCheck = path.join(SOURCE_DIR, 'build', 'cavmap-check');
const fieldgen = path.join(SOURCE_DIR, 'build', 'samples', 'cavmap_fieldgen');
const sample = path.join(SOURCE_DIR, 'samples', 'tm011.txt');
const pageUrl = pathToFileURL(PAGE).href;

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.log('SKIP: puppeteer-core is not installed (PUPPETEER_SKIP_DOWNLOAD=1 npm ci in ' +
              `${SOURCE_DIR})`);
  process.exit(SKIP);
}
if (!fs.existsSync(CHROMIUM)) {
  console.log(`SKIP: no Chromium at ${CHROMIUM}`);
  process.exit(SKIP);
}

let failures = 0;
function check(condition, message) {
  if (!condition) {
    console.error(`FAIL: ${message}`);
    failures += 1;
  }
}

function sha256(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

function newCase(name) {
  const dir = path.join(STATE_DIR, 'cases', name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// The Linux program on a copy of the table in a folder of its own, with the command line
// the page gives it: its transcript, standard error, status and maps (name -> bytes).
function linuxRun(dir, table, name, side, offset = '0', output = null) {
  const runs = path.join(dir, 'linux');
  fs.mkdirSync(runs, { recursive: true });
  const folder = path.join(runs, String(fs.readdirSync(runs).length));
  fs.mkdirSync(folder);
  fs.copyFileSync(table, path.join(folder, name));
  const naming = output ? ['--output', output] : [];
  const run = spawnSync(linuxCavmap, ['--side', side, '--offset', offset, ...naming, '--', name],
                        { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  const maps = {};
  for (const file of fs.readdirSync(folder)) {
    if (file !== name) maps[file] = fs.readFileSync(path.join(folder, file));
  }
  return { out: run.stdout.toString(), err: run.stderr.toString(), status: run.status, maps,
           folder };
}

// The Linux check in a folder with the arguments the page gives it: its report, standard
// error, status and JSON.
function linuxCheckRun(folder, args) {
  const json = path.join(folder, '.check.json');
  fs.rmSync(json, { force: true });
  const run = spawnSync(linuxCheck, [...args, '--json-file', json],
                        { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  return { out: run.stdout.toString(), err: run.stderr.toString(), status: run.status,
           json: fs.existsSync(json) ? JSON.parse(fs.readFileSync(json, 'utf8')) : null };
}

// The words of the page's verdicts: what a person of the page can mend is said with the
// page's own field, never with an option of the command line.
const NO_FREQUENCY = 'lengths not verified (no frequency: give the frequency in the Frequency field)';
const COMMAND_LINE_OPTION = /(^|[\s(;:,])--[a-z]/;

// What the page should show of a check: one verdict in the page's words (the one expected),
// marked as the Linux check's status and JSON say, the findings' causes of that JSON, and
// the Linux check's whole report in the fold; and the heading naming the side and the
// table's shape as the Linux report words it.
function sameCheck(result, linux, what, expected) {
  const lines = linux.out.replace(/\n+$/, '').split('\n');
  check(result.verdicts.length === 1, `${what}: ${result.verdicts.length} elements of class verdict`);
  check(result.verdicts[0] === expected, `${what}: the verdict shown is "${result.verdicts[0]}", not "${expected}"`);
  check(!COMMAND_LINE_OPTION.test(result.checkText),
        `${what}: the verdict names an option of the command line: "${result.checkText}"`);
  const kind = linux.status === 3 ? 'findings'
    : linux.status === 0 ? (linux.json.not_verified.length ? 'unverified' : 'consistent') : 'unchecked';
  check(result.verdictKind === kind, `${what}: the verdict is marked ${result.verdictKind}, not ${kind}`);
  check(result.report === lines.join('\n'), `${what}: the report in the fold differs from the Linux check's`);
  check(result.sectionVerdicts.every((line) => /^\s+verdict: /.test(line)) &&
        result.sectionVerdicts.length === lines.filter((line) => /^\s+verdict: /.test(line)).length,
        `${what}: the sections' verdicts are not marked as such`);
  if (kind === 'findings') {
    const causes = Object.values(linux.json.findings).flat();
    check(JSON.stringify(result.causes) === JSON.stringify(causes),
          `${what}: the causes shown ${JSON.stringify(result.causes)}, the report's ${JSON.stringify(causes)}`);
  } else {
    check(result.causes.length === 0, `${what}: causes shown without findings`);
  }
  const [, side, shape] = result.heading.split(' · ');
  check(side === `side ${linux.json.side}`, `${what}: the heading "${result.heading}" names no side ${linux.json.side}`);
  check(shape && lines.some((line) => line.includes(`(${shape}, DR `)),
        `${what}: the heading "${result.heading}" does not give the table's shape in the report's words`);
}

// Chromium as the tests run it: headless, nothing of its own on the network, a new empty
// profile, and downloads going to a folder of the case.
async function openPage(dir, { width = 1280, height = 800 } = {}) {
  const profile = fs.mkdtempSync(path.join(dir, 'profile-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    ignoreDefaultArgs: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           `--user-data-dir=${profile}`, 'about:blank'],
    defaultViewport: { width, height },
  });
  const page = await browser.newPage();
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url !== pageUrl && !url.startsWith('data:') && !url.startsWith('blob:')) {
      requests.push(url);
    }
    request.continue();
  });
  // The worker's requests, if it made any, go through the same count.
  browser.on('targetcreated', async (target) => {
    if (target.type() === 'worker') {
      const session = await target.createCDPSession().catch(() => null);
      if (!session) return;
      session.on('Network.requestWillBeSent', ({ request }) => {
        if (!request.url.startsWith('data:') && !request.url.startsWith('blob:')) {
          requests.push(request.url);
        }
      });
      await session.send('Network.enable').catch(() => {});
    }
  });
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') pageErrors.push(message.text()); });
  const downloads = path.join(dir, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const started = performance.now();
  await page.goto(pageUrl, { waitUntil: 'load' });
  const close = async () => {
    check(pageErrors.length === 0, `errors in the page: ${pageErrors.join('; ')}`);
    check(requests.length === 0, `requests left the page: ${requests.join(', ')}`);
    await browser.close();
  };
  return { browser, page, cdp, downloads, started, requests, close };
}

// Picks the tables, chooses the side, types the offset and clicks Convert.
async function convert(page, tables, side, offset = null) {
  const input = await page.$('#table');
  await input.uploadFile(...tables);
  await page.select('#side', side);
  if (offset !== null) {
    await page.$eval('#offset', (field) => { field.value = ''; });
    await page.type('#offset', offset);
  }
  await page.click('#convert');
}

// Waits until the result numbered n (from 1) has ended, and returns what it shows.
async function resultOf(page, n, timeout = 60000) {
  const selector = `#results .result:nth-of-type(${n})`;
  await page.waitForSelector(`${selector}:not([data-state="queued"]):not([data-state="running"])`,
                             { timeout });
  return page.$eval(selector, (root) => ({
    state: root.dataset.state,
    status: root.dataset.status === undefined ? null : Number(root.dataset.status),
    heading: root.querySelector('h2').textContent,
    statusText: root.querySelector('.status').textContent,
    why: root.querySelector('.why').textContent,
    transcript: root.querySelector('.transcript').textContent,
    errors: root.querySelector('.errors').textContent,
    downloads: Array.from(root.querySelectorAll('a[download]'), (a) => a.getAttribute('download')),
    ccell: Object.fromEntries(Array.from(root.querySelectorAll('.ccell dd'), (dd, i) =>
      [root.querySelectorAll('.ccell dt')[i].textContent, dd.querySelector('.number').textContent])),
    canvases: root.querySelectorAll('.picture canvas').length,
    elapsedMs: Number(root.dataset.elapsedMs),
    checkMs: Number(root.dataset.checkMs),
    verdicts: Array.from(root.querySelectorAll('.verdict'), (p) => p.textContent),
    verdictKind: root.querySelector('.verdict') ? root.querySelector('.verdict').dataset.verdict : null,
    checkText: root.querySelector('.check') ? root.querySelector('.check').textContent : '',
    origin: root.querySelector('.origin').textContent,
    causes: Array.from(root.querySelectorAll('.check .causes li'), (li) => li.textContent),
    report: root.querySelector('.report-text') ? root.querySelector('.report-text').textContent : null,
    sectionVerdicts: Array.from(root.querySelectorAll('.report-text .section-verdict'), (span) => span.textContent),
    figures: root.querySelector('.figures') ? root.querySelector('.figures').textContent : '',
  }));
}

// Clicks each download link of result n, as a person saves the maps, and returns the saved
// files (name -> bytes), each saved into a folder of its own.
async function download(page, cdp, downloads, n) {
  const links = await page.$$(`#results .result:nth-of-type(${n}) a[download]`);
  const saved = {};
  for (const [index, link] of links.entries()) {
    const folder = path.join(downloads, `${n}-${index}`);
    fs.mkdirSync(folder, { recursive: true });
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
    const finished = new Promise((resolve) => {
      const listener = (event) => {
        if (event.state === 'completed' || event.state === 'canceled') {
          cdp.off('Browser.downloadProgress', listener);
          resolve(event.state);
        }
      };
      cdp.on('Browser.downloadProgress', listener);
    });
    await link.click();
    check(await finished === 'completed', `download ${index + 1} of result ${n} did not complete`);
    for (const file of fs.readdirSync(folder)) saved[file] = fs.readFileSync(path.join(folder, file));
  }
  return saved;
}

// The downloads are the maps the Linux program writes for the same table and answers, under
// the same names, byte for byte.
function sameMaps(saved, linux, what) {
  const savedNames = Object.keys(saved).sort();
  const linuxNames = Object.keys(linux.maps).sort();
  check(JSON.stringify(savedNames) === JSON.stringify(linuxNames),
        `${what}: downloads [${savedNames}] where the Linux program writes [${linuxNames}]`);
  for (const name of linuxNames) {
    if (saved[name]) {
      check(sha256(saved[name]) === sha256(linux.maps[name]), `${what}: ${name} differs`);
    }
  }
}

function sameTranscript(result, linux, what) {
  check(result.transcript === linux.out, `${what}: the transcript differs from the Linux program's`);
  check(result.errors === linux.err, `${what}: standard error differs from the Linux program's`);
  check(result.status === linux.status,
        `${what}: exit status ${result.status}, the Linux program's ${linux.status}`);
}

// --- Cases ---

const cases = {
  // The bundled sample, from disk, to maps equal to the Linux program's; the CCELL entries
  // and the picture are shown. Takes the screenshot when SCREENSHOT asks for one.
  async converts_the_sample() {
    const dir = newCase('converts_the_sample');
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const linux = linuxRun(dir, table, 'tm011.txt', '-1');
    const { page, cdp, downloads, started, close } = await openPage(dir);
    await convert(page, [table], '-1');
    const result = await resultOf(page, 1);
    const elapsed = performance.now() - started;
    check(result.state === 'converted', `state ${result.state}: ${result.statusText}`);
    sameTranscript(result, linux, 'sample');
    // The CCELL entries and EMAX as the map's record gives them.
    const record = JSON.parse(linux.maps['tm011.txt.bfm.json']);
    const shown = { XAPER: String(record.ccell.xaper_cm), YAPER: String(record.ccell.yaper_cm),
                    SYM: String(record.ccell.sym), EMAX: String(record.emax) };
    check(JSON.stringify(result.ccell) === JSON.stringify(shown),
          `CCELL entries shown: ${JSON.stringify(result.ccell)}, in the record: ${JSON.stringify(shown)}`);
    check(result.downloads.includes('tm011.txt.bfm.json'), `downloads: ${result.downloads}`);
    check(result.canvases === 4, `${result.canvases} panels of the picture`);
    // The check of the maps just made, as the Linux check reports on the Linux maps.
    sameCheck(result, linuxCheckRun(linux.folder, ['tm011.txt.bfm']), 'sample', `Consistent, ${NO_FREQUENCY}`);
    check(/^Converted in [\d.]+ s, checked in [\d.]+ s\.$/.test(result.statusText),
          `the sample's status: "${result.statusText}"`);
    check(/Driving the map/.test(result.figures), 'no figures for driving the map');
    console.log(`the sample converted and checked ${elapsed.toFixed(0)} ms after the page was opened, ` +
                `the run itself ${result.elapsedMs} ms, the check ${result.checkMs} ms`);
    if (process.env.SCREENSHOT) {
      await page.$eval('.result details.console', (details) => { details.open = false; });
      await page.screenshot({ path: process.env.SCREENSHOT, fullPage: true });
      console.log(`screenshot: ${process.env.SCREENSHOT}`);
    }
    sameMaps(await download(page, cdp, downloads, 1), linux, 'sample');
    await close();
  },

  // An SF7 table in mm with CR LF line ends, for the upstream half with an offset.
  async converts_an_sf7_table() {
    const dir = newCase('converts_an_sf7_table');
    const table = path.join(dir, 'OUTSF7.TXT');
    execFileSync(fieldgen, ['--format', 'sf7', '--units', 'mm', '--crlf', '--nr', '31', '--nz', '121',
                            '--output', table]);
    const linux = linuxRun(dir, table, 'OUTSF7.TXT', '1', '0.25');
    const { page, cdp, downloads, close } = await openPage(dir);
    await convert(page, [table], '1', '0.25');
    const result = await resultOf(page, 1);
    check(result.state === 'converted', `state ${result.state}: ${result.statusText}`);
    sameTranscript(result, linux, 'SF7 table');
    sameMaps(await download(page, cdp, downloads, 1), linux, 'SF7 table');
    await close();
  },

  // A table with a word where a number belongs stops with its message, and a file that is no
  // table ends with the failure report: each shows why, and neither offers a download.
  async bad_tables_show_their_message() {
    const dir = newCase('bad_tables_show_their_message');
    const bad = path.join(dir, 'bad.txt');
    fs.writeFileSync(bad, fs.readFileSync(sample, 'latin1').replace('1.97119E+01', 'abc'), 'latin1');
    const notes = path.join(dir, 'notes.txt');
    fs.writeFileSync(notes, 'no table here\n');
    const linuxBad = linuxRun(dir, bad, 'bad.txt', '-1');
    const linuxNotes = linuxRun(dir, notes, 'notes.txt', '-1');
    const { page, close } = await openPage(dir);
    await convert(page, [bad, notes], '-1');
    const stopped = await resultOf(page, 1);
    check(stopped.state === 'stopped' && stopped.status === 2, `bad.txt: ${stopped.statusText}`);
    check(stopped.why === 'Error reading in Superfish/SHY file.', `bad.txt shows "${stopped.why}"`);
    check(stopped.downloads.length === 0, `bad.txt offers ${stopped.downloads}`);
    sameTranscript(stopped, linuxBad, 'bad.txt');
    const failed = await resultOf(page, 2);
    check(failed.state === 'failed' && failed.status === 1, `notes.txt: ${failed.statusText}`);
    // Headed by the program's own words, the last line of its report.
    const programLine = linuxNotes.err.split('\n').filter((line) => line.startsWith('cavmap: ')).pop();
    check(programLine && failed.statusText === programLine,
          `notes.txt is headed "${failed.statusText}", not by the program's "${programLine}"`);
    check(/failure report \(exit status 1\)/.test(failed.why), `notes.txt shows "${failed.why}"`);
    check(failed.downloads.length === 0, `notes.txt offers ${failed.downloads}`);
    sameTranscript(failed, linuxNotes, 'notes.txt');
    await close();
  },

  // A long run cancelled while it converts: the worker is ended, the page says so and offers
  // nothing; the run after it still converts.
  async cancel_leaves_no_result() {
    const dir = newCase('cancel_leaves_no_result');
    const large = path.join(dir, 'large.txt');
    execFileSync(fieldgen, ['--nr', '401', '--nz', '2001', '--output', large]);
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const { page, close } = await openPage(dir);
    await convert(page, [large, table], '-1');
    await page.waitForFunction(() => {
      const transcript = document.querySelector('#results .result .transcript');
      return transcript && transcript.textContent.includes('Loading fields');
    }, { timeout: 60000 });
    await page.click('#results .result:nth-of-type(1) .cancel');
    const cancelled = await resultOf(page, 1);
    check(cancelled.state === 'cancelled', `state ${cancelled.state}: ${cancelled.statusText}`);
    check(/cancelled/.test(cancelled.statusText), `the page says "${cancelled.statusText}"`);
    check(cancelled.downloads.length === 0, `a cancelled run offers ${cancelled.downloads}`);
    check(!cancelled.transcript.includes('conversion complete'), 'the cancelled run completed');
    const next = await resultOf(page, 2);
    check(next.state === 'converted', `the run after it: ${next.statusText}`);
    await close();
  },

  // Several tables at once, two of one name from different folders: each gets its own
  // result, in order, with the maps of its own table.
  async several_tables_in_one_go() {
    const dir = newCase('several_tables_in_one_go');
    const tables = [];
    for (const [folder, nr] of [['run1', '21'], ['run2', '31']]) {
      fs.mkdirSync(path.join(dir, folder));
      const table = path.join(dir, folder, 'OUTSF7.TXT');
      execFileSync(fieldgen, ['--format', 'sf7', '--nr', nr, '--nz', '81', '--output', table]);
      tables.push(table);
    }
    const t7 = path.join(dir, 'CAV 1.T7');
    execFileSync(fieldgen, ['--format', 't7', '--output', t7]);
    tables.push(t7);
    const linux = tables.map((table) => linuxRun(dir, table, path.basename(table), '-1'));
    const { page, cdp, downloads, close } = await openPage(dir);
    await convert(page, tables, '-1');
    for (const [n, table] of tables.entries()) {
      const result = await resultOf(page, n + 1);
      const name = path.basename(table);
      check(result.heading.startsWith(`${n + 1}. ${name} · side -1 · `), `result ${n + 1} is headed "${result.heading}"`);
      check(result.state === 'converted', `${name}: ${result.statusText}`);
      sameTranscript(result, linux[n], `result ${n + 1}`);
      // A T7 file's own frequency serves its check.
      sameCheck(result, linuxCheckRun(linux[n].folder, [`${name}.bfm`]), `result ${n + 1}`,
                name.endsWith('.T7') ? 'Consistent' : `Consistent, ${NO_FREQUENCY}`);
      sameMaps(await download(page, cdp, downloads, n + 1), linux[n], `result ${n + 1}`);
    }
    await close();
  },

  // Tables dropped on the page, and Convert pressed before the half of the cavity is chosen:
  // the page asks for it and waits, and the runs start once it is chosen.
  async dropped_tables_wait_for_the_side() {
    const dir = newCase('dropped_tables_wait_for_the_side');
    const sf7 = path.join(dir, 'cell 2.sf7');
    execFileSync(fieldgen, ['--format', 'sf7', '--nr', '21', '--nz', '81', '--output', sf7]);
    const tables = [sample, sf7];
    const linux = tables.map((table) => linuxRun(dir, table, path.basename(table), '1'));
    const { page, close } = await openPage(dir);
    await page.evaluate((files) => {
      const transfer = new DataTransfer();
      for (const { name, base64 } of files) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name));
      }
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, tables.map((table) => ({ name: path.basename(table),
                                base64: fs.readFileSync(table).toString('base64') })));
    await page.waitForFunction(() => document.querySelectorAll('#picked li').length === 2);
    // The picker holds the files dropped, and so names them (not "No file chosen").
    const picked = await page.$eval('#table', (input) => Array.from(input.files, (file) => file.name));
    check(JSON.stringify(picked) === JSON.stringify(tables.map((table) => path.basename(table))),
          `the picker holds [${picked}] after the tables were dropped`);
    await page.click('#convert');
    const advice = await page.$eval('#advice', (p) => p.textContent);
    check(/half of the cavity/.test(advice), `no advice to choose the side: "${advice}"`);
    check(await page.$$eval('#results .result', (r) => r.length) === 0, 'a run began without a side');
    check(await page.evaluate(() => document.activeElement.id) === 'side', 'the side is not focused');
    await page.select('#side', '1');
    for (const [n, table] of tables.entries()) {
      const result = await resultOf(page, n + 1);
      check(result.state === 'converted', `${path.basename(table)}: ${result.statusText}`);
      sameTranscript(result, linux[n], path.basename(table));
    }
    await close();
  },

  // Convert clicked again while the runs wait or go on, and once more after choosing the
  // side the page waited for: each table is converted once, two tables give two results.
  async a_second_click_adds_no_runs() {
    const dir = newCase('a_second_click_adds_no_runs');
    const tables = [];
    // Large enough that the clicks come while the first run goes on.
    for (const name of ['one.sf7', 'two.sf7']) {
      const table = path.join(dir, name);
      execFileSync(fieldgen, ['--format', 'sf7', '--nr', '201', '--nz', '1001', '--output', table]);
      tables.push(table);
    }
    const { page, close } = await openPage(dir);
    await (await page.$('#table')).uploadFile(...tables);
    await page.click('#convert');
    await page.click('#convert');
    await page.select('#side', '-1');
    await page.click('#convert');
    await page.click('#convert');
    const advice = await page.$eval('#advice', (p) => p.textContent);
    check(/already being converted/.test(advice), `the page says "${advice}"`);
    for (const n of [1, 2]) {
      const result = await resultOf(page, n);
      check(result.state === 'converted', `result ${n}: ${result.statusText}`);
    }
    const count = await page.$$eval('#results .result', (results) => results.length);
    check(count === 2, `${count} results for two tables`);
    // Once they have ended, Convert converts them again.
    await page.click('#convert');
    await resultOf(page, 4);
    check(await page.$$eval('#results .result', (results) => results.length) === 4,
          'Convert after the runs ended did not convert again');
    await close();
  },

  // An offset the program refuses is answered in the page's words, and nothing starts; the
  // page takes exactly the offsets the program takes.
  async offset_in_the_pages_words() {
    const dir = newCase('offset_in_the_pages_words');
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const { page, close } = await openPage(dir);
    await convert(page, [table], '-1', '1e');
    const advice = await page.$eval('#advice', (p) => p.textContent);
    check(advice.startsWith('The offset must be a number of cm, such as 0.5'), `the page says "${advice}"`);
    check(!/usage|--help/.test(advice), `the page shows the command line's words: "${advice}"`);
    check(await page.$$eval('#results .result', (r) => r.length) === 0, 'a run began with a bad offset');
    check(await page.evaluate(() => document.activeElement.id) === 'offset', 'the offset is not focused');
    // The program's judgement of each text (a missing table stops, status 2, after a command
    // line it takes; a refused offset is status 64) against the page's.
    for (const text of ['0', '-1', '+0.5', '.5', '5.', '1e3', '1E-2', '-0', '1e', '0x1', 'inf',
                        'nan', '1e39', '1e-50', '+-1', '--1', '1.2.3', '1,5', '½', ' 1']) {
      const program = spawnSync(linuxCavmap, ['--side', '-1', '--offset', text, '--', 'missing.txt'],
                                { cwd: dir, stdio: 'ignore' }).status;
      const takes = await page.evaluate((offset) => offsetIsNumber(offset), text);
      check(takes === (program !== 64), `offset "${text}": the page ${takes ? 'takes' : 'refuses'} it, ` +
                                        `the program ends with status ${program}`);
    }
    // The verdict in the page's words from the check's JSON, whatever it names as not
    // verified: the reason a field mends said with the field, another item by what it is,
    // with the check's reason unless that names an option of the command line.
    for (const [json, line, kind] of [
      [{ verdict: 'consistent', not_verified: [] }, 'Consistent', 'consistent'],
      [{ verdict: 'consistent', not_verified: [{ what: 'lengths', why: 'no frequency: give --frequency MHZ' }] },
       `Consistent, ${NO_FREQUENCY}`, 'unverified'],
      [{ verdict: 'consistent', not_verified: [
        { what: 'the crest gain of 1 MeV electrons (map against table)',
          why: 'not tracked: it needs more than 200000 steps' },
        { what: 'the beam region', why: 'give --beam-radius' }] },
       'Consistent, the crest gain of 1 MeV electrons (map against table) not verified (not tracked: ' +
       'it needs more than 200000 steps); the beam region not verified', 'unverified'],
      [{ map: 'a.bfm', well_formed: true, summary: [] }, 'Checked for structure only: a well-formed map, ' +
       'not compared with any table', 'structure'],
      [{ verdict: '2 findings', findings: { record: ['one'], faithfulness: ['two'] },
         finding_codes: { record: ['record.table_changed'], faithfulness: ['faithfulness.e'] },
         not_verified: [{ what: 'lengths', why: 'no frequency: give --frequency MHZ' }] },
       `2 findings; ${NO_FREQUENCY}`, 'findings'],
    ]) {
      const status = kind === 'findings' ? 3 : 0;
      const shown = await page.evaluate((code, given) => verdictOf(code, given, ''), status, json);
      check(shown.line === line && shown.kind === kind,
            `the check's JSON ${JSON.stringify(json)} is shown as ${shown.kind} "${shown.line}", not ${kind} "${line}"`);
    }
    const unchecked = await page.evaluate(() => verdictOf(2, null,
      'cavmap-check: t.txt: No such file or directory (the table its record names; give --table)'));
    check(unchecked.kind === 'unchecked' &&
          unchecked.line === 'Not checked: t.txt: No such file or directory (the table its record names)',
          `a check that could not read its table is shown as ${unchecked.kind} "${unchecked.line}"`);
    await page.$eval('#offset', (field) => { field.value = ''; });
    await page.type('#offset', '0.5');
    // The check's fields likewise.
    for (const [id, value, field, words] of [
      ['frequency', 'abc', 'frequency', /^The frequency must be a number of MHz/],
      ['particle', 'x', 'particle', /^The particle must be e \(electron\), e\+ \(positron\), p \(proton\), H-/],
      ['particle', '939.294:0', 'particle', /^The particle must be e \(electron\)/],
      ['energy', '-2', 'particle', /^Give the particle/],
    ]) {
      await page.$eval(`#${id}`, (input, text) => { input.value = text; }, value);
      await page.click('#convert');
      const said = await page.$eval('#advice', (p) => p.textContent);
      check(words.test(said), `${id} "${value}": the page says "${said}"`);
      check(await page.evaluate(() => document.activeElement.id) === field,
            `${id} "${value}": the ${field} is not focused`);
      check(await page.$$eval('#results .result', (r) => r.length) === 0, `a run began with ${id} "${value}"`);
      await page.$eval(`#${id}`, (input) => { input.value = ''; });
    }
    // Any particle the check takes, with its energy or alone (at v = c), as the check takes it.
    for (const [particle, options] of [['e', ['--particle', 'e']], ['H-', ['--particle', 'H-']],
                                       ['e+', ['--particle', 'e+']], ['1875.6', ['--particle', '1875.6']],
                                       ['939.294:-1', ['--particle', '939.294:-1']],
                                       ['3727.379:+2', ['--particle', '3727.379:+2']],
                                       ['939.294:1.5', null], ['h-', null], [':1', null]]) {
      await page.$eval('#particle', (input, text) => { input.value = text; }, particle);
      await page.$eval('#energy', (input) => { input.value = ''; });
      const answers = await page.evaluate(() => checkAnswers());
      check(JSON.stringify(answers.options ?? null) === JSON.stringify(options),
            `particle "${particle}": the page gives the check ${JSON.stringify(answers.options ?? null)}`);
    }
    // An energy of 0 is a particle from rest, as the check takes it; below 0 it is refused.
    for (const [energy, options] of [['0', ['--particle', 'e', '--energy', '0']], ['-1', null]]) {
      await page.$eval('#particle', (input) => { input.value = 'e'; });
      await page.$eval('#energy', (input, text) => { input.value = text; }, energy);
      const answers = await page.evaluate(() => checkAnswers());
      check(JSON.stringify(answers.options ?? null) === JSON.stringify(options),
            `energy "${energy}": the page gives the check ${JSON.stringify(answers.options ?? null)}`);
      if (!options) check(/^The energy must be a number of MeV, 0 \(from rest\) or more/.test(answers.advice),
                          `energy "${energy}": the page says "${answers.advice}"`);
    }
    await page.$eval('#particle', (input) => { input.value = ''; });
    await page.$eval('#energy', (input) => { input.value = ''; });
    await page.click('#convert');
    const result = await resultOf(page, 1);
    check(result.state === 'converted', `with offset 0.5: ${result.statusText}`);
    await close();
  },

  // The frequency, the particle and its energy typed in go to the check of each conversion,
  // and the figures for the half and the cell are shown as the check gives them.
  async the_frequency_goes_to_the_check() {
    const dir = newCase('the_frequency_goes_to_the_check');
    const table = path.join(dir, 'cell.sf7');
    execFileSync(fieldgen, ['--format', 'sf7', '--nr', '31', '--nz', '121', '--output', table]);
    const linux = linuxRun(dir, table, 'cell.sf7', '1');
    const { page, close } = await openPage(dir);
    await page.type('#frequency', '3023.7');
    await page.type('#particle', 'p');
    await page.type('#energy', '2.5');
    await convert(page, [table], '1');
    const result = await resultOf(page, 1);
    check(result.state === 'converted', `state ${result.state}: ${result.statusText}`);
    const linuxCheck = linuxCheckRun(linux.folder, ['cell.sf7.bfm', '--frequency', '3023.7',
                                                    '--particle', 'p', '--energy', '2.5']);
    sameCheck(result, linuxCheck, 'cell.sf7', 'Consistent');
    // The half's figures as the check's JSON gives them, to six digits.
    const half = linuxCheck.json.driving.half;
    const shown = await page.$$eval('#results .result .figures td.half', (cells) =>
      Object.fromEntries(cells.map((td) => [td.classList[1], td.textContent])));
    for (const key of ['length_cm', 'v0_mv', 't', 'crest_phase_deg', 'gain_mev', 'amplitude_mv_per_m']) {
      const expected = half[key] === null ? '—' : String(Number(half[key].toPrecision(6)));
      check(shown[key] === expected, `the half's ${key}: shown ${shown[key]}, the check's ${expected}`);
    }
    check(/2\.5 MeV protons \(charge \+e\) entering at s = 0/.test(result.figures),
          `the particle is not named: ${result.figures}`);
    const tBeta = half.t_beta === null ? '—' : String(Number(half.t_beta.toPrecision(6)));
    check(shown.t_beta === tBeta, `the half's T(beta): shown ${shown.t_beta}, the check's ${tBeta}`);
    // The table is a whole cell: its column is the map's as the whole structure, never a half's.
    const heads = await page.$$eval('#results .result .figures th', (cells) => cells.map((th) => th.textContent));
    check(heads.includes('the map (the whole structure)') && !heads.includes('the map (one half)'),
          `the whole structure's column: ${heads.join(' | ')}`);
    // The RF focusing over a whole turn: the kick (map, table, closed form) and the gain
    // beside it, each drawn from the check's JSON, the crest and the three phases marked.
    const scan = linuxCheck.json.transverse.scan;
    const drawn = await page.$$eval('#results .result .figures section.focusing canvas', (canvases) =>
      canvases.map((canvas) => ({ label: canvas.getAttribute('aria-label'), width: canvas.width,
                                  plotted: JSON.stringify(canvas.plotted, (k, v) => (Number.isNaN(v) ? null : v)) })));
    check(drawn.length === 2, `${drawn.length} panels of the RF focusing`);
    if (drawn.length === 2) {
      check(/kick per cm of offset/.test(drawn[0].label) && /energy gain/.test(drawn[1].label),
            `the RF focusing's panels: ${drawn.map((d) => d.label).join(' | ')}`);
      check(drawn.every((d) => d.width > 0), 'an RF focusing panel is not drawn');
      const kick = JSON.parse(drawn[0].plotted);
      const gain = JSON.parse(drawn[1].plotted);
      const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
      // The page's check runs in WebAssembly: a slow particle's path sums agree with the
      // Linux program's to rounding in the last digits.
      const near = (a, b) => Array.isArray(a) && a.length === b.length && a.every((value, n) =>
        (value === null && b[n] === null) ||
        (value !== null && b[n] !== null && Math.abs(value - b[n]) <= 1e-12 * Math.max(1, ...b.map(Math.abs))));
      check(scan.delta_deg.length === 73 && same(kick.delta, scan.delta_deg) && same(gain.delta, scan.delta_deg),
            `the phases drawn: ${kick.delta}`);
      for (const [drawnValues, key, what] of [[kick.kick, 'kick_mev_per_cm', 'the map\'s kick'],
        [kick.table, 'kick_table_mev_per_cm', 'the table\'s kick'],
        [kick.paraxial, 'kick_paraxial_mev_per_cm', 'the closed form'], [gain.gain, 'gain_mev', 'the gain']]) {
        check(near(drawnValues, scan[key]),
              `${what} drawn ${JSON.stringify(drawnValues)} is not the check's ${JSON.stringify(scan[key])}`);
      }
      check(same(kick.phases, [-90, 0, 90]) && near(kick.three, linuxCheck.json.transverse.kick_mev_per_cm),
            `the three phases marked: ${kick.phases} at ${kick.three}`);
      check(near(gain.atPhases, [scan.gain_mev[18], scan.gain_mev[36], scan.gain_mev[54]]),
            `the gain marked at the three phases: ${gain.atPhases}`);
      // The crest gains most.
      check(gain.gain.indexOf(Math.max(...gain.gain.filter(Number.isFinite))) === 36,
            `the gain is not largest at the crest: ${gain.gain}`);
    }
    await close();
  },

  // Maps the page did not make, picked with their records and tables: each set is checked,
  // not converted; the sample's maps are consistent, and maps whose table was changed after
  // they were made are not, with the causes under the verdict.
  async checks_maps_it_did_not_make() {
    const dir = newCase('checks_maps_it_did_not_make');
    const sampleLinux = linuxRun(dir, sample, 'tm011.txt', '-1');
    const cellTable = path.join(dir, 'cell.sf7');
    execFileSync(fieldgen, ['--format', 'sf7', '--nr', '31', '--nz', '121', '--output', cellTable]);
    const cellLinux = linuxRun(dir, cellTable, 'cell.sf7', '-1');
    // The table changed after its maps were made: Ez 1 % stronger at one node of the axis.
    const edited = fs.readFileSync(cellTable, 'latin1').split('\n');
    edited[39] = edited[39].replace('1.618034E+01  0', '1.634214E+01  0');
    fs.writeFileSync(path.join(cellLinux.folder, 'cell.sf7'), edited.join('\n'), 'latin1');
    const files = [
      ...['tm011.txt', 'tm011.txt.bfm', 'tm011.txt.bfm.json', 'tm011.txt.asc']
        .map((name) => path.join(sampleLinux.folder, name)),
      ...['cell.sf7.bfm', 'cell.sf7.bfm.json', 'cell.sf7']
        .map((name) => path.join(cellLinux.folder, name)),
    ];
    const { page, close } = await openPage(dir);
    await (await page.$('#table')).uploadFile(...files);
    // No side is needed: the records give it.
    await page.click('#convert');
    const consistent = await resultOf(page, 1);
    check(consistent.heading === '1. tm011.txt.bfm · side -1 · SHY, 41 x 161 nodes in r x z',
          `result 1 is headed "${consistent.heading}"`);
    check(consistent.state === 'checked', `tm011.txt.bfm: ${consistent.state}: ${consistent.statusText}`);
    sameCheck(consistent, linuxCheckRun(sampleLinux.folder, ['tm011.txt.bfm', '--table', 'tm011.txt']),
              'the sample\'s maps', `Consistent, ${NO_FREQUENCY}`);
    check(consistent.downloads.length === 0, `a check offers ${consistent.downloads}`);
    check(consistent.canvases === 4, `${consistent.canvases} panels of the picture of a given map`);
    // The RF focusing is drawn where the check gives it (the sample's table holds its
    // frequency), and only there.
    const sampleJson = linuxCheckRun(sampleLinux.folder, ['tm011.txt.bfm', '--table', 'tm011.txt']).json;
    const focusingPanels = await page.$$eval('#results .result', (results) =>
      results.map((r) => r.querySelectorAll('.figures section.focusing canvas').length));
    check(focusingPanels[0] === (sampleJson.transverse && sampleJson.transverse.scan ? 2 : 0),
          `${focusingPanels[0]} panels of the RF focusing of the sample's map`);
    check(consistent.ccell.EMAX === '20', `EMAX shown: ${consistent.ccell.EMAX}`);
    const changed = await resultOf(page, 2);
    check(changed.state === 'checked', `cell.sf7.bfm: ${changed.state}: ${changed.statusText}`);
    const changedLinux = linuxCheckRun(cellLinux.folder, ['cell.sf7.bfm', '--table', 'cell.sf7']);
    const count = Object.values(changedLinux.json.finding_codes).flat().length;
    check(JSON.stringify(changedLinux.json.finding_codes.record) === '["record.table_changed"]',
          `a changed table's codes: ${JSON.stringify(changedLinux.json.finding_codes)}`);
    sameCheck(changed, changedLinux, 'the maps of a changed table',
              `${count} finding${count === 1 ? '' : 's'}; ${NO_FREQUENCY}`);
    check(changed.verdictKind === 'findings', `a changed table's verdict is ${changed.verdictKind}`);
    check(await page.$$eval('#results .result', (r) => r.length) === 2,
          'the maps, records or tables given to be checked were converted');
    await close();
  },

  // Maps given without their tables, one alone and one with its record: each is checked for
  // structure only, which the page says in words and marks amber, never "consistent"; no side
  // is asked for, and the check's fields (which need a table) change nothing.
  async a_map_without_its_table() {
    const dir = newCase('a_map_without_its_table');
    const linux = linuxRun(dir, sample, 'tm011.txt', '1');
    const alone = path.join(dir, 'alone');
    fs.mkdirSync(alone);
    fs.copyFileSync(path.join(linux.folder, 'tm011.txt.bfm'), path.join(alone, 'tm011.txt.bfm'));
    const files = [path.join(alone, 'tm011.txt.bfm'),
                   ...['tm011.txt.bfm', 'tm011.txt.bfm.json'].map((name) => path.join(linux.folder, name))];
    const { page, close } = await openPage(dir);
    await page.type('#frequency', '3023.7');
    await page.type('#offset', '0.5');
    // Two maps of one name from different folders, given one after the other.
    await (await page.$('#table')).uploadFile(files[0]);
    await page.click('#convert');
    const bare = await resultOf(page, 1);
    await (await page.$('#table')).uploadFile(files[1], files[2]);
    await page.click('#convert');
    const withRecord = await resultOf(page, 2);
    const structure = 'Checked for structure only: a well-formed map, not compared with any table';
    for (const [result, what, note] of [
      [bare, 'a map alone', 'give the table tm011.txt with the map and its record tm011.txt.bfm.json'],
      [withRecord, 'a map with its record', 'give the table tm011.txt with the map to check']]) {
      check(result.state === 'checked', `${what}: ${result.state}: ${result.statusText}`);
      check(result.verdicts.length === 1 && result.verdicts[0] === structure,
            `${what}: the verdict shown is "${result.verdicts}"`);
      check(result.verdictKind === 'structure', `${what}: the verdict is marked ${result.verdictKind}`);
      check(!/consistent/i.test(result.checkText), `${what}: the page says "${result.checkText}"`);
      check(result.checkText.includes(note), `${what}: the page does not say what to give: "${result.checkText}"`);
      check(/checked for structure only/.test(result.origin), `${what}: the result's origin "${result.origin}"`);
      check(/^tm011\.txt\.bfm: a well-formed map\n/.test(result.report), `${what}: the report "${result.report}"`);
    }
    const colour = await page.$eval('#results .result:nth-of-type(1) .verdict',
                                    (p) => getComputedStyle(p).backgroundColor);
    check(colour === 'rgb(253, 241, 216)', `the structure-only verdict is drawn in ${colour}, not amber`);
    // The map alone has no side to name; the one with its record names the record's.
    check(bare.heading === '1. tm011.txt.bfm', `the map alone is headed "${bare.heading}"`);
    check(withRecord.heading === '2. tm011.txt.bfm · side 1', `the map with its record is headed "${withRecord.heading}"`);
    check(withRecord.ccell.EMAX === '20', `EMAX shown: ${withRecord.ccell.EMAX}`);
    await close();
  },

  // One table converted on both sides: each result's heading names its side, and the table's
  // shape once the check has run.
  async one_table_on_both_sides() {
    const dir = newCase('one_table_on_both_sides');
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const { page, close } = await openPage(dir);
    await convert(page, [table], '1');
    await page.waitForSelector('#results .result:nth-of-type(1) h2');
    const before = await page.$eval('#results .result:nth-of-type(1) h2', (h2) => h2.textContent);
    check(/^1\. tm011\.txt · side 1( · SHY, 41 x 161 nodes in r x z)?$/.test(before),
          `the result is headed "${before}" before its check`);
    await resultOf(page, 1);
    await page.select('#side', '-1');
    await page.click('#convert');
    const headings = [(await resultOf(page, 1)).heading, (await resultOf(page, 2)).heading];
    const expected = ['1. tm011.txt · side 1 · SHY, 41 x 161 nodes in r x z',
                      '2. tm011.txt · side -1 · SHY, 41 x 161 nodes in r x z'];
    check(JSON.stringify(headings) === JSON.stringify(expected), `the results are headed ${JSON.stringify(headings)}`);
    await close();
  },

  // The first result of a table downloads under the table's name; later ones, while the page
  // holds it, under the name --output TABLE.side1 or TABLE.side-1 gives, " (2)" for a repeat
  // of a side; the downloads are the Linux program's maps under that name, and, dropped on
  // the page with the table, are checked against it as they were made.
  async both_sides_download_under_names_of_their_own() {
    const dir = newCase('both_sides_download_under_names_of_their_own');
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const { page, cdp, downloads, close } = await openPage(dir);
    const names = [];
    for (const [n, side] of [[1, '1'], [2, '-1'], [3, '1'], [4, '-1']]) {
      await convert(page, [table], side);
      const result = await resultOf(page, n);
      check(result.state === 'converted', `result ${n}: ${result.state}: ${result.statusText}`);
      names.push(result.downloads.slice().sort());
    }
    const expected = ['tm011.txt', 'tm011.txt.side-1', 'tm011.txt.side1', 'tm011.txt.side-1 (2)']
      .map((base) => ['.asc', '.bfm', '.bfm.json'].map((ending) => base + ending).sort());
    check(JSON.stringify(names) === JSON.stringify(expected), `the downloads are named ${JSON.stringify(names)}`);
    const linux = linuxRun(dir, table, 'tm011.txt', '-1', '0', 'tm011.txt.side-1');
    const saved = await download(page, cdp, downloads, 2);
    sameMaps(saved, linux, 'the second result');
    const record = JSON.parse(saved['tm011.txt.side-1.bfm.json']);
    check(record.maps.binary === 'tm011.txt.side-1.bfm' && record.table.name === 'tm011.txt',
          `the second result's record names ${JSON.stringify(record.maps)} of ${record.table.name}`);
    // The set as it was saved, dropped back with its table.
    const set = path.join(dir, 'set');
    fs.mkdirSync(set);
    for (const [name, bytes] of Object.entries(saved)) fs.writeFileSync(path.join(set, name), bytes);
    fs.copyFileSync(table, path.join(set, 'tm011.txt'));
    await (await page.$('#table')).uploadFile(
      ...['tm011.txt.side-1.bfm', 'tm011.txt.side-1.bfm.json', 'tm011.txt'].map((name) => path.join(set, name)));
    await page.click('#convert');
    const checked = await resultOf(page, 5);
    check(checked.state === 'checked', `the dropped set: ${checked.state}: ${checked.statusText}`);
    check(await page.$$eval('#results .result', (r) => r.length) === 5, 'the dropped table was converted too');
    sameCheck(checked, linuxCheckRun(linux.folder, ['tm011.txt.side-1.bfm', '--table', 'tm011.txt']), 'the dropped set',
              `Consistent, ${NO_FREQUENCY}`);
    await close();
  },

  // A half cell converted on side 1 and then on side -1: the second result shows the cell of
  // both maps with each element's phase, when it enters and with what energy, as the Linux
  // check's cell gives them; the first result shows none, and a third conversion of a side
  // already paired makes no second cell.
  async a_half_cell_on_both_sides_shows_each_elements_phase() {
    const dir = newCase('a_half_cell_on_both_sides_shows_each_elements_phase');
    const table = path.join(dir, 'half.txt');
    execFileSync(fieldgen, ['--half', '--output', table]);
    const linux = linuxRun(dir, table, 'half.txt', '-1');
    const { page, close } = await openPage(dir);
    await page.type('#frequency', '3023.7');
    await page.type('#particle', 'e');
    await page.type('#energy', '1');
    await convert(page, [table], '1');
    await resultOf(page, 1);
    await page.select('#side', '-1');
    await page.click('#convert');
    const second = await resultOf(page, 2);
    check(second.state === 'converted', `state ${second.state}: ${second.statusText}`);
    const shown = await page.$$eval('#results .result .cell-of-both', (sections) => sections.map((section) => ({
      heading: section.querySelector('h3').textContent,
      rows: Array.from(section.querySelectorAll('tr.element'), (tr) =>
        Array.from(tr.children, (cell) => cell.textContent)),
    })));
    check(shown.length === 1, `${shown.length} sections of the cell of both maps`);
    if (shown.length === 1) {
      // The second result of the table downloads under the name --output half.txt.side-1 gives.
      check(shown[0].heading === 'The cell of both maps: half.txt.bfm (side 1), then half.txt.side-1.bfm (side -1)',
            `the cell is headed "${shown[0].heading}"`);
      const linuxCheck = linuxCheckRun(linux.folder, ['half.txt.bfm', '--frequency', '3023.7',
                                                      '--particle', 'e', '--energy', '1']);
      const cell = linuxCheck.json.driving.cell;
      const six = (value) => (value === null ? null : String(Number(value.toPrecision(6))));
      check(Array.isArray(cell.amplitude_elements), 'the Linux check gives no elements for the wanted gain');
      const expected = [...cell.elements, ...(cell.amplitude_elements || [])].map((entry) => [
        `${entry.side === 1 ? '1: half.txt.bfm' : '2: half.txt.side-1.bfm'} (side ${entry.side})`, six(entry.phase_deg),
        six(entry.enters_at_ns), six(entry.kinetic_mev_in)]);
      check(JSON.stringify(shown[0].rows) === JSON.stringify(expected),
            `the elements shown ${JSON.stringify(shown[0].rows)}, the check's ${JSON.stringify(expected)}`);
    }
    const first = await page.$eval('#results .result:nth-of-type(1)', (root) => root.querySelector('.cell-of-both') === null);
    check(first, 'the first result shows a cell');
    await page.select('#side', '1');
    await page.click('#convert');
    await resultOf(page, 3);
    const cells = await page.$$eval('#results .result .cell-of-both', (sections) => sections.length);
    check(cells === 1, `${cells} sections of the cell after a third conversion`);
    await close();
  },

  // A whole conversion, from opening the page to saving its maps, makes no request beyond
  // the page's own file; and on a narrow window nothing is wider than the window, and the
  // report's and console's lines wrap within their boxes.
  async no_request_leaves_the_page() {
    const dir = newCase('no_request_leaves_the_page');
    const table = path.join(dir, 'tm011.txt');
    fs.copyFileSync(sample, table);
    const { page, cdp, downloads, requests, close } = await openPage(dir, { width: 380, height: 800 });
    await convert(page, [table], '1');
    const result = await resultOf(page, 1);
    check(result.state === 'converted', `state ${result.state}: ${result.statusText}`);
    await download(page, cdp, downloads, 1);
    await page.$$eval('#results details', (folds) => { for (const fold of folds) fold.open = true; });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    check(overflow <= 0, `the page is ${overflow} px wider than a narrow window`);
    const unwrapped = await page.$$eval('#results pre', (boxes) => boxes
      .filter((pre) => pre.textContent && pre.scrollWidth > pre.clientWidth)
      .map((pre) => `${pre.className}: ${pre.scrollWidth} px in ${pre.clientWidth} px`));
    check(unwrapped.length === 0, `lines do not wrap on a narrow window: ${unwrapped.join(', ')}`);
    // The report's prose lines are longer than a narrow window: wrapped, they take more rows
    // than the report has lines.
    const rows = await page.$eval('#results .report-text', (pre) => {
      const style = getComputedStyle(pre);
      const height = pre.scrollHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
      return { rows: Math.round(height / parseFloat(style.lineHeight)), lines: pre.textContent.split('\n').length };
    });
    check(rows.rows > rows.lines, `the report's ${rows.lines} lines take ${rows.rows} rows on a narrow window`);
    console.log(`${requests.length} requests left the page`);
    await close();
  },
};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`usage: node page_test.mjs ${Object.keys(cases).join('|')}`);
  process.exit(2);
}
try {
  await cases[name]();
} catch (error) {
  console.error(`FAIL: ${error.stack || error}`);
  failures += 1;
}
if (failures) process.exit(1);
console.log(`passed: ${name}`);
process.exit(0);
