// Run before the node module's main, to make node's process look to the program as a
// native process does.
//
// The raw bytes of the command line and the environment, where Linux shows them: node gives
// both only as text, with U+FFFD in place of each byte that is not UTF-8.
function rawProcessStrings(file) {
  try {
    var bytes = require('fs').readFileSync(file);
    var strings = [];
    for (var start = 0, end; start < bytes.length; start = end + 1) {
      end = bytes.indexOf(0, start);
      if (end < 0) end = bytes.length;
      strings.push(bytes.subarray(start, end));
    }
    return strings;
  } catch (e) {
    return null;
  }
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The program reads one environment variable, TMPDIR (the folder of its scratch file),
  // which emscripten's runtime does not take from the process by itself. The runtime copies
  // the value's characters as bytes, so it is handed the bytes of the name, one character
  // each: its raw bytes where Linux shows them, so that a name that is not UTF-8 stays itself
  // (and the program says it cannot open it) rather than naming another folder.
  var folder = process.env['TMPDIR'];
  if (folder === undefined) return;
  var bytes = Buffer.from(folder, 'utf8');
  var environment = rawProcessStrings('/proc/self/environ');
  if (environment !== null) {
    environment.forEach(function (entry) {
      if (entry.subarray(0, 7).toString('latin1') === 'TMPDIR=') bytes = entry.subarray(7);
    });
  }
  ENV['TMPDIR'] = bytes.toString('latin1');
});

Module['onRuntimeInitialized'] = function () {
  // An argument that is not UTF-8 reaches the module as other bytes, and so would name
  // another file; emscripten's files take only names in UTF-8 anyway. The run stops with a
  // plain line instead, as the program stops for a table it cannot open.
  var command = rawProcessStrings('/proc/self/cmdline');
  var given = process.argv.length - 2;
  if (command !== null && command.length >= given) {
    var raw = command.slice(command.length - given);
    for (var i = 0; i < given; ++i) {
      if (!raw[i].equals(Buffer.from(process.argv[i + 2], 'utf8'))) {
        process.stderr.write(Buffer.concat([
          Buffer.from('cavmap: the argument "'), raw[i],
          Buffer.from('" is not UTF-8, and the module under node takes only names in UTF-8 '
                      + '(the Linux program takes it)\n')]));
        process.exit(2);
      }
    }
  }
  // The standard channels are the module's as node hands them over. Node opens /dev/null
  // for reading and writing in place of a channel that was closed when it started, and that
  // cannot be told from a /dev/null opened so on purpose (a shell's 1<>/dev/null, Python's
  // subprocess.DEVNULL), which the Linux program writes to like any device: every such
  // channel is taken as open.
  // Emscripten's node files take every opened file for one that can be read at an offset:
  // a pipe or device is read and written in sequence, as the system itself does it.
  var open = FS.open;
  FS.open = function () {
    var stream = open.apply(this, arguments);
    if (stream && stream.nfd !== undefined && !stream.stream_ops &&
        !require('fs').fstatSync(stream.nfd).isFile()) {
      stream.seekable = false;
    }
    return stream;
  };
};
