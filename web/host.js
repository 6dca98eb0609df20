// The program's host: the one that the page's worker runs (worker.js, in
// the same script after it) and that the tests' runner runs under node
// (tests/wasi.mjs, which takes it out of the page), so that the tests run
// what the page ships. It gives the module the imports it has, no more:
// standard input, output and error as a terminal, no environment, and
// EBADF for any other file. A read with nothing given yet leaves the
// program through asyncify and resumes it once input comes. A classic
// script in ECMAScript 2015, as the page's worker is one.
"use strict";

// WASI's errno values, by the names that a system gives the errors.
const ERRNO = {
  SUCCESS: 0, EAGAIN: 6, EBADF: 8, EFBIG: 22, EIO: 29, EISDIR: 31, ENOSPC: 51, EPIPE: 64,
  ESPIPE: 70,
};
const CHARACTER_DEVICE = 2, FD_READ = 2, FD_WRITE = 64; // fdstat's values
// Where asyncify keeps the frames that it saves, a few calls' worth: from
// here up to the module's data, whose start the module exports.
const FRAMES = 16;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// One run of the program, whose terminal is `io`: write(fd, bytes) writes
// all of them and returns nothing, or the name of the error that stopped
// it ("EPIPE"); waiting() is told each time the program waits for input
// with none given; exit(status) at the end. What comes from the terminal
// goes to give(bytes) as it comes, and then end(), or end(error) with the
// name of the error that a read met.
function wasiHost(io) {
  let program = null;
  const open = new Set([0, 1, 2]);
  const given = [];
  // The errno that a read gets once `given` is empty: none while input may
  // still come, SUCCESS at its end (a read of nothing).
  let over = null;
  let waiting = false;

  // Runs the program until it ends or waits for input.
  function run() {
    try {
      program._start();
    } catch (e) {
      if (!(e instanceof Exit))
        throw e;
      io.exit(e.status);
      return;
    }
    if (waiting) {
      program.asyncify_stop_unwind();
      io.waiting();
    } else {
      io.exit(0);
    }
  }

  function resume() {
    if (waiting) {
      program.asyncify_start_rewind(FRAMES);
      run();
    }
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

  const imports = {
    fd_read(fd, iovs, count, nread) {
      if (fd !== 0 || !open.has(fd))
        return ERRNO.EBADF;
      if (waiting) { // back from the wait, with input or its end
        program.asyncify_stop_rewind();
        waiting = false;
      } else if (!given.length && over === null) {
        const view = memory();
        view.setUint32(FRAMES, FRAMES + 8, true);
        view.setUint32(FRAMES + 4, program.__global_base.value, true);
        program.asyncify_start_unwind(FRAMES);
        waiting = true;
        return ERRNO.SUCCESS;
      }
      if (!given.length && over !== ERRNO.SUCCESS)
        return over;
      let n = 0;
      for (const buffer of buffers(iovs, count)) {
        let at = 0;
        while (at < buffer.length && given.length) {
          const bytes = given[0];
          const part = bytes.subarray(0, buffer.length - at);
          buffer.set(part, at);
          at += part.length;
          if (part.length === bytes.length)
            given.shift();
          else
            given[0] = bytes.subarray(part.length);
        }
        n += at;
      }
      memory().setUint32(nread, n, true);
      return ERRNO.SUCCESS;
    },
    fd_write(fd, iovs, count, nwritten) {
      if (fd === 0 || !open.has(fd))
        return ERRNO.EBADF;
      const parts = [...buffers(iovs, count)];
      const size = parts.reduce((n, part) => n + part.length, 0);
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      const error = io.write(fd, bytes); // which may take the bytes away
      if (error)
        return ERRNO[error] || ERRNO.EIO;
      memory().setUint32(nwritten, size, true);
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get(fd, stat) {
      if (!open.has(fd))
        return ERRNO.EBADF;
      const view = memory();
      new Uint8Array(program.memory.buffer, stat, 24).fill(0);
      view.setUint8(stat, CHARACTER_DEVICE);
      view.setUint32(stat + 8, fd === 0 ? FD_READ : FD_WRITE, true); // of 64 bits
      return ERRNO.SUCCESS;
    },
    fd_seek(fd) {
      return open.has(fd) ? ERRNO.ESPIPE : ERRNO.EBADF;
    },
    fd_close(fd) {
      return open.delete(fd) ? ERRNO.SUCCESS : ERRNO.EBADF;
    },
    environ_sizes_get(count, size) {
      const view = memory();
      view.setUint32(count, 0, true);
      view.setUint32(size, 0, true);
      return ERRNO.SUCCESS;
    },
    environ_get() {
      return ERRNO.SUCCESS;
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };

  return {
    start(module) {
      program = new WebAssembly.Instance(module, { wasi_snapshot_preview1: imports }).exports;
      run();
    },
    give(bytes) {
      if (bytes.length) { // nothing would read as the end
        given.push(bytes);
        resume();
      }
    },
    end(error) {
      over = error ? ERRNO[error] || ERRNO.EIO : ERRNO.SUCCESS;
      resume();
    },
  };
}
