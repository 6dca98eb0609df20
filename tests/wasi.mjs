// Runs a WASI (preview 1) program under node with this process's standard
// streams, and exits with its status: node wasi.mjs PROGRAM.wasm [ARGS...]
import { fstatSync, openSync, readFileSync } from "node:fs";
import { setFlagsFromString } from "node:v8";

// V8 would run the search, one long call, in its baseline tier throughout,
// which takes half as long again: optimized from the start instead.
setFlagsFromString("--no-liftoff");
// node:wasi is experimental and says so on standard error, which is the
// program's: that one warning is not passed on.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...rest) =>
  rest[0] === "ExperimentalWarning" || (rest[0] && rest[0].type === "ExperimentalWarning")
    ? undefined : emitWarning.call(process, warning, ...rest);
const { WASI } = await import("node:wasi");

// node:wasi reads descriptor 0 as it is, and one that is non-blocking (a
// pipe or terminal that a node process has taken) fails a read that must
// wait: the program's input is opened anew, which blocks. A file keeps its
// place, and what cannot be opened anew (a socket) stays as it is.
function input() {
  try {
    return fstatSync(0).isFile() ? 0 : openSync("/dev/stdin");
  } catch {
    return 0;
  }
}

const wasi = new WASI({ version: "preview1", args: process.argv.slice(2), stdin: input() });
const { instance } = await WebAssembly.instantiate(readFileSync(process.argv[2]),
  wasi.getImportObject());
process.exitCode = wasi.start(instance);
