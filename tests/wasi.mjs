// Runs a WASI (preview 1) program under node with this process's standard
// streams, and exits with its status: node wasi.mjs PROGRAM.wasm [ARGS...]
import { fstatSync, openSync, readFileSync } from "node:fs";
import { WASI } from "node:wasi";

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
