// The program, in a worker of its own so that the page answers while it
// computes. It gets the imports it has, no more: standard input, output
// and error as a terminal, no environment, and EBADF for any other file.
// A read with no line typed yet leaves the program through asyncify and
// resumes it when the page sends one: bytes, or null at the end of input.
"use strict";

const SUCCESS = 0, BADF = 8, SPIPE = 70; // WASI's errno values
const CHARACTER_DEVICE = 2, FD_READ = 2, FD_WRITE = 64; // and fdstat's
// Where asyncify keeps the frames it saves, a few calls' worth: below the
// module's data, which the build puts at 4096 (cmake/web.cmake).
const FRAMES = 16, FRAMES_END = 4096;

let program = null;
const open = new Set([0, 1, 2]);
const typed = [];
let ended = false;
let waiting = false;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

onmessage = ({ data }) => {
  if (data instanceof WebAssembly.Module) {
    program = new WebAssembly.Instance(data, { wasi_snapshot_preview1: wasi }).exports;
    run();
    return;
  }
  if (data === null)
    ended = true;
  else
    typed.push(data);
  if (waiting) {
    program.asyncify_start_rewind(FRAMES);
    run();
  }
};

// Runs the program until it ends or waits for a line.
function run() {
  try {
    program._start();
  } catch (e) {
    if (!(e instanceof Exit))
      throw e;
    postMessage({ exit: e.status });
    return;
  }
  if (waiting)
    program.asyncify_stop_unwind();
  else
    postMessage({ exit: 0 });
}

const memory = () => new DataView(program.memory.buffer);

// The byte ranges that an iovec array at `iovs` describes.
function* buffers(iovs, count) {
  const view = memory();
  for (let i = 0; i < count; i++) {
    const at = view.getUint32(iovs + 8 * i, true);
    yield new Uint8Array(program.memory.buffer, at, view.getUint32(iovs + 8 * i + 4, true));
  }
}

const wasi = {
  fd_read(fd, iovs, count, nread) {
    if (fd !== 0 || !open.has(fd))
      return BADF;
    if (waiting) { // back from the wait, with a line or the end
      program.asyncify_stop_rewind();
      waiting = false;
    } else if (!typed.length && !ended) {
      const view = memory();
      view.setUint32(FRAMES, FRAMES + 8, true);
      view.setUint32(FRAMES + 4, FRAMES_END, true);
      program.asyncify_start_unwind(FRAMES);
      waiting = true;
      postMessage({ waiting: true }); // the program asks: the page says so
      return SUCCESS;
    }
    let n = 0;
    for (const buffer of buffers(iovs, count)) {
      let at = 0;
      while (at < buffer.length && typed.length) {
        const line = typed[0];
        const part = line.subarray(0, buffer.length - at);
        buffer.set(part, at);
        at += part.length;
        if (part.length === line.length)
          typed.shift();
        else
          typed[0] = line.subarray(part.length);
      }
      n += at;
    }
    memory().setUint32(nread, n, true);
    return SUCCESS;
  },
  fd_write(fd, iovs, count, nwritten) {
    if (fd === 0 || !open.has(fd))
      return BADF;
    const parts = [...buffers(iovs, count)];
    const bytes = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    memory().setUint32(nwritten, bytes.length, true);
    postMessage({ fd, bytes }, [bytes.buffer]);
    return SUCCESS;
  },
  fd_fdstat_get(fd, stat) {
    if (!open.has(fd))
      return BADF;
    const view = memory();
    new Uint8Array(program.memory.buffer, stat, 24).fill(0);
    view.setUint8(stat, CHARACTER_DEVICE);
    view.setUint32(stat + 8, fd === 0 ? FD_READ : FD_WRITE, true); // of 64 bits
    return SUCCESS;
  },
  fd_seek(fd) {
    return open.has(fd) ? SPIPE : BADF;
  },
  fd_close(fd) {
    return open.delete(fd) ? SUCCESS : BADF;
  },
  environ_sizes_get(count, size) {
    const view = memory();
    view.setUint32(count, 0, true);
    view.setUint32(size, 0, true);
    return SUCCESS;
  },
  environ_get() {
    return SUCCESS;
  },
  proc_exit(status) {
    throw new Exit(status);
  },
};
