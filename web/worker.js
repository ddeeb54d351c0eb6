// The worker of one run: the page hands it a table and the answers, and it runs the program
// on them as the command line `cavmap --side SIDE --offset OFFSET [--output MAPS] -- NAME`
// would, then the check on the maps and record just made (`cavmap-check MAPS.bfm ...`, MAPS
// being NAME when the page names the maps after the table); or it hands it a map
// with its record and table, and the worker checks them. Each program runs in an instance of
// its own of the page's one module, with its own in-memory files. The worker sends back, as
// they come, the bytes the converter writes on its standard output and error; at the end of
// the conversion its exit status and, after a completed one, the maps and their record; at
// the end of the check its report, its JSON and its status. The page ends the worker then,
// or to cancel the run.
//
// createCavmapModule, the module's factory, comes before this script in the worker's source.
'use strict';

// Where the table and the maps lie in the module's file system.
const RUN_FOLDER = '/run';

// The standard streams as devices of the module's file system. Each write the program makes
// arrives whole, so the page sees the transcript grow line by line and token by token.
function attachConsole(FS, onOutput, onError) {
  const device = (major, name, onBytes) => {
    const id = FS.makedev(major, 0);
    FS.registerDevice(id, {
      read: () => 0,
      write: (stream, buffer, offset, length) => {
        // A copy of the bytes, whatever the kind of the module's view of its memory.
        onBytes(new Uint8Array(buffer.subarray(offset, offset + length)));
        return length;
      },
    });
    FS.mkdev('/dev/' + name, id);
  };
  device(100, 'cavmap-output', onOutput);
  device(101, 'cavmap-error', onError);
  // Opened in this order they become descriptors 0, 1 and 2. Standard input is empty: the
  // answers come on the command line. Output and error are marked as a terminal, so that
  // the program hands over each line as it ends, as it does for a person at a terminal
  // (the bytes are the same either way; only when they come differs).
  FS.open('/dev/null', 'r');
  FS.open('/dev/cavmap-output', 'w').tty = {};
  FS.open('/dev/cavmap-error', 'w').tty = {};
}

function sendBytes(kind, bytes) {
  self.postMessage({ kind, bytes }, [bytes.buffer]);
}

// The files a completed conversion leaves beside the table, under the names the program
// gives them: the binary map, the text map and the record of the binary map. The module is
// done with once the run has ended, so each file's own storage is used as it is, without a
// copy (where that storage cannot be found, the file is read as usual).
function mapsOf(FS, name) {
  const maps = [];
  for (const mapName of [name + '.bfm', name + '.asc', name + '.bfm.json']) {
    const path = RUN_FOLDER + '/' + mapName;
    if (!FS.analyzePath(path).exists) continue;
    const node = FS.lookupPath(path).node;
    const bytes = node.contents instanceof Uint8Array && Number.isInteger(node.usedBytes)
      ? node.contents.subarray(0, node.usedBytes)
      : FS.readFile(path);
    maps.push({ name: mapName, bytes });
  }
  return maps;
}

// Two habits of the runtime's in-memory file system cost most of a run's time, and are
// changed here where they can be found (the runtime of another emscripten may differ; it is
// then only slower):
// - it copies between the module's memory, seen as signed bytes, and a file's unsigned bytes
//   one byte at a time (a copy between typed arrays of different types converts each
//   element): the module's memory is handed to it as unsigned bytes, which it copies whole;
// - it grows a file by an eighth at a time once it is beyond 1 MB, which for the 12.8 MB
//   text map is twenty copies of an ever larger buffer: a file grows by doubling up to
//   1 MB and then at once to 16 MB, which holds either map (memory that is never written
//   costs nothing), doubling again beyond.
const LARGE_FILE = 1 << 20;
const MAP_STORAGE = 16 << 20;

function tuneMemoryFiles(FS) {
  const memfs = FS.filesystems && FS.filesystems.MEMFS;
  const fileStream = memfs && memfs.ops_table && memfs.ops_table.file && memfs.ops_table.file.stream;
  if (!fileStream || typeof memfs.expandFileStorage !== 'function') return;
  const asBytes = (view) =>
    view instanceof Int8Array ? new Uint8Array(view.buffer, view.byteOffset, view.length) : view;
  for (const name of ['read', 'write']) {
    const original = fileStream[name];
    fileStream[name] = (stream, buffer, ...rest) => original(stream, asBytes(buffer), ...rest);
  }
  memfs.expandFileStorage = (node, wanted) => {
    const capacity = node.contents ? node.contents.length : 0;
    if (capacity >= wanted) return;
    const doubled = capacity < LARGE_FILE ? 2 * capacity : Math.max(2 * capacity, MAP_STORAGE);
    const contents = new Uint8Array(Math.max(wanted, doubled, 256));
    if (node.usedBytes > 0) contents.set(asBytes(node.contents).subarray(0, node.usedBytes));
    node.contents = contents;
  };
}

// The module is compiled once, for the converter's instance, and that compiled module is
// instantiated again for the check, which then also runs the code the engine has optimised
// meanwhile. The runtime compiles its module itself; the first compilation it asks for is
// kept here.
const compiledModule = new Promise((resolve, reject) => {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function keepModule(source, imports) {
    WebAssembly.instantiate = instantiate;
    const result = instantiate.call(WebAssembly, source, imports);
    result.then((made) => resolve(made.module), reject);
    return result;
  };
});
compiledModule.catch(() => {});

// An instance of the module whose standard output and error go to the given callbacks; an
// instance of the module compiled before, where `compiled` gives it.
function newInstance(onOutput, onError, compiled = null) {
  const settings = {
    noInitialRun: true,
    noFSInit: true,
    preRun: [(m) => attachConsole(m.FS, onOutput, onError)],
    // The programs' own words go to their standard streams; the runtime's would only be
    // about the runtime.
    print: () => {},
    printErr: () => {},
  };
  if (compiled) {
    settings.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    };
  }
  return createCavmapModule(settings);
}

// The converter's instance is made as soon as the worker starts, before its run comes: the
// page keeps a worker ready, so a run begins at once. The check's instance follows it, ready
// by the time the conversion ends. Its console is gathered whole: the report is shown when
// the check has ended.
const checkConsole = { output: [], error: [] };
const converterReady = newInstance((bytes) => sendBytes('output', bytes),
                                   (bytes) => sendBytes('error', bytes));
// (A runtime that compiled otherwise, and left nothing kept, has the check compile again.)
const checkReady = converterReady.then(() => Promise.race([compiledModule, null]))
  .catch(() => null).then((compiled) =>
  newInstance((bytes) => checkConsole.output.push(bytes), (bytes) => checkConsole.error.push(bytes),
              compiled));
// An instance that cannot be made is reported when its run comes.
converterReady.catch(() => {});
checkReady.catch(() => {});

const CHECK_FOLDER = '/check';
const CHECK_JSON = CHECK_FOLDER + '/.check.json';

function reason(failure) {
  return String((failure && failure.message) || failure);
}

// cavmap-check MAP OPTIONS... in its own instance over the given files, its JSON written to
// a file beside its report on standard output. Sends the report, the JSON, standard error
// and the status, and how long the check took.
async function check(files, { mapName, options }) {
  const started = performance.now();
  const ended = (result) => self.postMessage({
    kind: 'checked', mapName, options, milliseconds: performance.now() - started, ...result });
  let module;
  try {
    module = await checkReady;
  } catch (failure) {
    ended({ status: 1, crash: `the check cannot start in this browser: ${reason(failure)}`,
            report: '', errors: '', json: null });
    return;
  }
  const FS = module.FS;
  tuneMemoryFiles(FS);
  FS.mkdir(CHECK_FOLDER);
  for (const { name, bytes } of files) FS.writeFile(CHECK_FOLDER + '/' + name, bytes);
  FS.chdir(CHECK_FOLDER);
  let status;
  let crash = null;
  try {
    status = module.callMain(['cavmap-check', mapName, ...options, '--json-file', CHECK_JSON]);
  } catch (failure) {
    status = 1;
    crash = reason(failure);
  }
  const text = (chunks) => {
    const decoder = new TextDecoder();
    return chunks.map((bytes) => decoder.decode(bytes, { stream: true })).join('') + decoder.decode();
  };
  const json = FS.analyzePath(CHECK_JSON).exists ? FS.readFile(CHECK_JSON, { encoding: 'utf8' }) : null;
  ended({ status, crash, report: text(checkConsole.output), errors: text(checkConsole.error), json });
}

async function convert({ name, table, side, offset, output, check: checking }) {
  let module;
  try {
    module = await converterReady;
  } catch (failure) {
    self.postMessage({ kind: 'unavailable', reason: reason(failure) });
    return;
  }
  const FS = module.FS;
  tuneMemoryFiles(FS);
  FS.mkdir(RUN_FOLDER);
  FS.writeFile(RUN_FOLDER + '/' + name, table);
  FS.chdir(RUN_FOLDER);
  let status;
  let crash = null;
  try {
    const naming = output ? ['--output', output] : [];
    status = module.callMain(['cavmap', '--side', side, '--offset', offset, ...naming, '--', name]);
  } catch (failure) {
    // The runtime aborted (memory exhausted, an abort of the program's own): the run ends
    // with the fatal report's status and the runtime's reason.
    status = 1;
    crash = reason(failure);
  }
  const maps = status === 0 && !crash ? mapsOf(FS, output || name) : [];
  // What the check reads, copied before the maps' storage goes to the page: the binary map,
  // its record and the table (the text map is not needed).
  const forCheck = maps.length
    ? [{ name, bytes: table }, ...maps.filter((map) => !map.name.endsWith('.asc'))
      .map((map) => ({ name: map.name, bytes: map.bytes.slice() }))]
    : [];
  // The maps' storage goes to the page as it is: the worker is done with it. Storage that
  // cannot be handed over (were a file to lie in the module's own memory) is copied.
  const message = { kind: 'done', status, crash, maps };
  try {
    self.postMessage(message, [...new Set(maps.map((map) => map.bytes.buffer))]);
  } catch {
    self.postMessage(message);
  }
  if (forCheck.length) await check(forCheck, checking);
}

self.onmessage = (event) => {
  const job = event.data;
  if (job.job === 'check') check(job.files, job.check);
  else convert(job);
};
