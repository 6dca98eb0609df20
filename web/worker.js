// The program, in a worker of its own so that the page answers while it
// computes, through the host (host.js, which comes first in this script)
// with the page as its terminal. The page sends the module, then each line
// typed as bytes, and null at the end of input; the worker posts
// { fd, bytes } for each write, { waiting: true } each time the program
// waits for a line with none typed, and { exit: status } at the end.
"use strict";

const program = wasiHost({
  write(fd, bytes) {
    postMessage({ fd, bytes }, [bytes.buffer]);
  },
  waiting() {
    postMessage({ waiting: true });
  },
  exit(status) {
    postMessage({ exit: status });
  },
});

onmessage = ({ data }) => {
  if (data instanceof WebAssembly.Module)
    program.start(data);
  else if (data === null)
    program.end();
  else
    program.give(data);
};
