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
  elements.table.value = '';
  showChosen();
});

// --- Converting ---

function answers() {
  const offset = elements.offset.value.trim();
  return { side: elements.side.value, offset: offset === '' ? '0' : offset };
}

elements.form.addEventListener('submit', (event) => {
  event.preventDefault();
  if (!chosen.length) {
    elements.advice.textContent = 'Choose or drop a field table first.';
    elements.table.focus();
    return;
  }
  if (elements.side.value !== '1' && elements.side.value !== '-1') {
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

function startRuns() {
  waitingForSide = false;
  elements.advice.textContent = '';
  const { side, offset } = answers();
  const runs = chosen.map(({ file, folder }) => newRun(file, folder, side, offset));
  runs[0].view.root.scrollIntoView({ behavior: 'smooth', block: 'start' });
  queue.push(...runs);
  nextRun();
}

function nextRun() {
  if (running || !queue.length) return;
  running = queue.shift();
  startRun(running);
}

function newRun(file, folder, side, offset) {
  runCount += 1;
  const run = { number: runCount, file, folder, side, offset, worker: null, transcript: '' };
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
  run.view.progress.hidden = state !== 'running';
}

async function startRun(run) {
  setState(run, 'running', 'Reading the table…');
  run.started = performance.now();
  let table;
  try {
    table = new Uint8Array(await run.file.arrayBuffer());
  } catch (failure) {
    finishRun(run, 'failed', `The browser could not read the file: ${failure.message}`);
    return;
  }
  if (run.state !== 'running') return; // cancelled while the file was read
  setState(run, 'running', 'Converting…');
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
    finishRun(run, 'failed', `The converter failed in this browser: ${event.message}`);
  };
  run.worker.postMessage({ name: run.file.name, table, side: run.side, offset: run.offset },
                         [table.buffer]);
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
      finishRun(run, 'converted', `${STATUS_MEANINGS[0]} in ${(run.elapsed / 1000).toFixed(2)} s.`);
      showMaps(run, message.maps);
    } else {
      const meaning = STATUS_MEANINGS[message.status] ||
        `Ended with exit status ${message.status}: no map was made.`;
      finishRun(run, message.status === 2 ? 'stopped' : 'failed', meaning);
      showWhy(run);
      run.view.console.open = true;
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
  finishRun(run, 'cancelled', 'The run was cancelled: no map was made.');
}

// Why a run made no map: the last words on the console for a stop, the plain words of the
// failure report for a failure.
function showWhy(run) {
  const lines = run.transcript.split('\n').map((line) => line.trim()).filter(Boolean);
  const errors = run.view.errors.textContent.trim();
  const why = run.status === 2 ? lines[lines.length - 1] : errors.split('\n').pop();
  if (why) run.view.why.textContent = why;
}

// --- Results ---

function resultView(run) {
  const view = {};
  const where = run.folder ? `in ${run.folder}` : 'chosen';
  const offset = run.offset === '0' ? '' : `, offset ${run.offset} cm`;
  view.status = element('p', { className: 'status' });
  view.why = element('p', { className: 'why' });
  view.progress = element('progress', { className: 'progress', max: 1 });
  view.progress.setAttribute('aria-label', `Progress of ${run.file.name}`);
  view.cancel = element('button', { type: 'button', className: 'cancel', textContent: 'Cancel' });
  view.cancel.setAttribute('aria-label', `Cancel the run of ${run.file.name}`);
  view.cancel.addEventListener('click', () => cancelRun(run));
  view.ccell = element('div', { className: 'ccell', hidden: true });
  view.downloads = element('ul', { className: 'downloads', hidden: true });
  view.picture = element('div', { className: 'picture', hidden: true });
  view.transcript = element('pre', { className: 'transcript' });
  view.errors = element('pre', { className: 'errors' });
  view.errorsBox = element('details', { className: 'report', open: true, hidden: true }, [
    element('summary', { textContent: 'Standard error' }), view.errors]);
  view.root = element('article', { className: 'result' }, [
    element('header', {}, [
      element('h2', { textContent: `${run.number}. ${run.file.name}` }),
      element('p', {
        className: 'origin',
        textContent: `${where} · side ${run.side}${offset} · ${sizeText(run.file.size)}`,
      }),
    ]),
    element('div', { className: 'state' }, [view.status, view.progress, view.cancel]),
    view.why,
    view.ccell,
    view.downloads,
    view.picture,
    view.console = element('details', { className: 'console' }, [
      element('summary', { textContent: 'Transcript (the program\'s console)' }),
      view.transcript]),
    view.errorsBox,
  ]);
  view.root.setAttribute('aria-label', `Result ${run.number}: ${run.file.name}`);
  return view;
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
  const axes = mapAxes(record, Number(run.side));
  const canvases = [0, 1, 2, 3].map(() => element('canvas'));
  canvases.forEach((canvas, n) => canvas.setAttribute('aria-label', [
    'On-axis EZ / EMAX against z', 'EZ / EMAX in the plane x = 0',
    'Transverse E through the axis', 'Transverse B through the axis'][n]));
  const title = [binary.name, `table ${run.file.name}`, `side ${run.side}`].join('   ·   ');
  run.view.picture.replaceChildren(element('h3', { textContent: title }), ...canvases);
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

// The pictures follow the width of the window.
let redrawing = null;
window.addEventListener('resize', () => {
  clearTimeout(redrawing);
  redrawing = setTimeout(() => {
    for (const root of elements.results.querySelectorAll('.result[data-state="converted"]')) {
      if (root.run && root.run.draw) root.run.draw();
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
