// The page as a terminal: what the program writes, read as ISO 8859-2, and
// each line typed, echoed where it was typed and sent to the program, which
// runs in a worker (host.js and worker.js). The page holds all of it:
// nothing is fetched, so it works from disk and offline. The scripts keep
// to ECMAScript 2015, which the old tablets that schools keep know.
"use strict";

// "The program has ended." and with a status other than 0; a crash.
const ENDED = "A program véget ért.";
const endedWith = (status) => `A program véget ért (kilépési állapot: ${status}).`;
const BROKE = "A program váratlanul leállt.";

const byId = (id) => document.getElementById(id);
const line = byId("line"), input = byId("input");
// The current run's output and end line; earlier runs stay above them.
let output = byId("output"), ended = byId("ended");
const eof = byId("eof"), restart = byId("restart");

// The module, in base64, which a loop decodes in milliseconds.
const moduleText = atob(byId("module").textContent);
const moduleBytes = new Uint8Array(moduleText.length);
for (let i = 0; i < moduleText.length; i++)
  moduleBytes[i] = moduleText.charCodeAt(i);
const module = WebAssembly.compile(moduleBytes);
// A worker's script from the page itself, which works from disk too: the
// host, then the worker's own part.
const workerUrl = URL.createObjectURL(new Blob(
  [byId("host").textContent, byId("worker").textContent], { type: "text/javascript" }));

// The bytes of a typed line: each character's in ISO 8859-2, "?" for one it lacks.
const latin2 = new Map(Array.from(
  new TextDecoder("iso-8859-2").decode(Uint8Array.from({ length: 256 }, (_, i) => i)),
  (c, i) => [c, i]));
const encode = (text) => Uint8Array.from(text, (c) => (latin2.has(c) ? latin2.get(c) : 0x3f));

let worker = null;

function start() {
  if (!ended.hidden) {
    output.removeAttribute("id");
    ended.removeAttribute("id");
    output = ended.parentNode.appendChild(output.cloneNode(false));
    output.id = "output";
    ended = ended.parentNode.appendChild(ended.cloneNode(false));
    ended.id = "ended";
  }
  ended.hidden = restart.hidden = true;
  line.hidden = input.disabled = eof.disabled = false;
  input.focus();
  const decoders = { 1: new TextDecoder("iso-8859-2"), 2: new TextDecoder("iso-8859-2") };
  worker = new Worker(workerUrl);
  worker.onmessage = ({ data }) => {
    if ("exit" in data)
      finish(data.exit === 0 ? ENDED : endedWith(data.exit));
    else if ("fd" in data)
      show(decoders[data.fd].decode(data.bytes, { stream: true }), data.fd === 2 ? "error" : "");
  };
  worker.onerror = (e) => {
    console.error(e.message);
    finish(BROKE);
  };
  module.then((m) => worker.postMessage(m), worker.onerror);
}

// Standard output as plain text; standard error and what was typed marked.
function show(text, kind) {
  if (kind) {
    const span = document.createElement("span");
    span.className = kind;
    span.textContent = text;
    output.append(span);
  } else if (output.lastChild && output.lastChild.nodeType === Node.TEXT_NODE) {
    output.lastChild.appendData(text);
  } else {
    output.append(text);
  }
  line.scrollIntoView({ block: "nearest" });
}

// Typed ahead while the program computes, a line waits in the worker.
function send(text) {
  show(text, "typed");
  worker.postMessage(encode(text));
}

// What is typed so far goes as it is, and then the end of input.
function endInput() {
  if (input.value)
    send(input.value);
  input.value = "";
  worker.postMessage(null);
  input.disabled = eof.disabled = true;
}

function finish(text) {
  worker.terminate();
  ended.textContent = text;
  ended.hidden = restart.hidden = false;
  line.hidden = true;
  restart.focus();
}

line.addEventListener("submit", (e) => {
  e.preventDefault();
  send(input.value + "\n");
  input.value = "";
});
input.addEventListener("keydown", (e) => {
  if (e.ctrlKey && e.key.toLowerCase() === "d") {
    e.preventDefault();
    endInput();
  }
});
eof.addEventListener("click", endInput);
restart.addEventListener("click", start);
start();
