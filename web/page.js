// The page as a terminal: what the program writes, read as ISO 8859-2, and
// each line typed, echoed where it was typed and sent to the program, which
// runs in a worker (host.js and worker.js). The page holds all of it:
// nothing is fetched, so it works from disk and offline. The scripts keep
// to ECMAScript 2015, which the old tablets that schools keep know.
"use strict";

// The page's own words stand as data in the page (web/osztok.html.in),
// where the tests read them too.
const WORDS = JSON.parse(document.getElementById("words").textContent);
const endedWith = (status) => WORDS.ENDED_WITH.replace("{status}", status);

// A status shown at once would flash up, and be spoken, after each answer.
const WORKING_AFTER = 300; // ms
// The most of the program's output spoken at once, in characters.
const SPOKEN = 2000;
// Characters of the output laid out together (see settle), and of one of
// its texts: WebKit took seconds to lay out a paste's echo as one text.
const BLOCK = 4096, PART = 512;
// The most characters of output shown at one frame (see flush).
const FRAME = 16384;
// A program not started by then, with no error either, cannot run here.
const START_WITHIN = 5000; // ms
// How long what the page speaks stays after it last changed: a screen
// reader has it by then, and one reading the page through would read it
// again after the transcript.
const SPOKEN_FOR = 3000; // ms

// The text that says the page cannot run the program stands in the page
// for a browser whose script fails; one that runs it hides the text while
// the program starts, and removes it once the program runs. One with no
// script at all has its own text (noscript).
const root = document.documentElement;
root.classList.add("starting");
const late = setTimeout(cannotStart, START_WITHIN);

const byId = (id) => document.getElementById(id);
const line = byId("line"), input = byId("input"), sendButton = byId("send");
// The current run's output and end line; earlier runs stay above them.
let output = byId("output"), ended = byId("ended");
const ending = byId("ending"), eof = byId("eof"), restart = byId("restart");
const status = byId("status"), cannot = byId("cannot"), reason = byId("reason");
// For a screen reader: what the program asks, the last line of a run, and
// what the program writes, spoken once; the typed echo is not.
const asks = byId("asks"), last = byId("last"), spoken = byId("spoken");

// The module, in base64, which a loop decodes in milliseconds. A browser
// without WebAssembly rejects the promise, as one that refuses it does.
const moduleText = atob(byId("module").textContent);
const moduleBytes = new Uint8Array(moduleText.length);
for (let i = 0; i < moduleText.length; i++)
  moduleBytes[i] = moduleText.charCodeAt(i);
const module = new Promise((resolve) => resolve(WebAssembly.compile(moduleBytes)));
// A worker's script from the page itself, which works from disk too: the
// host, then the worker's own part.
const workerUrl = URL.createObjectURL(new Blob(
  [byId("host").textContent, byId("worker").textContent], { type: "text/javascript" }));

// The bytes of a typed line: each character's in ISO 8859-2, "?" for one it lacks.
const latin2 = new Map(Array.from(
  new TextDecoder("iso-8859-2").decode(Uint8Array.from({ length: 256 }, (_, i) => i)),
  (c, i) => [c, i]));
const encode = (text) => Uint8Array.from(text, (c) => (latin2.has(c) ? latin2.get(c) : 0x3f));

let worker = null, running = false;
// What is still to be shown, as [text, kind] pairs, once a frame: a page
// laid out again for each of a long paste's thousands of answers freezes.
let pending = [], frame = 0;
// The line the program has written last, which it asks with.
let tail = "";
let busy = 0;
// The end of what the program wrote that may be the start of „A(z)” and
// its number, held until the rest comes: a write may stop anywhere.
let held = "";
// Why the worker would not start: the browser's message, null until then,
// "" for none; and the rule of a policy that refused it, which the
// browsers say in an event of their own, Chromium's and Firefox's error
// event having no message, WebKit's one that names no rule.
let noWorker = null, refusal = "";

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
  line.hidden = ending.hidden = input.disabled = sendButton.disabled = eof.disabled = false;
  input.focus();
  tail = asks.textContent = "";
  const decoders = { 1: new TextDecoder("iso-8859-2"), 2: new TextDecoder("iso-8859-2") };
  try {
    worker = new Worker(workerUrl);
  } catch (e) {
    // WebKit refuses it here, where the others send an error event.
    workerFailed(e.message);
    return;
  }
  worker.onmessage = ({ data }) => {
    started();
    if (data.fd === 1) {
      written(decoders[1].decode(data.bytes, { stream: true }));
      return;
    }
    release();
    if ("exit" in data)
      finish(data.exit === 0 ? WORDS.ENDED : endedWith(data.exit));
    else if (data.waiting)
      asked();
    else if ("fd" in data)
      show(decoders[data.fd].decode(data.bytes, { stream: true }), "error");
  };
  worker.onerror = (e) => {
    if (!running) {
      if (e.message)
        cannotRun(WORDS.REASON + e.message);
      else
        workerFailed("");
      return;
    }
    release();
    console.error(e.message);
    finish(WORDS.BROKE);
  };
  module.then((m) => worker.postMessage(m), (e) => cannotRun(WORDS.REASON + e.message));
}

function started() {
  if (running)
    return;
  running = true;
  clearTimeout(late);
  if (document.activeElement === cannot)
    input.focus();
  cannot.hidden = true;
  root.classList.remove("starting");
}

// The text that says the page cannot run the program comes into sight,
// which a screen reader announces (it is an alert), and takes the focus.
function cannotStart() {
  clearTimeout(late);
  root.classList.remove("starting");
  cannot.focus();
}

function cannotRun(why) {
  if (worker)
    worker.terminate();
  line.hidden = ending.hidden = true;
  reason.textContent = why;
  reason.hidden = false;
  cannotStart();
}

function workerFailed(message) {
  noWorker = message;
  cannotRun(whyNoWorker());
}

function whyNoWorker() {
  return [WORDS.NO_WORKER, refusal, noWorker && WORDS.REASON + noWorker]
    .filter((part) => part).join(" ");
}

// The refusal may come after the worker's failure as well as before it.
document.addEventListener("securitypolicyviolation", (e) => {
  if (running || !e.blockedURI.startsWith("blob"))
    return;
  refusal = WORDS.REFUSED.replace("{rule}", e.effectiveDirective || e.violatedDirective);
  if (noWorker !== null)
    reason.textContent = whyNoWorker();
});

// What the program writes on its standard output, with „A(z)” and its
// number kept on one line on the screen: what is copied stays its text.
function written(text) {
  text = held + text;
  const open = text.search(/A(\((z(\)( \d*)?)?)?)?$/);
  held = open < 0 ? "" : text.slice(open);
  text = open < 0 ? text : text.slice(0, open);
  const together = /A\(z\) \d+/g;
  let from = 0;
  for (let m = together.exec(text); m; m = together.exec(text)) {
    if (m.index > from)
      show(text.slice(from, m.index), "");
    show(m[0], "keep");
    from = together.lastIndex;
  }
  if (from < text.length)
    show(text.slice(from), "");
}

// What is held goes out once the program waits, ends, or is typed to.
function release() {
  const text = held;
  held = "";
  if (text)
    show(text, "");
}

// Standard output as plain text; standard error and what was typed marked.
function show(text, kind) {
  const previous = pending[pending.length - 1];
  if (previous && previous[1] === kind)
    previous[0] += text;
  else
    pending.push([text, kind]);
  if (kind !== "typed") {
    const at = text.lastIndexOf("\n");
    tail = at < 0 ? tail + text : text.slice(at + 1);
  }
  if (!frame)
    frame = requestAnimationFrame(flush);
}

// All that is pending, or at a frame (`now` given) FRAME characters of it:
// a browser that falls behind would otherwise take ever more at each
// frame, and each frame longer.
function flush(now) {
  cancelAnimationFrame(frame);
  frame = 0;
  let said = "", room = now === undefined ? Infinity : FRAME;
  const shown = [];
  while (pending.length && room > 0) {
    const [text, kind] = pending[0];
    // What the program writes is cut at a line's end where it can; a
    // marked text stays whole.
    if (text.length > room && !kind) {
      const end = text.lastIndexOf("\n", room - 1) + 1 || room;
      shown.push([text.slice(0, end), kind]);
      pending[0][0] = text.slice(end);
      break;
    }
    shown.push(pending.shift());
    room -= text.length;
  }
  for (const [text, kind] of shown) {
    // A flood comes in pieces that end a line once they are BLOCK long.
    for (let at = 0, end = 0; at < text.length; at = end) {
      end = text.indexOf("\n", at + BLOCK - 1) + 1 || text.length;
      const parts = split(text.slice(at, end));
      if (kind) {
        const span = document.createElement("span");
        span.className = kind;
        span.append(...parts);
        output.append(span);
      } else {
        output.append(...parts);
      }
      settle();
    }
    if (kind !== "typed")
      said += text;
  }
  if (pending.length)
    frame = requestAnimationFrame(flush);
  if (said.trim()) {
    // Of a flood, what a listener can take: its last lines.
    const part = document.createElement("div");
    part.textContent = said.length > SPOKEN
      ? said.slice(said.indexOf("\n", said.length - SPOKEN) + 1) : said;
    spoken.append(part);
    while (spoken.childNodes.length > 4)
      spoken.firstChild.remove();
  }
  (line.hidden ? restart : line).scrollIntoView({ block: "nearest" });
}

// What is written after the output's last block becomes a block of its own
// once it is BLOCK characters long and ends a line: a frame then lays out
// the last lines alone, where a paste's answers as one text, a million
// pixels tall on a phone, took up to a second a frame in Chromium and
// WebKit. Its text, and what is copied, stay the same.
function settle() {
  const tail = [];
  let length = 0;
  for (let node = output.lastChild; node && !isBlock(node); node = node.previousSibling) {
    tail.unshift(node);
    length += node.textContent.length;
  }
  if (length < BLOCK || !tail[tail.length - 1].textContent.endsWith("\n"))
    return;
  const block = document.createElement("span");
  block.style.display = "block";
  block.append(...tail);
  output.append(block);
}

const isBlock = (node) => node.nodeType === Node.ELEMENT_NODE && node.style.display === "block";

// Texts of PART characters at most; a character of two UTF-16 units stays
// whole.
function split(text) {
  const parts = [];
  for (let at = 0, end = 0; at < text.length; at = end) {
    end = Math.min(at + PART, text.length);
    if (end < text.length && /[\ud800-\udbff]/.test(text[end - 1]))
      end--;
    parts.push(text.slice(at, end));
  }
  return parts;
}

// The status says the program computes, unless it asks again soon.
function working() {
  clearTimeout(busy);
  asks.textContent = "";
  busy = setTimeout(() => {
    status.textContent = WORDS.WORKING;
  }, WORKING_AFTER);
}

function asked() {
  clearTimeout(busy);
  status.textContent = "";
  asks.textContent = tail.trim();
}

// Typed ahead while the program computes, a line waits in the worker;
// its echo is shown at once.
function send(text) {
  release();
  show(text, "typed");
  flush();
  worker.postMessage(encode(text));
  working();
}

// What is typed so far goes as a line of its own, and then the end of input.
function endInput() {
  if (input.value)
    send(input.value + "\n");
  input.value = "";
  worker.postMessage(null);
  working();
  input.disabled = sendButton.disabled = eof.disabled = true;
}

function finish(text) {
  worker.terminate();
  flush();
  asked();
  // Focus on the restart button cuts what a screen reader says: the
  // button repeats the last line and the end.
  const lines = output.textContent.split("\n").filter((l) => l.trim());
  last.textContent = lines.length ? lines[lines.length - 1] : "";
  ended.textContent = text;
  ended.hidden = restart.hidden = false;
  line.hidden = ending.hidden = true;
  restart.focus();
}

line.addEventListener("submit", (e) => {
  e.preventDefault();
  send(input.value + "\n");
  input.value = "";
  input.focus();
});
input.addEventListener("keydown", (e) => {
  if (e.ctrlKey && e.key.toLowerCase() === "d") {
    e.preventDefault();
    endInput();
  }
});
eof.addEventListener("click", endInput);
restart.addEventListener("click", start);
// What the page spoke, gone once spoken.
let hush = 0;
new MutationObserver(() => {
  clearTimeout(hush);
  hush = setTimeout(() => { spoken.textContent = ""; }, SPOKEN_FOR);
}).observe(spoken, { childList: true });
start();
