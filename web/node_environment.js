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

// The length of the well-formed UTF-8 sequence at `at`, or 0 when none starts there (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
function utf8Sequence(bytes, at) {
  var lead = bytes[at];
  if (lead < 0x80) return 1;
  var size = 0, low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead === 0xE0) low = 0xA0;
    if (lead === 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead === 0xF0) low = 0x90;
    if (lead === 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + size > bytes.length || bytes[at + 1] < low || bytes[at + 1] > high) return 0;
  for (var i = 2; i < size; ++i) {
    if (bytes[at + i] < 0x80 || bytes[at + i] > 0xBF) return 0;
  }
  return size;
}

// The bytes as text, each byte that is not part of UTF-8 shown as \xE9, as the programs
// show such a byte of a name.
function shownAsText(bytes) {
  var text = '';
  for (var at = 0; at < bytes.length;) {
    var size = utf8Sequence(bytes, at);
    if (size === 0) {
      text += '\\x' + (bytes[at] < 16 ? '0' : '') + bytes[at].toString(16).toUpperCase();
      at += 1;
    } else {
      text += bytes.subarray(at, at + size).toString('utf8');
      at += size;
    }
  }
  return text;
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
        var program = require('path').basename(process.argv[1], '.js');
        process.stderr.write(program + ': the argument "' + shownAsText(raw[i])
                             + '" is not UTF-8, and the module under node takes only names in '
                             + 'UTF-8 (the Linux program takes it)\n');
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
