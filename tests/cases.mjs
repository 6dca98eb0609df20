// The program's texts and the cases that more than one runner plays, read
// from tests/cases.json (its "about" says how a case is written), for node:
// each text as the characters that the program's ISO 8859-2 bytes stand
// for, and encode() for the bytes. tests/cases.py reads the same file for
// python; neither starts the other.
import { readFileSync } from "node:fs";

export const CASES = JSON.parse(readFileSync(new URL("cases.json", import.meta.url), "utf8"));
export const TEXTS = Object.freeze({ ...CASES.texts });

// Node decodes ISO 8859-2 but has no encoder: the table is the decoder's,
// turned round.
const BYTE = new Map();
{
  const decoder = new TextDecoder("iso-8859-2");
  for (let b = 0; b < 256; b++)
    BYTE.set(decoder.decode(Uint8Array.of(b)), b);
}

export function encode(string) {
  const bytes = new Uint8Array(string.length);
  for (let i = 0; i < string.length; i++) {
    const b = BYTE.get(string[i]);
    if (b === undefined)
      throw new Error(`ISO 8859-2 has no byte for ${JSON.stringify(string[i])}`);
    bytes[i] = b;
  }
  return bytes;
}

// The divisors from 2 to n/2, found in pairs below the square root: a way
// of its own, so that it shares no mistake with the program's.
export function divisors(n) {
  const low = [], high = [];
  for (let d = 2; d * d <= n; d++) {
    if (n % d === 0) {
      low.push(d);
      if (d * d !== n)
        high.push(n / d);
    }
  }
  return low.concat(high.reverse());
}

// The divisor list, the summary line, the empty line and the question.
export function report(n, divisors) {
  return divisors.map((d) => `${d} `).join("") + TEXTS.SUMMARY_HEAD + n + TEXTS.SUMMARY_MID +
    divisors.length + "\n\n" + TEXTS.QUESTION;
}

const INT_MAX = 2147483647;

// A list of numbers as the data gives it.
export function numbers(given) {
  if (Array.isArray(given))
    return given;
  if ("from" in given)
    return Array.from({ length: given.to - given.from + 1 }, (_, i) => given.from + i);
  if ("near_squares_and_oblongs" in given) {
    const found = new Set();
    for (const k of given.near_squares_and_oblongs)
      for (const n of [k * k, k * (k + 1)])
        for (const d of [-1, 0, 1])
          if (n + d >= 1 && n + d <= INT_MAX)
            found.add(n + d);
    return [...found].sort((a, b) => a - b);
  }
  throw new Error(`not a list of numbers: ${JSON.stringify(given)}`);
}

// The report on n; where the data gives the divisors too, this search must
// have found the same.
function reportOn(piece) {
  const found = divisors(piece.report);
  if (piece.divisors && JSON.stringify(piece.divisors) !== JSON.stringify(found))
    throw new Error(`the divisors of ${piece.report} are ${found}, not ${piece.divisors}`);
  return report(piece.report, found);
}

// What the program writes, from pieces: a text by name, {literal},
// {report}, {reports} (each with the prompt before it), {repeat, times}.
export function expected(pieces) {
  return pieces.map((piece) => {
    if (typeof piece === "string") {
      if (!Object.hasOwn(TEXTS, piece))
        throw new Error(`no text named ${piece}`);
      return TEXTS[piece];
    }
    if ("literal" in piece)
      return piece.literal;
    if ("report" in piece)
      return reportOn(piece);
    if ("reports" in piece)
      return numbers(piece.reports).map((n) => TEXTS.PROMPT + report(n, divisors(n))).join("");
    if ("repeat" in piece)
      return expected(piece.repeat).repeat(piece.times);
    throw new Error(`not a piece of output: ${JSON.stringify(piece)}`);
  }).join("");
}

// What is typed: a string, or pieces: strings, {repeat, times} and
// {entered}, the numbers each answered i but the last, n.
export function typed(given) {
  if (typeof given === "string")
    return given;
  return given.map((piece) => {
    if (typeof piece === "string")
      return piece;
    if ("repeat" in piece)
      return piece.repeat.repeat(piece.times);
    if ("entered" in piece)
      return numbers(piece.entered).join(" i ") + " n";
    throw new Error(`not a piece of input: ${JSON.stringify(piece)}`);
  }).join("");
}

function named(list, kind, name) {
  const found = list.find((c) => c.name === name);
  if (!found)
    throw new Error(`no ${kind} named ${name}; the ${kind}s: ${list.map((c) => c.name).join(", ")}`);
  return found;
}

// A transcript, expanded: given, a string, or { special } for an input that
// is not bytes; want, a string; failsWith, the text that starts the one
// line on standard error, or null for status 0; huge, whether its run is
// checked for bounded memory.
export function transcript(name) {
  const c = named(CASES.transcripts, "transcript", name);
  const special = !Array.isArray(c.given) && typeof c.given === "object";
  return {
    name, given: special ? { special: c.given.special } : typed(c.given), want: expected(c.want),
    failsWith: c.fails_with ? TEXTS[c.fails_with] : null, timeout: c.timeout || 5,
    skipOn: c.skip_on || {},
    huge: Array.isArray(c.given) && c.given.some((p) => typeof p === "object" && "repeat" in p),
  };
}

// A dialogue's steps: [what arrives, what is then typed, its line end with it].
export function steps(name) {
  return named(CASES.dialogues, "dialogue", name).steps
    .map(([arrives, typing]) => [expected(arrives), typed(typing)]);
}
