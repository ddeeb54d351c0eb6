// Run before the node module's main: the program reads one environment variable, TMPDIR
// (the folder of its scratch file), which emscripten's runtime does not take from the
// process by itself. The runtime copies the value's characters as bytes, so it is handed
// the UTF-8 bytes of the name, one character each.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = process.env['TMPDIR'];
  if (folder !== undefined) ENV['TMPDIR'] = Buffer.from(folder, 'utf8').toString('latin1');
});
