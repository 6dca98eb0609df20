// Runs the page's program under node with this process's standard streams,
// and exits with its status: node wasi.mjs PAGE.html. The module and its
// host (web/host.js) are taken out of the page, so that what runs is what
// the page ships, fed as the page feeds it: input as it comes, a read with
// none given leaving the program until more comes. What node alone needs
// is here: its descriptors and the exit status.
import { read, readFileSync, writeSync } from "node:fs";
import { runInThisContext } from "node:vm";
import { setFlagsFromString } from "node:v8";

// The module compiled once, optimized, before it runs: in the baseline
// tier V8 would optimize it later, while a huge input is read, and hold
// some 4 MiB more than a short run does, which the transcripts would count
// as the program's. The page's browser starts in the baseline tier, which
// the benchmark measures there.
setFlagsFromString("--no-liftoff");
// The host's read, called for each kilobyte of a huge input, would be
// optimized as it runs, which holds some 3 MiB meanwhile that the
// transcripts would count as the program's: the script stays in V8's
// first tiers instead, which costs no time that shows.
setFlagsFromString("--no-opt");

const page = process.argv[2];
if (process.argv.length !== 3 || !page.endsWith(".html")) {
  console.error("usage: node tests/wasi.mjs PAGE.html");
  process.exit(2);
}
const html = readFileSync(page, "utf8");
// The text of the page's script element of this id.
function script(id) {
  const found = html.match(new RegExp(`<script id="${id}"[^>]*>([^]*?)</script>`));
  if (!found)
    throw new Error(`${page} holds no script "${id}"`);
  return found[1];
}
runInThisContext(script("host"), { filename: `${page}: host.js` });
// In base64, decoded as strictly as the page does it.
const module = await WebAssembly.compile(Buffer.from(atob(script("module")), "latin1"));

const program = globalThis.wasiHost({
  // Whole, or the name of the error that stopped it.
  write(fd, bytes) {
    try {
      for (let at = 0; at < bytes.length;)
        at += writeSync(fd, bytes, at);
    } catch (e) {
      return e.code;
    }
  },
  waiting() {},
  exit(status) {
    process.exit(status);
  },
});

// Standard input in chunks as they come, each read in a thread of node's
// while the program waits. The program has taken all of a chunk when
// give() returns (it waits for more again, or it has ended), so that one
// buffer serves every read.
const chunk = new Uint8Array(65536);
function feed() {
  read(0, chunk, 0, chunk.length, null, (error, n) => {
    if (error) {
      program.end(error.code);
    } else if (n === 0) {
      program.end();
    } else {
      program.give(chunk.subarray(0, n));
      feed();
    }
  });
}

program.start(module);
feed();
