// The one judge of the page's runs: every case hands what it expects of a
// run to `judge`, which reads what the page shows of it and gives the
// problems. The python suites have theirs in tests/common.py (`outcome`).
import { sleep, WAIT } from "./time.mjs";

// What the page shows of the current run, read at once: the program's
// output with what was typed, the end line (null while the program runs),
// the status line, and the id of what has the focus.
const state = () => {
  const ended = document.getElementById("ended");
  return { transcript: document.getElementById("output").textContent,
    ended: ended.hidden ? null : ended.textContent,
    status: document.getElementById("status").textContent,
    focus: document.activeElement ? document.activeElement.id : null };
};

// The problems of the run on `page` against `want`, once the page shows
// what `want` says, or shows what can no longer become it, or `wait`
// seconds have passed. Each of `want` is judged only if given:
//   transcript  exactly what the run shows: one that goes past it, or
//               stops short, fails
//   ended       the end line, and then the restart button has the focus;
//               null: the program still runs
//   status      the status line
//   focus       the id of what has the focus
//   quiet       true: nothing fetched beyond the page, and no error on the
//               console (the page's `heard`)
export async function judge(page, want, wait = WAIT) {
  const focus = "focus" in want ? want.focus : typeof want.ended === "string" ? "restart" : undefined;
  const agrees = (got) => (!("transcript" in want) || got.transcript === want.transcript) &&
    (typeof want.ended !== "string" || got.ended === want.ended) &&
    (!("status" in want) || got.status === want.status) && (focus === undefined || got.focus === focus);
  // What cannot become what is wanted: nothing can be taken back.
  const astray = (got) => ("transcript" in want && !want.transcript.startsWith(got.transcript)) ||
    (typeof want.ended === "string" && got.ended !== null && got.ended !== want.ended);
  const reads = ["transcript", "ended", "status", "focus"].some((k) => k in want);
  const by = Date.now() + wait * 1000;
  let got = reads ? await page.run(state) : null;
  while (got && !agrees(got) && !astray(got) && Date.now() < by) {
    await sleep(50);
    got = await page.run(state);
  }
  const problems = [];
  if ("transcript" in want)
    problems.push(...differs(got.transcript, want.transcript));
  if (want.ended === null && got.ended !== null)
    problems.push(`the program has ended: the page says ${JSON.stringify(got.ended)}`);
  else if (typeof want.ended === "string" && got.ended === null)
    problems.push("the page does not say that the program has ended");
  else if (typeof want.ended === "string" && got.ended !== want.ended)
    problems.push(`expected the end line ${JSON.stringify(want.ended)}, got ${JSON.stringify(got.ended)}`);
  if ("status" in want && got.status !== want.status)
    problems.push(`the status line says ${JSON.stringify(got.status)}, not ${JSON.stringify(want.status)}`);
  if (focus !== undefined && got.focus !== focus)
    problems.push(`${JSON.stringify(got.focus)} has the focus, not ${JSON.stringify(focus)}`);
  if (want.quiet)
    problems.push(...await page.heard());
  return problems;
}

// The difference, around where it starts when the texts are long.
function differs(got, want) {
  if (got === want)
    return [];
  if (got.length + want.length < 2000)
    return ["the transcript differs", `  got:      ${JSON.stringify(got)}`,
      `  expected: ${JSON.stringify(want)}`];
  let at = 0;
  while (at < got.length && at < want.length && got[at] === want[at])
    at++;
  return [`the transcript differs from character ${at} on (${got.length} characters, ` +
    `${want.length} expected)`, `  got:      ${JSON.stringify(got.slice(Math.max(0, at - 40), at + 80))}`,
    `  expected: ${JSON.stringify(want.slice(Math.max(0, at - 40), at + 80))}`];
}
