// The page's own thread: it takes the tables and the answers, starts one worker per run (the
// program runs there, see worker.js), shows each run as it goes, and then its result: the
// CCELL entries, the downloads, the picture, the transcript. Nothing is sent anywhere: the
// tables are read from the user's disk into the page, and the maps go back as downloads.
'use strict';

const STATUS_MEANINGS = {
  0: 'Converted',
  1: 'Ended by the failure report (exit status 1): no map was made.',
  2: 'Stopped with a message (exit status 2): no map was made.',
  64: 'The command line was refused (exit status 64): no map was made.',
};
const PROGRESS_HEADING = 'Percent completed/to go:';
const MAP_PLANES_DONE = 99;

const elements = {
  form: document.getElementById('choices'),
  table: document.getElementById('table'),
  dropZone: document.getElementById('drop-zone'),
  picked: document.getElementById('picked'),
  side: document.getElementById('side'),
  offset: document.getElementById('offset'),
  frequency: document.getElementById('frequency'),
  particle: document.getElementById('particle'),
  energy: document.getElementById('energy'),
  advice: document.getElementById('advice'),
  results: document.getElementById('results'),
  clear: document.getElementById('clear'),
};

// The tables chosen for the next conversion: each a File and where it came from.
let chosen = [];
// Runs waiting for their turn, and the one running; one worker at a time.
const queue = [];
let running = null;
let runCount = 0;
// Set when Convert was pressed before the half of the cavity was chosen: the runs start
// as soon as it is.
let waitingForSide = false;
let workerUrl = null;
// A worker started ahead of its run, which makes its module meanwhile.
let spareWorker = null;

function newWorker() {
  if (!workerUrl) {
    const source = document.getElementById('worker-source').textContent;
    workerUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  }
  return new Worker(workerUrl);
}

function takeWorker() {
  const worker = spareWorker || newWorker();
  spareWorker = null;
  return worker;
}

// Between runs, a worker waits ready for the next one. Where the browser refuses workers,
// the run that needs one says so.
function keepSpareWorker() {
  if (spareWorker || running) return;
  try {
    spareWorker = newWorker();
  } catch {
    spareWorker = null;
  }
}

function element(tag, properties = {}, children = []) {
  const node = document.createElement(tag);
  Object.assign(node, properties);
  for (const child of [].concat(children)) node.append(child);
  return node;
}

function sizeText(bytes) {
  if (bytes >= 1e6) return `${(bytes / 1e6).toFixed(1)} MB`;
  if (bytes >= 1e3) return `${(bytes / 1e3).toFixed(1)} kB`;
  return `${bytes} bytes`;
}

// --- Choosing tables ---

function showChosen() {
  elements.picked.replaceChildren(...chosen.map(({ file, folder }) =>
    element('li', {}, [
      element('span', { className: 'name', textContent: file.name }),
      element('span', {
        className: 'origin',
        textContent: folder ? ` in ${folder}` : '',
      }),
      element('span', { className: 'size', textContent: ` · ${sizeText(file.size)}` }),
    ])));
  elements.picked.hidden = chosen.length === 0;
  if (chosen.length) elements.advice.textContent = '';
}

function folderOf(path) {
  const slash = path.lastIndexOf('/');
  return slash > 0 ? path.slice(0, slash + 1).replace(/^\//, '') : '';
}

elements.table.addEventListener('change', () => {
  chosen = Array.from(elements.table.files, (file) => ({
    file,
    folder: folderOf(file.webkitRelativePath || ''),
  }));
  showChosen();
});

// A dropped folder gives every file in it and in its folders, by name within each folder.
async function filesOfEntry(entry) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return [{ file, folder: folderOf(entry.fullPath) }];
  }
  const reader = entry.createReader();
  const entries = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length) break;
    entries.push(...batch);
  }
  entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const files = [];
  for (const child of entries) files.push(...(await filesOfEntry(child)));
  return files;
}

async function filesOfDrop(transfer) {
  const entries = Array.from(transfer.items || [])
    .filter((item) => item.kind === 'file')
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (entries.length && entries.every(Boolean)) {
    const files = [];
    for (const entry of entries) files.push(...(await filesOfEntry(entry)));
    return files;
  }
  return Array.from(transfer.files, (file) => ({ file, folder: '' }));
}

for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (event) => {
    event.preventDefault();
    elements.dropZone.classList.add('dragging');
  });
}
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) elements.dropZone.classList.remove('dragging');
});
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  elements.dropZone.classList.remove('dragging');
  chosen = await filesOfDrop(event.dataTransfer);
  showInPicker(chosen);
  showChosen();
});

// The picker is given the files dropped, so that it names them as it names files picked
// with it (not "No file chosen"). A browser that does not let a page set a picker's files
// gets an empty picker; the list under it names the files either way.
function showInPicker(entries) {
  try {
    const transfer = new DataTransfer();
    for (const { file } of entries) transfer.items.add(file);
    elements.table.files = transfer.files;
  } catch {
    // left to the check below
  }
  if (elements.table.files.length !== entries.length) elements.table.value = '';
}

// --- Converting and checking ---

function answers() {
  const offset = elements.offset.value.trim();
  return { side: elements.side.value, offset: offset === '' ? '0' : offset };
}

// The numbers the program takes for the offset: a decimal number with an optional sign and
// exponent whose single-precision value is finite (no hexadecimal, no "inf", no blanks).
const OFFSET_PATTERN = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
const OFFSET_ADVICE = 'The offset must be a number of cm, such as 0.5';

function offsetIsNumber(text) {
  return OFFSET_PATTERN.test(text) && Number.isFinite(Math.fround(Number(text)));
}

function positiveNumber(text) {
  return OFFSET_PATTERN.test(text) && !text.startsWith('-') && Number(text) > 0 &&
    Number.isFinite(Number(text));
}

// A particle as the check takes it: e, e+, p, H-, a rest energy in MeV, or MASS:CHARGE, a
// rest energy and a non-zero whole charge in units of e (939.294:-1, 3727.379:+2).
function particleIsNamed(text) {
  if (/^(e|e\+|p|H-)$/.test(text) || positiveNumber(text)) return true;
  const parts = /^([^:]*):([+-]?[0-9]+)$/.exec(text);
  return parts !== null && positiveNumber(parts[1]) && Number(parts[2]) !== 0 &&
    Math.abs(Number(parts[2])) <= 2147483647;
}

// What the check is given beyond the map: the frequency, and the particle with its energy
// (without an energy, that particle at v = c; neither: v = c, charge +e). The page says what
// is wrong with a field, in its own words, before anything starts.
function checkAnswers() {
  const frequency = elements.frequency.value.trim();
  const particle = elements.particle.value.trim();
  const energy = elements.energy.value.trim();
  if (frequency !== '' && !positiveNumber(frequency)) {
    return { field: elements.frequency,
      advice: `The frequency must be a number of MHz, such as 402.5, or empty, not "${frequency}".` };
  }
  if (particle !== '' && !particleIsNamed(particle)) {
    return { field: elements.particle,
      advice: 'The particle must be e (electron), e+ (positron), p (proton), H- (H\u207b ion), a ' +
              'rest energy in MeV such as 938.272, or MASS:CHARGE, a rest energy and a non-zero ' +
              `whole charge such as 939.294:-1, not "${particle}".` };
  }
  if (energy !== '' && particle === '') {
    return { field: elements.particle,
      advice: 'Give the particle (e, e+, p, H-, a rest energy in MeV or MASS:CHARGE) with its ' +
              'energy, or neither (v = c).' };
  }
  // 0: a particle from rest, as a gun's.
  if (energy !== '' && !positiveNumber(energy) && !(OFFSET_PATTERN.test(energy) && Number(energy) === 0)) {
    return { field: elements.energy,
      advice: `The energy must be a number of MeV, 0 (from rest) or more, such as 2.5, not "${energy}".` };
  }
  const options = [];
  if (frequency !== '') options.push('--frequency', frequency);
  if (particle !== '') options.push('--particle', particle);
  if (energy !== '') options.push('--energy', energy);
  return { options };
}

// What the chosen files ask for: a map NAME.bfm checked with its record NAME.bfm.json and
// its table NAME where they came with it (from the same folder), and a conversion of every
// other file, each in the order chosen. A text map NAME.asc that came with its binary map is
// not needed by the check and is left aside.
function jobsOf(files) {
  const byPath = new Map(files.map((entry) => [entry.folder + entry.file.name, entry]));
  const taken = new Set();
  const jobs = [];
  files.forEach((entry, index) => {
    const name = entry.file.name;
    if (!name.endsWith('.bfm') || name.length <= 4) return;
    const base = entry.folder + name.slice(0, -4);
    const record = byPath.get(base + '.bfm.json') || null;
    // Maps that the page named by their side (see mapsNameOf) came from the table named
    // before the side.
    const table = byPath.get(base) ||
      (record && byPath.get(base.replace(/\.side-?1( \([0-9]+\))?$/, ''))) || null;
    for (const part of [entry, record, table, byPath.get(base + '.asc')]) {
      if (part) taken.add(part);
    }
    jobs.push({ index, kind: 'check', map: entry, record, table });
  });
  files.forEach((entry, index) => {
    if (!taken.has(entry)) jobs.push({ index, kind: 'convert', table: entry });
  });
  return jobs.sort((a, b) => a.index - b.index);
}

// A conversion needs the half of the cavity, and so does the check of a map against its
// table without the map's record. A map without its table is checked for structure alone,
// which needs no side.
function needsSide(jobs) {
  return jobs.some((job) => job.kind === 'convert' || (!job.record && job.table));
}

elements.form.addEventListener('submit', (event) => {
  event.preventDefault();
  if (!chosen.length) {
    elements.advice.textContent = 'Choose or drop a field table first.';
    elements.table.focus();
    return;
  }
  if (!offsetIsNumber(answers().offset)) {
    waitingForSide = false;
    elements.advice.textContent = `${OFFSET_ADVICE} (or empty for 0), not "${answers().offset}".`;
    elements.offset.focus();
    return;
  }
  const check = checkAnswers();
  if (check.advice) {
    waitingForSide = false;
    elements.advice.textContent = check.advice;
    check.field.focus();
    return;
  }
  if (needsSide(jobsOf(chosen)) && elements.side.value !== '1' && elements.side.value !== '-1') {
    waitingForSide = true;
    elements.advice.textContent =
      'Waiting for the half of the cavity: choose 1 (upstream) or -1 (downstream).';
    elements.side.focus();
    return;
  }
  startRuns();
});

elements.side.addEventListener('change', () => {
  if (waitingForSide && (elements.side.value === '1' || elements.side.value === '-1')) {
    startRuns();
  }
});

// What makes two runs the same: the files, the answers and the check's options.
function runKey(job, side, offset, options) {
  const files = job.kind === 'convert' ? [job.table]
    : [job.map, job.record, job.table];
  return { kind: job.kind, files: files.map((entry) => entry && entry.file),
           answers: `${side} ${offset} ${options.join(' ')}` };
}

function sameKey(a, b) {
  return a.kind === b.kind && a.answers === b.answers &&
    a.files.length === b.files.length && a.files.every((file, n) => file === b.files[n]);
}

// A table (or map) already waiting or running with the same answers is not started again: a
// second click on Convert, or a click while the page waits for the side, adds nothing.
function isUnderWay(key) {
  return queue.concat(running ? [running] : []).some((run) => sameKey(run.key, key));
}

function startRuns() {
  waitingForSide = false;
  elements.advice.textContent = '';
  const { side, offset } = answers();
  const { options } = checkAnswers();
  const jobs = jobsOf(chosen).map((job) => ({ job, key: runKey(job, side, offset, options) }));
  const fresh = jobs.filter(({ key }) => !isUnderWay(key));
  if (!fresh.length) {
    elements.advice.textContent = jobs.length === 1
      ? 'This file is already being converted or checked with these answers: its result is below.'
      : 'These files are already being converted or checked with these answers: their results are below.';
    return;
  }
  const runs = fresh.map(({ job, key }) => newRun(job, key, side, offset, options));
  runs[0].view.root.scrollIntoView({ behavior: 'smooth', block: 'start' });
  queue.push(...runs);
  nextRun();
}

function nextRun() {
  if (running || !queue.length) return;
  running = queue.shift();
  startRun(running);
}

function newRun(job, key, side, offset, options) {
  runCount += 1;
  const main = job.kind === 'convert' ? job.table : job.map;
  const run = {
    number: runCount, kind: job.kind, job, key, file: main.file, folder: main.folder,
    tableName: job.table ? job.table.file.name : '', side, offset, checkOptions: options,
    worker: null, transcript: '',
    // The side the heading names: the answer for a conversion and for a map checked against
    // its table without its record; else the record's, once read, and the check's once it
    // has run, with the table's shape in the check's words.
    shownSide: job.kind === 'convert' || (!job.record && job.table) ? side : null,
    tableShape: '',
  };
  run.view = resultView(run);
  run.view.root.run = run;
  elements.results.append(run.view.root);
  elements.clear.hidden = false;
  setState(run, 'queued', 'Waiting for the runs before it.');
  return run;
}

function setState(run, state, text) {
  run.state = state;
  run.view.root.dataset.state = state;
  run.view.status.textContent = text;
  const active = state === 'queued' || state === 'running';
  run.view.cancel.hidden = !active;
  run.view.progress.hidden = state !== 'running' || run.kind !== 'convert' || run.converted;
}

async function readFiles(entries) {
  return Promise.all(entries.map(async ({ file }) =>
    ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })));
}

// The check's options after the map's name: the page's, then, for a map checked without its
// record, the side and offset, and the table where it came along. A map that came without
// its table can only be checked for structure (the page holds no other file the record
// could name).
function checkArguments(run) {
  if (run.kind === 'check' && !run.job.table) return ['--structure'];
  const options = [...run.checkOptions];
  if (run.kind === 'check') {
    options.push('--table', run.job.table.file.name);
    if (!run.job.record) options.push('--side', run.side, '--offset', run.offset);
  }
  return options;
}

// The same table as the browser knows a file: its name, size and time of its last change
// (two tables of one name from different folders are two tables, named as each alone).
function sameTable(one, other) {
  return one.name === other.name && one.size === other.size && one.lastModified === other.lastModified;
}

// The name of a conversion's maps, without their extensions. The first result of a table
// on the page is named after the table, as the program names its maps; a later one, while
// the page holds a result of the same table, is named as by --output TABLE.side1 or
// TABLE.side-1, and " (2)", " (3)" and so on for another of the same side, so that the two
// halves of a cell (and every repeat) download under names of their own, which their records
// give.
function mapsNameOf(run) {
  const held = new Set(Array.from(elements.results.querySelectorAll('.result'), (root) => root.run)
    .filter((other) => other && other !== run && other.kind === 'convert' && other.converted &&
            sameTable(other.file, run.file))
    .map((other) => other.mapsName));
  if (!held.size) return run.file.name;
  const base = `${run.file.name}.side${run.side}`;
  let name = base;
  for (let repeat = 2; held.has(name); repeat += 1) name = `${base} (${repeat})`;
  return name;
}

async function startRun(run) {
  setState(run, 'running', run.kind === 'convert' ? 'Reading the table…' : 'Reading the files…');
  run.started = performance.now();
  let files;
  try {
    files = await readFiles(run.kind === 'convert' ? [run.job.table]
      : [run.job.map, run.job.record, run.job.table].filter(Boolean));
  } catch (failure) {
    finishRun(run, 'failed', `The browser could not read the file: ${failure.message}`);
    return;
  }
  if (run.state !== 'running') return; // cancelled while the files were read
  if (run.kind === 'check') {
    run.given = files;
    const record = readRecord(files);
    if (record && (record.side === 1 || record.side === -1)) run.shownSide = String(record.side);
    run.recordTableName = record && record.table && typeof record.table.name === 'string'
      ? record.table.name : '';
    showHeading(run);
  }
  setState(run, 'running', run.kind === 'convert' ? 'Converting…' : 'Checking the map…');
  run.decoders = { output: new TextDecoder(), error: new TextDecoder() };
  try {
    run.worker = takeWorker();
  } catch (failure) {
    finishRun(run, 'failed', `The converter cannot start in this browser: ${failure.message}`);
    return;
  }
  run.worker.onmessage = (event) => onWorkerMessage(run, event.data);
  run.worker.onerror = (event) => {
    event.preventDefault();
    finishRun(run, run.converted ? 'converted' : 'failed',
              `The ${run.converted || run.kind === 'check' ? 'check' : 'converter'} failed in this browser: ${event.message}`);
  };
  if (run.kind === 'convert') run.mapsName = mapsNameOf(run);
  const check = { mapName: run.kind === 'convert' ? `${run.mapsName}.bfm` : run.file.name,
                  options: checkArguments(run) };
  if (run.kind === 'convert') {
    const [table] = files;
    const output = run.mapsName === table.name ? null : run.mapsName;
    run.worker.postMessage({ job: 'convert', name: table.name, table: table.bytes, side: run.side,
                             offset: run.offset, output, check }, [table.bytes.buffer]);
  } else {
    // Copies go to the worker: the page keeps the map and record for the picture.
    run.worker.postMessage({ job: 'check', files: files.map(({ name, bytes }) =>
      ({ name, bytes: bytes.slice() })), check });
  }
}

function onWorkerMessage(run, message) {
  if (run.state !== 'running') return;
  if (message.kind === 'output') {
    const text = run.decoders.output.decode(message.bytes, { stream: true });
    run.transcript += text;
    run.view.transcript.append(text);
    showProgress(run);
  } else if (message.kind === 'error') {
    run.view.errors.append(run.decoders.error.decode(message.bytes, { stream: true }));
    run.view.errorsBox.hidden = false;
  } else if (message.kind === 'unavailable') {
    finishRun(run, 'failed', `The converter cannot start in this browser: ${message.reason}`);
  } else if (message.kind === 'done') {
    run.view.transcript.append(run.decoders.output.decode());
    run.view.errors.append(run.decoders.error.decode());
    run.status = message.status;
    run.view.root.dataset.status = String(message.status);
    run.elapsed = performance.now() - run.started;
    run.view.root.dataset.elapsedMs = run.elapsed.toFixed(0);
    if (message.crash) {
      finishRun(run, 'failed', `The converter ended abnormally in this browser: ${message.crash}`);
    } else if (message.status === 0) {
      // The maps are shown at once; the worker goes on to check them.
      run.converted = true;
      run.mapNames = message.maps.map((map) => map.name);
      run.conversionText = `${STATUS_MEANINGS[0]} in ${(run.elapsed / 1000).toFixed(2)} s`;
      setState(run, 'running', `${run.conversionText}; checking the map…`);
      showMaps(run, message.maps);
      showChecking(run);
    } else {
      finishRun(run, message.status === 2 ? 'stopped' : 'failed', headingOfEnd(run));
      showWhy(run);
      run.view.console.open = true;
    }
  } else if (message.kind === 'checked') {
    run.view.root.dataset.checkMs = message.milliseconds.toFixed(0);
    run.elapsed = performance.now() - run.started;
    run.view.root.dataset.elapsedMs = run.elapsed.toFixed(0);
    const checkText = `checked in ${(message.milliseconds / 1000).toFixed(2)} s`;
    if (run.kind === 'convert') {
      showCheck(run, message);
      showCellOfBothSides(run);
      finishRun(run, 'converted', `${run.conversionText}, ${checkText}.`);
    } else {
      run.view.root.dataset.status = String(message.status);
      showGiven(run);
      showCheck(run, message);
      finishRun(run, message.status === 0 || message.status === 3 ? 'checked' : 'failed',
                message.status === 0 || message.status === 3
                  ? `Checked in ${(message.milliseconds / 1000).toFixed(2)} s.`
                  : 'The map could not be checked.');
    }
  }
}

// The conversion's own progress tokens: one at every tenth plane begun, counting up for the
// downstream half (planes from z minimum up) and down for the upstream half.
function showProgress(run) {
  const at = run.transcript.indexOf(PROGRESS_HEADING);
  if (at < 0) return;
  const tokens = run.transcript.slice(at + PROGRESS_HEADING.length).match(/\d+/g);
  if (!tokens) {
    run.view.progress.value = 0;
    return;
  }
  const plane = Number(tokens[tokens.length - 1]);
  const done = run.side === '1' ? MAP_PLANES_DONE - plane : plane - 1;
  run.view.progress.value = Math.min(Math.max(done, 0), MAP_PLANES_DONE) / MAP_PLANES_DONE;
}

function finishRun(run, state, text) {
  if (run.worker) run.worker.terminate();
  run.worker = null;
  setState(run, state, text);
  if (running === run) {
    running = null;
    nextRun();
    keepSpareWorker();
  }
}

function cancelRun(run) {
  const index = queue.indexOf(run);
  if (index >= 0) queue.splice(index, 1);
  if (run.converted) {
    // The maps are made and offered; only their check is given up.
    showCheckEnded(run, 'The check was cancelled.');
    finishRun(run, 'converted', `${run.conversionText}; the check was cancelled.`);
  } else {
    finishRun(run, 'cancelled', run.kind === 'convert' ? 'The run was cancelled: no map was made.'
      : 'The check was cancelled.');
  }
}

// The program's own plain words after a failure report: its last line that begins with
// "cavmap: ".
function programLine(run) {
  const lines = run.view.errors.textContent.split('\n').filter((line) => line.startsWith('cavmap: '));
  return lines.length ? lines[lines.length - 1].trim() : '';
}

// The heading of a run that made no map. A failure report is headed by the program's own
// words where it gave them. A refused command line can only be the offset (the page gives
// the side from its list), which is said in the page's words, not with the command line's
// usage.
function headingOfEnd(run) {
  if (run.status === 1 && programLine(run)) return programLine(run);
  if (run.status === 64) return `${OFFSET_ADVICE}, not "${run.offset}": no map was made.`;
  return STATUS_MEANINGS[run.status] || `Ended with exit status ${run.status}: no map was made.`;
}

// Why a run made no map, under its heading: the last words on the console for a stop, what
// the failure report means for a failure.
function showWhy(run) {
  const lines = run.transcript.split('\n').map((line) => line.trim()).filter(Boolean);
  let why = '';
  if (run.status === 2) why = lines[lines.length - 1];
  else if (run.status === 1) {
    why = programLine(run) ? STATUS_MEANINGS[1]
      : run.view.errors.textContent.trim().split('\n').pop();
  }
  else if (run.status === 64) why = 'The command line was refused (exit status 64).';
  if (why) run.view.why.textContent = why;
}

// --- Results ---

// What the check's fields asked for, in the page's words.
function checkFieldsText(options) {
  const parts = [];
  for (let n = 0; n < options.length; n += 2) {
    if (options[n] === '--frequency') parts.push(`${options[n + 1]} MHz`);
    if (options[n] === '--particle') parts.push(`particle ${options[n + 1]}`);
    if (options[n] === '--energy') parts.push(`${options[n + 1]} MeV`);
  }
  return parts.length ? ` · for the check: ${parts.join(', ')}` : '';
}

// A result's heading: its number and file, the side, and once the check has run the table's
// shape in the check's words, so that results of one table on both sides stay apart.
function headingText(run) {
  return [`${run.number}. ${run.file.name}`, run.shownSide ? `side ${run.shownSide}` : '',
          run.tableShape].filter(Boolean).join(' · ');
}

function showHeading(run) {
  run.view.heading.textContent = headingText(run);
  run.view.root.setAttribute('aria-label', `Result ${headingText(run)}`);
}

function resultView(run) {
  const view = {};
  const where = run.folder ? `in ${run.folder}` : 'chosen';
  const offset = run.offset === '0' ? '' : `, offset ${run.offset} cm`;
  let origin;
  if (run.kind === 'convert') {
    origin = `${where} · side ${run.side}${offset} · ${sizeText(run.file.size)}` +
      checkFieldsText(run.checkOptions);
  } else if (run.job.table) {
    const record = run.job.record ? 'its record' : `no record: side ${run.side}${offset}`;
    origin = `${where} · checked with ${record} and the table ${run.job.table.file.name}` +
      checkFieldsText(run.checkOptions);
  } else {
    origin = `${where} · ${run.job.record ? 'with its record but' : 'without its record and'} ` +
      'without its table: checked for structure only';
  }
  view.heading = element('h2');
  view.status = element('p', { className: 'status' });
  view.why = element('p', { className: 'why' });
  view.progress = element('progress', { className: 'progress', max: 1 });
  view.progress.setAttribute('aria-label', `Progress of ${run.file.name}`);
  view.cancel = element('button', { type: 'button', className: 'cancel', textContent: 'Cancel' });
  view.cancel.setAttribute('aria-label', `Cancel the run of ${run.file.name}`);
  view.cancel.addEventListener('click', () => cancelRun(run));
  view.ccell = element('div', { className: 'ccell', hidden: true });
  view.check = element('div', { className: 'check', hidden: true });
  view.figures = element('div', { className: 'figures', hidden: true });
  view.downloads = element('ul', { className: 'downloads', hidden: true });
  view.picture = element('div', { className: 'picture', hidden: true });
  view.report = element('div', { className: 'check-report', hidden: true });
  view.transcript = element('pre', { className: 'transcript' });
  view.errors = element('pre', { className: 'errors' });
  view.errorsBox = element('details', { className: 'report', open: true, hidden: true }, [
    element('summary', { textContent: 'Standard error' }), view.errors]);
  view.console = element('details', { className: 'console', hidden: run.kind !== 'convert' }, [
    element('summary', { textContent: 'Transcript (the program\'s console)' }),
    view.transcript]);
  view.root = element('article', { className: 'result' }, [
    element('header', {}, [
      view.heading,
      element('p', { className: 'origin', textContent: origin }),
    ]),
    element('div', { className: 'state' }, [view.status, view.progress, view.cancel]),
    view.why,
    element('div', { className: 'summary' }, [view.ccell, view.check]),
    view.figures,
    view.downloads,
    view.picture,
    view.report,
    view.console,
    view.errorsBox,
  ]);
  run.view = view;
  showHeading(run);
  return view;
}

// A name as text: a record written natively for a name that is not UTF-8 holds a lone
// surrogate U+DC80 to U+DCFF for each such byte, shown as \xE9, as the programs show it.
function shownAsText(name) {
  return name.replace(/[\udc80-\udcff]/g,
    (byte) => `\\x${(byte.charCodeAt(0) - 0xdc00).toString(16).toUpperCase()}`);
}

function readRecord(maps) {
  const record = maps.find((map) => map.name.endsWith('.bfm.json'));
  if (!record) return null;
  try {
    return JSON.parse(new TextDecoder().decode(record.bytes));
  } catch {
    return null;
  }
}

function numberText(value) {
  return value === null || value === undefined ? '—' : String(value);
}

// What the tracker needs, from the map's record: the CCELL entries and EMAX with its sign.
function showCcell(run, record) {
  if (!record) {
    run.view.ccell.replaceChildren(element('p', { textContent: 'No record of the map came with it.' }));
    run.view.ccell.hidden = false;
    return;
  }
  const ccell = record.ccell || {};
  const entries = [
    ['XAPER', numberText(ccell.xaper_cm), 'cm'],
    ['YAPER', numberText(ccell.yaper_cm), 'cm'],
    ['SYM', numberText(ccell.sym), ''],
    ['EMAX', numberText(record.emax), record.e_unit || ''],
  ];
  run.view.ccell.replaceChildren(
    element('h3', { textContent: 'For the CCELL card' }),
    element('dl', {}, entries.flatMap(([name, value, unit]) => [
      element('dt', { textContent: name }),
      element('dd', { className: `value ${name.toLowerCase()}` }, [
        element('span', { className: 'number', textContent: value }),
        unit ? element('span', { className: 'unit', textContent: ` ${unit}` }) : '',
      ]),
    ])),
    element('p', {
      className: 'note',
      textContent: 'EMAX is the peak on-axis field by which the map is divided, with its sign.',
    }));
  run.view.ccell.hidden = false;
}

// A link to each map. A map becomes a file to download (a Blob, a copy of its bytes, which
// takes a while for the 12.8 MB text map) only when its link is about to be used: pointed
// at, focused, pressed or clicked.
function showDownloads(run, maps) {
  const descriptions = [
    ['.bfm.json', 'the record of the map'],
    ['.bfm', 'the binary map, for the CCELL card'],
    ['.asc', 'the text map, for checking the interpolation'],
  ];
  run.urls = [];
  run.view.downloads.replaceChildren(...maps.map((map) => {
    const [, description] = descriptions.find(([ending]) => map.name.endsWith(ending));
    const link = element('a', { href: '#', download: map.name, textContent: map.name });
    const prepare = () => {
      if (link.dataset.ready) return;
      const url = URL.createObjectURL(new Blob([map.bytes]));
      run.urls.push(url);
      link.href = url;
      link.dataset.ready = 'yes';
    };
    for (const type of ['pointerenter', 'focus', 'pointerdown', 'click']) {
      link.addEventListener(type, prepare);
    }
    return element('li', {}, [
      link,
      element('span', {
        className: 'what',
        textContent: ` ${description} · ${sizeText(map.bytes.length)}`,
      }),
    ]);
  }));
  run.view.downloads.hidden = false;
}

function showPicture(run, maps, record) {
  const binary = maps.find((map) => map.name.endsWith('.bfm'));
  if (!binary) return;
  let field;
  try {
    field = readMap(binary.bytes);
  } catch (failure) {
    run.view.picture.replaceChildren(element('p', { textContent: `No picture: ${failure.message}` }));
    run.view.picture.hidden = false;
    return;
  }
  const side = record && (record.side === 1 || record.side === -1) ? record.side : Number(run.side);
  const axes = mapAxes(record, side);
  run.axes = axes;
  const canvases = [0, 1, 2, 3].map(() => element('canvas'));
  canvases.forEach((canvas, n) => canvas.setAttribute('aria-label', [
    'On-axis EZ / EMAX against s, the tracker\'s coordinate', 'EZ / EMAX in the plane x = 0',
    'Transverse E through the axis', 'Transverse H through the axis'][n]));
  const tableName = shownAsText(
    (record && record.table && record.table.name) || run.tableName || 'not known');
  const title = [binary.name, `table ${tableName}`, `side ${side}`].join('   ·   ');
  run.view.picture.replaceChildren(
    element('h3', { textContent: title }),
    element('p', { className: 'note along', textContent: `In the tracker's coordinate s: ${sAlongTable(axes)}.` }),
    ...canvases);
  run.view.picture.hidden = false;
  run.draw = () => drawMap(canvases, field, axes);
  run.draw();
}

function showMaps(run, maps) {
  const record = readRecord(maps);
  showCcell(run, record);
  showDownloads(run, maps);
  showPicture(run, maps, record);
}

// A map given to be checked: its CCELL entries and picture, from its record where it came.
function showGiven(run) {
  const maps = run.given.filter(({ name }) => name.endsWith('.bfm') || name.endsWith('.bfm.json'));
  const record = readRecord(maps);
  showCcell(run, record);
  showPicture(run, maps, record);
}

// --- The check ---

function showChecking(run) {
  run.view.check.replaceChildren(
    element('h3', { textContent: 'The check of the map' }),
    element('p', { className: 'note', textContent: 'Checking the map against the table…' }));
  run.view.check.hidden = false;
}

function showCheckEnded(run, text) {
  run.view.check.replaceChildren(
    element('h3', { textContent: 'The check of the map' }),
    element('p', { className: 'note', textContent: text }));
  run.view.check.hidden = false;
}

function linesOf(text) {
  const lines = text.split('\n');
  while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
  return lines;
}

// What the check could not verify, in the page's words: the reason the page's fields can
// mend is said with the field; any other item by what it is, with the check's reason where
// that names no option of the command line (which a person of the page has no use for).
const NOT_VERIFIED_REASONS = {
  lengths: 'no frequency: give the frequency in the Frequency field',
};
const COMMAND_LINE_OPTION = /(^|[\s(;:,])--[a-z]/;

function notVerifiedText(items) {
  return (Array.isArray(items) ? items : [])
    .filter((item) => item && typeof item.what === 'string' && item.what !== '')
    .map(({ what, why }) => {
      const reason = NOT_VERIFIED_REASONS[what] ||
        (typeof why === 'string' && !COMMAND_LINE_OPTION.test(why) ? why : '');
      return reason ? `${what} not verified (${reason})` : `${what} not verified`;
    }).join('; ');
}

// The findings of the check's JSON, section by section: each its code (finding_codes) and
// its one-line cause, the text at the same place of findings.
function findingsOf(json) {
  if (!json || !json.finding_codes || typeof json.finding_codes !== 'object') return [];
  const causes = json.findings && typeof json.findings === 'object' ? json.findings : {};
  return Object.entries(json.finding_codes).flatMap(([section, codes]) =>
    (Array.isArray(codes) ? codes : []).map((code, n) =>
      ({ code, cause: Array.isArray(causes[section]) ? causes[section][n] : undefined })))
    .filter(({ code }) => typeof code === 'string');
}

// A message of the check that ended without a report, as a line of the page: without the
// program's name, and without the advice to give an option (the page gives the files and
// options itself).
function messageInPageWords(line) {
  return line.replace(/^cavmap-check: /, '')
    .replace(/\s*[;:,]?\s*give --[a-z-]+( [A-Z]+)?(?=\)|$)/g, '');
}

// The check's verdict as the page says it, from its status and JSON: green, consistent;
// amber, consistent but with something not verified (named), or a map checked for structure
// only (no table came with it); red, findings (their causes listed), or no check at all.
function verdictOf(status, json, errorLine) {
  if (status === 0 && json && json.well_formed === true) {
    return { kind: 'structure', line: 'Checked for structure only: a well-formed map, not compared ' +
             'with any table', causes: [] };
  }
  if ((status === 0 || status === 3) && json && typeof json.verdict === 'string') {
    const unverified = notVerifiedText(json.not_verified);
    if (status === 0) {
      return unverified ? { kind: 'unverified', line: `Consistent, ${unverified}`, causes: [] }
        : { kind: 'consistent', line: 'Consistent', causes: [] };
    }
    const found = findingsOf(json);
    const causes = found.map(({ cause }) => cause).filter((cause) => typeof cause === 'string');
    const count = found.length ? `${found.length} finding${found.length === 1 ? '' : 's'}`
      : 'Findings';
    return { kind: 'findings', line: unverified ? `${count}; ${unverified}` : count, causes };
  }
  if (status === 3) return { kind: 'findings', line: 'Findings: see the check\'s report', causes: [] };
  if (status === 0) {
    return { kind: 'unverified', line: 'Consistent as far as the check\'s report says', causes: [] };
  }
  return { kind: 'unchecked', line: `Not checked: ${messageInPageWords(errorLine)}`, causes: [] };
}

// What a map given without its table needs to be checked against it.
function structureNote(run) {
  if (run.kind !== 'check') return 'No table was compared with the map.';
  const table = run.recordTableName || run.file.name.slice(0, -4);
  const record = run.job.record ? '' : ` and its record ${run.file.name}.json`;
  return `No table came with the map, so nothing was compared with one: give the table ${table} ` +
         `with the map${record} to check the map against it.`;
}

// The check's verdict beside the CCELL entries, with the findings' causes under it; the whole
// report in a fold below, and the figures for driving the map and the table's shape where
// the check gives them.
function showCheck(run, message) {
  const { status, crash } = message;
  let json = null;
  try {
    json = message.json ? JSON.parse(message.json) : null;
  } catch {
    json = null;
  }
  const reportLines = linesOf(message.report);
  const errorLines = linesOf(message.errors).filter((line) => line.trim() !== '');
  const errorLine = errorLines.length ? errorLines[errorLines.length - 1].trim()
    : `the check ended with exit status ${status}`;
  const verdictShown = crash
    ? { kind: 'unchecked', line: `The check ended abnormally in this browser: ${crash}`, causes: [] }
    : verdictOf(status, json, errorLine);
  const { kind } = verdictShown;
  run.view.root.dataset.verdict = kind;
  const verdict = element('p', { className: 'verdict', textContent: verdictShown.line });
  verdict.dataset.verdict = kind;
  const parts = [element('h3', { textContent: 'The check of the map' }), verdict];
  if (kind === 'findings') {
    parts.push(element('ul', { className: 'causes' },
                       verdictShown.causes.map((cause) => element('li', { textContent: cause }))));
  }
  const notes = {
    consistent: 'The map is consistent with the table in every section of the check.',
    unverified: 'Consistent as far as it could be checked: what was not verified is named above.',
    structure: structureNote(run),
    findings: 'The map does not carry the table\'s field faithfully: see the report below.',
    unchecked: 'The map was not checked.',
  };
  parts.push(element('p', { className: 'note', textContent: notes[kind] }));
  run.view.check.replaceChildren(...parts);
  run.view.check.hidden = false;
  showReport(run, message, reportLines, errorLines);
  if (json) {
    run.checkJson = json;
    showFigures(run, json);
    if (json.side === 1 || json.side === -1) run.shownSide = String(json.side);
    const table = json.table;
    if (table && typeof table.kind === 'string' && Array.isArray(table.nodes) && table.nodes.length === 2) {
      run.tableShape = `${table.kind}, ${table.nodes[0]} x ${table.nodes[1]} nodes in r x z`;
    }
    showHeading(run);
  }
}

// The whole report in a fold, its sections' own verdicts marked.
function showReport(run, message, reportLines, errorLines) {
  const text = element('pre', { className: 'report-text' });
  reportLines.forEach((line, n) => {
    const ending = n < reportLines.length - 1 ? '\n' : '';
    if (/^\s+verdict: /.test(line)) {
      text.append(element('span', { className: 'section-verdict', textContent: line }), ending);
    } else {
      text.append(line + ending);
    }
  });
  const command = ['cavmap-check', message.mapName, ...message.options].join(' ');
  const children = [
    element('summary', { textContent: `The check's report (${command})` }),
    text,
  ];
  if (errorLines.length) {
    children.push(element('pre', { className: 'check-errors', textContent: errorLines.join('\n') }));
  }
  run.view.report.replaceChildren(element('details', {}, children));
  run.view.report.hidden = false;
}

function figure(value, digits = 6) {
  if (value === null || value === undefined || !Number.isFinite(value)) return '—';
  return String(Number(value.toPrecision(digits)));
}

// A place in the table, given in the tracker's s where it lies on the map, with the table's z.
function placeText(run, z) {
  if (!Number.isFinite(z)) return '—';
  const axes = run.axes;
  if (axes && axes.unit) {
    const first = axes.z[0];
    const last = axes.z[axes.z.length - 1];
    const low = Math.min(first, last);
    const high = Math.max(first, last);
    const slack = 1e-4 * Math.max(1, Math.abs(high - low));
    if (z >= low - slack && z <= high + slack) {
      return `s = ${figure(Math.abs(z - first), 5)} cm (table z = ${figure(z, 5)} cm)`;
    }
  }
  return `table z = ${figure(z, 5)} cm (beyond this map)`;
}

// "+e", "-e", "+2e".
function chargeText(charge) {
  const size = Math.abs(charge);
  return `${charge < 0 ? '-' : '+'}${size === 1 ? '' : size}e`;
}

const FIGURE_ROWS = [
  ['length_cm', 'length', 'cm'],
  ['v0_mv', 'V0 (\u222b|Ez| ds)', 'MV'],
  ['e0_mv_per_m', 'E0 (mean |Ez|)', 'MV/m'],
  ['t', 'T (crest gain / |q| V0)', ''],
  ['t_beta', 'T(\u03b2), constant velocity', ''],
  ['crest_phase_deg', 'crest phase', 'deg'],
  ['gain_mev', 'gain at A = |EMAX|', 'MeV'],
  ['amplitude_mv_per_m', 'amplitude A for the wanted gain', 'MV/m'],
  ['amplitude_crest_phase_deg', 'crest phase at that A', 'deg'],
];

// The figures for driving the map: for the map (one half, or the whole structure where the
// table is not one half of a cell) and for the cell that the two halves make, where the check
// gives them; else its v = c figures.
function drivingSection(run, driving, shape) {
  const whole = shape && shape.half_cell === false;
  const section = element('section', { className: 'driving' });
  section.append(element('h3', { textContent: 'Driving the map' }));
  const frequency = Number.isFinite(driving.frequency_mhz)
    ? `${figure(driving.frequency_mhz)} MHz${driving.frequency_from ? ` (${driving.frequency_from})` : ''}`
    : 'no frequency';
  const particle = driving.particle
    ? `${driving.particle.name} (charge ${chargeText(driving.particle.charge)})` +
      (driving.particle.kinetic_mev === null ? '' : ' entering at s = 0')
    : 'v = c, charge +e';
  section.append(element('p', { className: 'note', textContent: `${frequency}; ${particle}` }));
  if (driving.half && typeof driving.half === 'object') {
    const cell = driving.cell && typeof driving.cell === 'object' ? driving.cell : null;
    // Without a cell, its column is left out and the reason said below.
    const head = element('tr', {}, [element('th', { textContent: '' }),
      element('th', { textContent: whole ? 'the map (the whole structure)' : 'the map (one half)' }),
      cell ? element('th', { textContent: 'the cell (both halves)' }) : '']);
    const wanted = Number.isFinite(driving.wanted_gain_mev) ? `${figure(driving.wanted_gain_mev)} MeV` : '';
    const rows = FIGURE_ROWS.map(([key, name, unit]) => element('tr', {}, [
      element('th', {
        scope: 'row',
        textContent: (unit ? `${name} (${unit})` : name).replace('the wanted gain', wanted ? `a gain of ${wanted}` : 'the wanted gain'),
      }),
      element('td', { className: `half ${key}`, textContent: figure(driving.half[key]) }),
      cell ? element('td', { className: `cell ${key}`, textContent: figure(cell[key]) }) : '',
    ]));
    section.append(element('table', {}, [element('thead', {}, head), element('tbody', {}, rows)]));
    const reasons = new Set();
    for (const figures of [driving.half, cell]) {
      if (!figures) continue;
      if (figures.no_gain_reason) reasons.add(`No gain: ${figures.no_gain_reason}.`);
      if (figures.no_amplitude_reason) reasons.add(`No amplitude: ${figures.no_amplitude_reason}.`);
    }
    if (!cell) reasons.add(`No cell: ${driving.cell_reason || 'the table is not one half of a cell'}.`);
    if (whole) reasons.add('The figures are those of this standing-wave field alone.');
    for (const reason of reasons) section.append(element('p', { className: 'note', textContent: reason }));
    section.append(element('p', { className: 'note', textContent:
      'A is the amplitude given to the tracker (the map holds the fields divided by EMAX); the ' +
      'crest phase is that of the largest gain, with t = 0 where the particle crosses s = 0. ' +
      'The check\'s report gives the convention in full.' }));
  } else {
    const rows = [
      ['length', driving.length_cm, 'cm'],
      ['V0', driving.v0_mv, 'MV'],
      ['E0', driving.e0_mv_per_m, 'MV/m'],
      ['T (v = c)', driving.transit_time_factor, ''],
      ['arg of the v = c voltage, table z', driving.v_arg_table_z_deg ?? driving.phase_deg, 'deg'],
      ['amplitude per MV of V0', driving.amplitude_per_v0, 'MV/m'],
    ].filter(([, value]) => value !== undefined);
    section.append(element('table', {}, [element('tbody', {}, rows.map(([name, value, unit]) =>
      element('tr', {}, [element('th', { scope: 'row', textContent: unit ? `${name} (${unit})` : name }),
        element('td', { textContent: figure(value) })])))]));
  }
  return section;
}

// --- A table converted on both sides: the cell the tracker builds ---

// The converted run this one makes a cell with: the same table (the record's SHA-256), the
// same offset, the other side, not yet paired; the first such, in the order of the results.
function otherHalfOf(run) {
  const mine = run.checkJson;
  const digest = mine && mine.record && mine.record.table_sha256;
  if (!digest || !(mine.side === 1 || mine.side === -1)) return null;
  for (const root of elements.results.children) {
    const other = root.run;
    if (!other || other === run || other.kind !== 'convert' || other.pairedWith) continue;
    const theirs = other.checkJson;
    if (theirs && theirs.record && theirs.record.table_sha256 === digest &&
        theirs.side === -mine.side && theirs.offset_cm === mine.offset_cm) return other;
  }
  return null;
}

function binaryMapName(run) {
  return (run.mapNames || []).find((name) => name.endsWith('.bfm')) || `${run.file.name}.bfm`;
}

// The elements' rows: which map each is, its phase counted from the moment the reference
// particle enters it, when it enters and with what energy.
function elementRows(list, names) {
  return list.map((entry) => element('tr', { className: `element side${entry.side}` }, [
    element('th', { scope: 'row', textContent: `${entry.side === 1 ? 1 : 2}: ${names[entry.side]} (side ${entry.side})` }),
    element('td', { className: 'phase_deg', textContent: figure(entry.phase_deg) }),
    element('td', { className: 'enters_at_ns', textContent: figure(entry.enters_at_ns) }),
    element('td', { className: 'kinetic_mev_in', textContent:
      entry.kinetic_mev_in === null ? `${figure(entry.gain_mev_in)} gained` : figure(entry.kinetic_mev_in) }),
  ]));
}

// Once both sides of a table are converted: the cell of the two maps, the side 1 map then the
// side -1 map, with each element's phase, from this run's check of the cell the half makes
// with its mirror image at the table's z min (the same figures as the two maps placed one
// after the other, which `cavmap-check UP.bfm DOWN.bfm` checks).
function showCellOfBothSides(run) {
  const other = otherHalfOf(run);
  if (!other) return;
  run.pairedWith = other;
  other.pairedWith = run;
  const names = { [run.checkJson.side]: binaryMapName(run), [-run.checkJson.side]: binaryMapName(other) };
  const section = element('section', { className: 'cell-of-both' });
  section.append(element('h3', { textContent: `The cell of both maps: ${names[1]} (side 1), then ${names[-1]} (side -1)` }));
  const driving = run.checkJson.driving || {};
  const cell = driving.cell && typeof driving.cell === 'object' ? driving.cell : null;
  if (!cell) {
    section.append(element('p', { className: 'note', textContent:
      `No cell: ${driving.cell_reason || 'the table is not one half of a cell'}.` }));
  } else if (!Array.isArray(cell.elements)) {
    section.append(element('p', { className: 'note', textContent:
      'No phases of the elements: they need a frequency (and a particle that gains).' }));
  } else {
    const head = element('tr', {}, ['element', 'phase (deg)', 'enters at t (ns)', 'energy in (MeV)']
      .map((text) => element('th', { textContent: text })));
    const wanted = Number.isFinite(driving.wanted_gain_mev) ? `${figure(driving.wanted_gain_mev)} MeV` : 'the wanted gain';
    const parts = [element('tr', {}, [element('th', { colSpan: 4, className: 'at',
      textContent: `at A = |EMAX|, the cell's crest` })]), ...elementRows(cell.elements, names)];
    if (Array.isArray(cell.amplitude_elements)) {
      parts.push(element('tr', {}, [element('th', { colSpan: 4, className: 'at',
        textContent: `at A = ${figure(cell.amplitude_mv_per_m)} MV/m for ${wanted}, its crest` })]),
                 ...elementRows(cell.amplitude_elements, names));
    }
    section.append(element('table', {}, [element('thead', {}, head), element('tbody', {}, parts)]));
    section.append(element('p', { className: 'note', textContent:
      'Element 1 takes the cell\'s crest phase, with t = 0 at its first plane. Where the tracker ' +
      'counts each element\'s phase from the moment the reference particle enters it, element 2 ' +
      'takes the phase given for it, element 1\'s plus ω t at the join; where it counts every ' +
      'phase from t = 0, both take element 1\'s. At v = c (energy "gained": for the particle\'s charge) ' +
      'the difference is ωL/c exactly.' }));
  }
  run.view.figures.append(section);
  run.view.figures.hidden = false;
}

const Z_MIN_WORDS = {
  'mid-plane': 'a plane the field is mirror-symmetric about (a mid-plane, or an end wall the table does not mark)',
  wall: 'a metal wall',
  neither: 'neither a mirror plane nor a wall',
};

// What the table is, in its own terms and in the map's s.
function shapeSection(run, shape) {
  const items = [];
  if (shape.z_min) items.push(`Its z min: ${Z_MIN_WORDS[shape.z_min] || shape.z_min}.`);
  if (Number.isFinite(shape.whole_cell_mid_cm) && shape.whole_cell_kind) {
    items.push(`A whole cell: on-axis Ez ${shape.whole_cell_kind} about ${placeText(run, shape.whole_cell_mid_cm)}.`);
  } else if ('whole_cell_mid_cm' in shape) {
    items.push('Not a whole cell about the middle of its z range.');
  }
  if (Number.isFinite(shape.peak_cm)) items.push(`On-axis peak at ${placeText(run, shape.peak_cm)}.`);
  if (Number.isFinite(shape.sign_change_cm)) {
    items.push(`On-axis Ez changes sign at ${placeText(run, shape.sign_change_cm)}.`);
  }
  if (Number.isFinite(shape.bore_cm)) {
    items.push(shape.bore_from_metal === false
      ? `No node without field off the axis: XAPER, ${figure(shape.bore_cm, 4)} cm, stands for the bore.`
      : `Bore: r = ${figure(shape.bore_cm, 4)} cm.`);
  }
  if (typeof shape.half_cell === 'boolean') {
    items.push(shape.half_cell ? 'One half of a cell from its mid-plane at z min, as the conversion assumes.'
      : 'Not one half of a cell from its mid-plane at z min, which the conversion assumes.');
  }
  if (Array.isArray(shape.axis_in_metal_cm)) {
    const [first, last] = shape.axis_in_metal_cm;
    items.push(`The axis runs through metal from ${placeText(run, first)} to ${placeText(run, last)}.`);
  } else if ('axis_in_metal_cm' in shape) {
    items.push('The axis runs through no metal.');
  }
  const section = element('section', { className: 'shape' });
  section.append(element('h3', { textContent: 'The table\'s shape' }),
                 element('ul', {}, items.map((text) => element('li', { textContent: text }))));
  return section;
}

function trackerSection(view) {
  const items = [];
  if (Number.isFinite(view.rms_beam)) {
    items.push(`rms ${figure(view.rms_beam, 3)} of EMAX within the beam radius` +
               (Number.isFinite(view.beam_radius_cm) ? ` ${figure(view.beam_radius_cm, 4)} cm` : ''));
  }
  if (Number.isFinite(view.rms)) items.push(`rms ${figure(view.rms, 3)} of EMAX over all nodes within XAPER`);
  if (!items.length) return null;
  const section = element('section', { className: 'tracker' });
  section.append(element('h3', { textContent: 'The map as the tracker reads it' }),
                 element('ul', {}, items.map((text) => element('li', { textContent: text }))));
  return section;
}

function showFigures(run, json) {
  const sections = [];
  if (json.driving && typeof json.driving === 'object') sections.push(drivingSection(run, json.driving, json.table_shape));
  if (json.table_shape && typeof json.table_shape === 'object') sections.push(shapeSection(run, json.table_shape));
  if (json.tracker_view && typeof json.tracker_view === 'object') {
    const tracker = trackerSection(json.tracker_view);
    if (tracker) sections.push(tracker);
  }
  const focusing = json.transverse && typeof json.transverse === 'object' &&
    json.transverse.scan && typeof json.transverse.scan === 'object' ? json.transverse : null;
  run.drawFocusing = null;
  if (focusing) {
    const canvases = [
      'The RF focusing: the kick per cm of offset against the phase from the crest over a whole turn',
      'The energy gain against the phase from the crest over a whole turn',
    ].map((label) => {
      const canvas = element('canvas');
      canvas.setAttribute('aria-label', label);
      return canvas;
    });
    const section = element('section', { className: 'focusing' });
    section.append(element('h3', { textContent: 'The RF focusing over a whole turn' }), ...canvases);
    sections.push(section);
    run.drawFocusing = () => drawFocusing(canvases, focusing);
  }
  run.view.figures.replaceChildren(...sections);
  run.view.figures.hidden = sections.length === 0;
  if (run.drawFocusing) run.drawFocusing();
}

// The pictures follow the width of the window.
let redrawing = null;
window.addEventListener('resize', () => {
  clearTimeout(redrawing);
  redrawing = setTimeout(() => {
    for (const root of elements.results.querySelectorAll('.result')) {
      if (root.run && root.run.draw) root.run.draw();
      if (root.run && root.run.drawFocusing) root.run.drawFocusing();
    }
  }, 150);
});

elements.clear.addEventListener('click', () => {
  for (const run of queue.splice(0)) finishRun(run, 'cancelled', 'The run was cancelled.');
  if (running) cancelRun(running);
  for (const root of elements.results.querySelectorAll('.result')) {
    for (const url of (root.run && root.run.urls) || []) URL.revokeObjectURL(url);
  }
  elements.results.replaceChildren();
  elements.clear.hidden = true;
});

keepSpareWorker();
