// The worker of one run: the page hands it one table and the answers, and it runs the
// program on them as the command line `cavmap --side SIDE --offset OFFSET -- NAME` would,
// in a module of its own with its own in-memory files. It sends back, as they come, the
// bytes the program writes on its standard output and error, and at the end its exit status
// and, after a completed conversion, the maps and their record. The page ends the worker
// then, or to cancel the run.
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

// The module is made as soon as the worker starts, before its run comes: the page keeps a
// worker ready, so a run begins at once.
const moduleReady = createCavmapModule({
  noInitialRun: true,
  noFSInit: true,
  preRun: [
    (m) => attachConsole(m.FS, (bytes) => sendBytes('output', bytes),
                         (bytes) => sendBytes('error', bytes)),
  ],
  // The program's own words go to its standard streams; the runtime's would only be about
  // the runtime.
  print: () => {},
  printErr: () => {},
});
// A module that cannot be made is reported when the run comes.
moduleReady.catch(() => {});

async function convert({ name, table, side, offset }) {
  let module;
  try {
    module = await moduleReady;
  } catch (failure) {
    self.postMessage({ kind: 'unavailable', reason: String((failure && failure.message) || failure) });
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
    status = module.callMain(['--side', side, '--offset', offset, '--', name]);
  } catch (failure) {
    // The runtime aborted (memory exhausted, an abort of the program's own): the run ends
    // with the fatal report's status and the runtime's reason.
    status = 1;
    crash = String((failure && failure.message) || failure);
  }
  // The maps' storage goes to the page as it is: the worker is done with it. Storage that
  // cannot be handed over (were a file to lie in the module's own memory) is copied.
  const maps = status === 0 ? mapsOf(FS, name) : [];
  const message = { kind: 'done', status, crash, maps };
  try {
    self.postMessage(message, [...new Set(maps.map((map) => map.bytes.buffer))]);
  } catch {
    self.postMessage(message);
  }
}

self.onmessage = (event) => {
  convert(event.data);
};
